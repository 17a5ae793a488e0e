#pragma once
// The character the user walks with the on-screen controller. Free play moves it by physics at a
// constant speed in any direction; only the facing (animation and the hit box in front) is
// quantised to four directions. Cut-scenes move it with the scripted moves of Character.
#include <functional>
#include <string>

#include "game/characters/Character.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/characters/Emotions.hpp"

namespace ke {
class Rigidbody2D;
class Collider2D;
}  // namespace ke
class RoopEmotions;

// A carried item's model: its name and how to build its look on a new object.
struct ItemTemplate {
    std::string name;
    std::function<void(ke::GameObject&)> build;
};

class Player : public Character {
public:
    static constexpr float DEFAULT_MOVE_SPEED = 4.0f;
    static constexpr float FAST_MOVE_SPEED = 7.0f;
    static constexpr const char* ROOP_EMOTIONS = "RoopEmotions";

    // The facing for an angle in radians: floor of degrees, then [0,45) right, [45,135) up,
    // [135,225) left, [225,315) down, the rest right.
    static CharacterDirection DirectionFromAngle(float angle);
    static const char* GetAnimationName(CharacterDirection direction);
    static const char* WalkAnimationName(CharacterDirection direction);

    CharacterDirection Direction() const { return _direction; }
    ::RoopEmotions* RoopEmotions() const { return _roopEmotions; }
    bool IsActive() const { return _isActive; }
    bool WasActivateAfterEvent() const { return _wasActivateAfterEvent; }
    bool IsShowingEmotion() const;
    Status CurrentStatus() const { return _status; }
    float MoveSpeed() const { return _moveSpeed; }
    ke::Rigidbody2D* Body2D() const { return _rbody; }
    ke::Collider2D* HitCollision(CharacterDirection d) const;

    void Active();
    void Inactive();
    void Remove() { gameObject().destroy(); }
    void SleepCollision();
    void WakeUpCollision();
    void ChangeStatus(Status status) { _status = status; }
    void ChangeDirection(CharacterDirection direction) { _direction = direction; }
    void ChangeAnimation(const std::string& animation) { PlayAnimation(animation); }
    void ChangeDirectionToEvent();
    void SetWasActivateAfterEvent(bool isActive) { _wasActivateAfterEvent = isActive; }
    void ChangeMoveSpeed(float value) { _moveSpeed = value; }
    void WalkFast();
    void WalkNormally();
    void AddItem(const ItemTemplate& item, ke::Vec2 pos, ke::Vec2 rotateXY = {}, float rotateZ = 0);
    void RemoveItem(const std::string& name);
    ke::GameObject* Items() const { return _items; }

    // Turns to a direction as walking that way would (facing, hit box, idle animation), without moving.
    void TurnTo(CharacterDirection direction);

    void awake() override;
    void fixedUpdate() override;

private:
    void UpdateDirection(float angle);
    void RefreshAnimation();
    void Stop();

    Status _status = Status::IDLE;
    CharacterDirection _direction = CharacterDirection::DOWN;
    ::RoopEmotions* _roopEmotions = nullptr;
    ke::Vec2 _targetPosition;
    ke::Rigidbody2D* _rbody = nullptr;
    ke::Collider2D* _upHitCollision = nullptr;
    ke::Collider2D* _downHitCollision = nullptr;
    ke::Collider2D* _rightHitCollision = nullptr;
    ke::Collider2D* _leftHitCollision = nullptr;
    ke::GameObject* _items = nullptr;
    float _moveSpeed = DEFAULT_MOVE_SPEED;
    bool _isActive = false;
    bool _wasActivateAfterEvent = false;
};
