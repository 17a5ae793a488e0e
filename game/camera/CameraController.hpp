#pragma once
// The main camera (map and characters) and the UI camera: follows the player in free play, is
// placed at once when a room starts, and moved by tweens in cut-scenes.
//
// "Main Camera" carries the follow camera (FollowCamera2D: smoothing, dead zone, room bounds set
// per room) and writes its position into the renderer's world camera every frame.
#include <cmath>
#include <cstdint>
#include <vector>
#include <optional>

#include "engine/core/Math.hpp"
#include "engine/core/Task.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Ease.hpp"
#include "engine/tween/Tween.hpp"
#include "game/core/SingletonBehaviour.hpp"

// The follow camera on the main camera object.
class FollowCamera2D : public ke::Component {
public:
    struct Settings {
        float smoothTime = 0.15f;          // seconds to close most of the gap (0: stick to the target)
        ke::Vec2 deadZone{1.0f, 1.0f};     // the target moves this freely (units, full width and height)
        std::optional<ke::Rect> bounds;    // the room: the view stays inside it (x, y = bottom-left)
    };
    Settings settings;

    void AddFollowTarget(ke::GameObject* target, float horizontalInfluence, float verticalInfluence, float blendIn,
                         ke::Vec2 offset);
    void RemoveAllFollowTargets(float blendOut = 0);
    void SetPosition(ke::Vec2 p) { _position = p; }
    void MoveInstantly(ke::Vec2 p);
    bool HasTargets() const;
    ke::Vec2 Position() const { return _position; }
    // Moves the camera one frame towards the targets (called every late update).
    void Follow(float dt);
    // The view's centre kept inside the bounds for a view of that size.
    static ke::Vec2 ClampToBounds(ke::Vec2 centre, ke::Vec2 viewSize, const ke::Rect& bounds);

    void lateUpdate() override;

private:
    struct Target {
        ke::GameObject* object;
        ke::AliveToken alive;
        float h, v;
        ke::Vec2 offset;
    };
    std::vector<Target> _targets;
    ke::Vec2 _position;
};

// Writes the main camera's position (plus any shake) and size into the renderer.
class MainCamera : public ke::Component {
public:
    float halfHeight = 9.6f;
    ke::Vec2 shakeOffset;
    void lateUpdate() override;
};

class CameraController : public SingletonBehaviour<CameraController> {
public:
    enum class Speed : int32_t { SLOW = 1, RELAXED = 2, NORMAL = 3, FAST = 4, VERY_FAST = 5 };
    static constexpr float INITIAL_Z = -10;
    static float SpeedOf(Speed speed);

    ke::Vec2 Position() const;
    bool IsActive() const { return _isActive; }
    bool IsMove() const { return _isMove; }
    ke::GameObject* Target() const { return _targetAlive.expired() ? nullptr : _target; }
    ke::Vec2 TargetPosition() const { return _targetPosition; }
    ke::GameObject* MainCameraObject() const { return _mainCameraTran; }
    ke::GameObject* UiCameraObject() const { return _uiCameraTran; }
    FollowCamera2D* Follow() const { return _follow; }

    void Initialize();
    void Reset();
    void StartTargetFollowing(ke::GameObject* target);
    void StopTargetFollowing() { _isActive = false; }
    void DestroyTargetInfo();
    void Move(ke::GameObject* target, float duration, ke::Ease ease = ke::Ease::Linear);
    void Move(ke::Vec2 target, float duration, ke::Ease ease = ke::Ease::Linear);
    virtual ke::Task MoveX(float x, Speed speed = Speed::NORMAL, ke::Ease ease = ke::Ease::Linear);
    virtual ke::Task MoveY(float y, Speed speed = Speed::NORMAL, ke::Ease ease = ke::Ease::Linear);
    void SetPosition(ke::Vec2 pos);
    // Shakes the main camera's picture about where it stands.
    void Shake(float duration, float strength, int vibrato = 10, float randomness = 90, bool fadeout = true);
    // The follow camera's settings for the room now showing (smoothing, dead zone, bounds).
    void SetRoomBounds(std::optional<ke::Rect> bounds);
    void SetFollowSettings(const FollowCamera2D::Settings& s);

    void fixedUpdate() override;

protected:
    float GetDistanceX(float target) const { return target - Position().x; }
    float GetDistanceY(float target) const { return target - Position().y; }
    static float DecideMoveDuration(float distance, Speed speed) { return std::abs(distance) / SpeedOf(speed); }

private:
    ke::Task AxisMove(bool horizontal, float target, Speed speed, ke::Ease ease);
    ke::GameObject* _target = nullptr;
    ke::AliveToken _targetAlive;
    ke::GameObject* _mainCameraTran = nullptr;
    MainCamera* _mainCamera = nullptr;
    FollowCamera2D* _follow = nullptr;
    ke::GameObject* _uiCameraTran = nullptr;
    ke::Vec2 _targetPosition;
    bool _isActive = false;
    bool _isMove = false;
    int _moves = 0;
};

// Master-scene objects: the main camera (with its follow camera and size fitting) and the controller.
void BuildCameraObjects(ke::Scene& master);
void RegisterCamera();
