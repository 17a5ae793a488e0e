#include "game/characters/Npc.hpp"

#include "engine/gfx/Animator.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/tween/Tween.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"

void Npc::awake() {
    Character::awake();
    _capsule = gameObject().getComponent<ke::CapsuleCollider2D>();
    _box = gameObject().getComponent<ke::BoxCollider2D>();
}

void Npc::ChangeAnimation(CharacterDirection dir, Status status) {
    _direction = dir;
    _status = status;
    int d = static_cast<int>(dir);
    if (d < 0 || d > 3) return;
    PlayAnimation(status == Status::WALK ? Player::WalkAnimationName(dir) : Player::GetAnimationName(dir));
}

void Npc::ChangeDirectionToPlayer() {
    auto* pm = PlayerManager::InstanceIfPresent();
    auto* player = pm ? pm->GetPlayer() : nullptr;
    if (!player) return;
    switch (player->Direction()) {
        case CharacterDirection::DOWN: PlayAnimation("WalkUp"); break;
        case CharacterDirection::UP: PlayAnimation("WalkDown"); break;
        case CharacterDirection::RIGHT: PlayAnimation("WalkLeft"); break;
        case CharacterDirection::LEFT: PlayAnimation("WalkRight"); break;
    }
}

void Npc::EnableCollider() {
    if (_capsule) _capsule->setEnabled(true);
    if (_box) _box->setEnabled(true);
}

void Npc::DisableCollider() {
    if (_capsule) _capsule->setEnabled(false);
    if (_box) _box->setEnabled(false);
}

bool Npc::CollidersEnabled() const { return (!_capsule || _capsule->enabled()) && (!_box || _box->enabled()); }

std::function<void(ke::Tween&)> Npc::SwitchColliders() {
    auto alive = aliveToken();
    return [this, alive](ke::Tween& t) {
        DisableCollider();  // the tween runs from this frame on
        t.onComplete([this, alive] {
            if (!alive.expired()) EnableCollider();
        });
    };
}

ke::Task Npc::MoveX(float position, Speed speed) {
    return AxisMove(true, position, DecideDirectionX(GetDistanceX(position)), speed, SwitchColliders());
}
ke::Task Npc::FixedDirectionMoveX(float position, std::string characterAnimation, Speed speed) {
    return AxisMove(true, position, std::move(characterAnimation), speed, SwitchColliders());
}
ke::Task Npc::MoveY(float position, Speed speed) {
    return AxisMove(false, position, DecideDirectionY(GetDistanceY(position)), speed, SwitchColliders());
}
ke::Task Npc::FixedDirectionMoveY(float position, std::string characterAnimation, Speed speed) {
    return AxisMove(false, position, std::move(characterAnimation), speed, SwitchColliders());
}

void Npc::JumpMove(ke::Vec2 position, const std::string& characterAnimation, float power, float duration) {
    PlayAnimation(characterAnimation);
    ke::Vec2 offset = position - Position();
    auto& t = ke::Tweens::jump(gameObject(), offset, power, 1, duration);
    SwitchColliders()(t);
}
