#include "game/characters/Player.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "game/characters/Emotions.hpp"

CharacterDirection Player::DirectionFromAngle(float angle) {
    float degrees = std::floor(angle * 57.29578f);
    if (degrees < 0) degrees += 360;
    if (degrees >= 0 && degrees < 45) return CharacterDirection::RIGHT;
    if (degrees >= 45 && degrees < 135) return CharacterDirection::UP;
    if (degrees >= 135 && degrees < 225) return CharacterDirection::LEFT;
    if (degrees >= 225 && degrees < 315) return CharacterDirection::DOWN;
    return CharacterDirection::RIGHT;
}

const char* Player::GetAnimationName(CharacterDirection direction) {
    switch (direction) {
        case CharacterDirection::UP: return "IdleUp";
        case CharacterDirection::RIGHT: return "IdleRight";
        case CharacterDirection::LEFT: return "IdleLeft";
        default: return "IdleDown";
    }
}

const char* Player::WalkAnimationName(CharacterDirection direction) {
    switch (direction) {
        case CharacterDirection::UP: return "WalkUp";
        case CharacterDirection::RIGHT: return "WalkRight";
        case CharacterDirection::LEFT: return "WalkLeft";
        default: return "WalkDown";
    }
}

void Player::awake() {
    Character::awake();
    _rbody = gameObject().getComponent<ke::Rigidbody2D>();
    _items = gameObject().find("Items");
    auto hit = [this](const char* path) -> ke::Collider2D* {
        auto* o = gameObject().find(path);
        auto* c = o ? o->getComponent<ke::Collider2D>() : nullptr;
        if (c) c->setEnabled(false);
        return c;
    };
    _upHitCollision = hit("HitCollisions/Up");
    _downHitCollision = hit("HitCollisions/Down");
    _rightHitCollision = hit("HitCollisions/Right");
    _leftHitCollision = hit("HitCollisions/Left");
    if (auto* r = gameObject().find(ROOP_EMOTIONS)) {
        _roopEmotions = r->getComponent<::RoopEmotions>();
        if (_roopEmotions) _roopEmotions->Initialize();
    }
}

ke::Collider2D* Player::HitCollision(CharacterDirection d) const {
    switch (d) {
        case CharacterDirection::UP: return _upHitCollision;
        case CharacterDirection::DOWN: return _downHitCollision;
        case CharacterDirection::RIGHT: return _rightHitCollision;
        case CharacterDirection::LEFT: return _leftHitCollision;
    }
    return nullptr;
}

bool Player::IsShowingEmotion() const { return _roopEmotions && _roopEmotions->IsShow(); }

void Player::Active() {
    // Whoever hands control back (a block's end, a window closing, a cut-scene), the room being
    // left under a closing cover keeps its player still.
    if (auto& withheld = CharacterHooks::Get().controlWithheld; withheld && withheld()) {
        ke::Log::line("Player: control stays away, a scene change is under way");
        return;
    }
    _isActive = true;
    if (auto& f = CharacterHooks::Get().setIsDuringEvent) f(false);
    if (auto* cam = CameraController::InstanceIfPresent()) cam->StartTargetFollowing(&gameObject());
    if (auto& f = CharacterHooks::Get().activateController) f();
}

void Player::Inactive() {
    _isActive = false;
    Stop();
    if (auto* cam = CameraController::InstanceIfPresent()) cam->StopTargetFollowing();
}

void Player::SleepCollision() {
    if (_rbody) _rbody->sleep();
}

void Player::WakeUpCollision() {
    if (_rbody && _rbody->isSleeping()) _rbody->wakeUp();
}

void Player::WalkFast() {
    _moveSpeed = FAST_MOVE_SPEED;
    ChangeAllAnimationsSpeed(Speed::FAST);
}

void Player::WalkNormally() {
    _moveSpeed = DEFAULT_MOVE_SPEED;
    ChangeAllAnimationsSpeed(Speed::NORMAL);
}

void Player::fixedUpdate() {
    if (!_isActive) return;
    ke::Vec2 axes = CharacterHooks::Get().moveAxes ? CharacterHooks::Get().moveAxes() : ke::Vec2{};
    float h = axes.x, v = axes.y;
    if (h != 0 || v != 0) {
        _status = Status::WALK;
        _targetPosition = {h, v};
    } else {
        _status = Status::IDLE;
    }
    if (_status == Status::WALK) {
        float angle = std::atan2(_targetPosition.y, _targetPosition.x);
        UpdateDirection(angle);
        if (_rbody) _rbody->setVelocity({_moveSpeed * std::cos(angle), _moveSpeed * std::sin(angle)});
    } else {
        Stop();
    }
    RefreshAnimation();
}

void Player::UpdateDirection(float angle) {
    CharacterDirection next = DirectionFromAngle(angle);
    if (next != _direction)
        for (auto* c : {_upHitCollision, _downHitCollision, _rightHitCollision, _leftHitCollision})
            if (c) c->setEnabled(false);
    _direction = next;
}

void Player::RefreshAnimation() {
    PlayAnimation(_status == Status::WALK ? WalkAnimationName(_direction) : GetAnimationName(_direction));
    if (auto* c = HitCollision(_direction); c && !c->enabled()) c->setEnabled(true);
}

void Player::Stop() {
    _status = Status::IDLE;
    if (_rbody) _rbody->setVelocity({0, 0});
    RefreshAnimation();
}

void Player::ChangeDirectionToEvent() {
    auto& f = CharacterHooks::Get().nearSearchPosition;
    auto spot = f ? f() : std::nullopt;
    if (!spot) return;
    ke::Vec2 p = Position();
    UpdateDirection(std::atan2(spot->y - p.y, spot->x - p.x));
    RefreshAnimation();
}

void Player::TurnTo(CharacterDirection direction) {
    static constexpr float ANGLES[] = {-1.5707964f, 1.5707964f, 0.0f, 3.1415927f};  // DOWN UP RIGHT LEFT
    UpdateDirection(ANGLES[static_cast<int>(direction) & 3]);
    RefreshAnimation();
}

void Player::AddItem(const ItemTemplate& item, ke::Vec2 pos, ke::Vec2 /*rotateXY*/, float rotateZ) {
    if (!_items) return;
    auto& o = _items->addChild(item.name);
    if (item.build) item.build(o);
    o.setLocalPosition(pos);
    o.transform().localRotation += rotateZ;
}

void Player::RemoveItem(const std::string& name) {
    if (!_items) return;
    if (auto* o = _items->find(name)) o->destroy();
}

