#pragma once
// Every person, monster or animal that cut-scenes move and that the player talks to. Its two
// colliders block the player, and are switched off while it walks a scripted move, so a walking
// figure passes through the player and the room's obstacles.
#include "game/characters/Character.hpp"
#include "game/core/CharacterDirection.hpp"

namespace ke {
class CapsuleCollider2D;
class BoxCollider2D;
}  // namespace ke

class Npc : public Character {
public:
    CharacterDirection _direction = CharacterDirection::DOWN;  // set in the scene
    Status _status = Status::WALK;                             // set in the scene

    CharacterDirection Direction() const { return _direction; }
    Status CurrentStatus() const { return _status; }

    void ChangeAnimation(CharacterDirection dir, Status status = Status::WALK);
    void ChangeStatus(Status status) { _status = status; }
    void ChangeDirection(CharacterDirection dir) { _direction = dir; }
    void ChangeDirectionToPlayer();
    void EnableCollider();
    void DisableCollider();
    bool CollidersEnabled() const;

    ke::Task MoveX(float position, Speed speed = Speed::NORMAL) override;
    ke::Task FixedDirectionMoveX(float position, std::string characterAnimation, Speed speed = Speed::NORMAL) override;
    ke::Task MoveY(float position, Speed speed = Speed::NORMAL) override;
    ke::Task FixedDirectionMoveY(float position, std::string characterAnimation, Speed speed = Speed::NORMAL) override;
    void JumpMove(ke::Vec2 position, const std::string& characterAnimation, float power = 0.5f, float duration = 0.25f);

    void awake() override;
    void start() override { ChangeAnimation(_direction, _status); }

private:
    std::function<void(ke::Tween&)> SwitchColliders();
    ke::CapsuleCollider2D* _capsule = nullptr;
    ke::BoxCollider2D* _box = nullptr;
};

// A component with nothing of its own: marks objects that NPC scripts act on.
class NpcAction : public ke::Component {};
