#include "game/characters/Character.hpp"

#include <cmath>

#include "engine/gfx/AfterImage.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/tween/Tween.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Emotions.hpp"

namespace {
constexpr float MOVE_SPEEDS[] = {0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 5.0f, 20.0f};
constexpr float ANIMATION_FACTORS[] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.5f, 2.0f};
}  // namespace

float Character::MoveSpeedOf(Speed speed) {
    auto i = static_cast<int32_t>(speed);
    return i >= 0 && i <= 7 ? MOVE_SPEEDS[i] : 1.0f;
}

float Character::AnimationFactorOf(Speed speed) {
    auto i = static_cast<int32_t>(speed);
    return i >= 0 && i <= 7 ? ANIMATION_FACTORS[i] : 1.0f;
}

void Character::Initialize() {
    if (_isInitialized) return;
    _body = gameObject().find(BODY);
    _shadow = gameObject().find(SHADOW);
    if (_body) {
        _animator = _body->getComponent<ke::Animator>();
        _bodySprite = _body->getComponent<ke::SpriteRenderer>();
    }
    if (_shadow) _shadowSprite = _shadow->getComponent<ke::SpriteRenderer>();
    if (auto* e = gameObject().find(ONCE_EMOTIONS)) {
        _onceEmotions = e->getComponent<::OnceEmotions>();
        if (_onceEmotions) _onceEmotions->Initialize();
    }
    _isInitialized = true;
}

void Character::PlayAnimation(const std::string& state) {
    if (_animator) _animator->play(state);
}

void Character::Jump(int times, float duration, float power) { startTask(JumpSteps(times, duration, power)); }

ke::Task Character::JumpSteps(int times, float duration, float power) {
    int count = 0;
    ke::Vec2 rest = _body ? _body->localPosition() : ke::Vec2{};
    while (true) {
        if (_body) {
            ke::GameObject* body = _body;
            body->setLocalPosition(rest);  // each hop from the ground, whatever the last one left
            ke::Tweens::jump([body] { return body->localPosition(); }, [body](ke::Vec2 p) { body->setLocalPosition(p); },
                             ke::Vec2{0, 0}, power, 1, duration)
                .setLink(body->aliveToken());
        }
        co_await ke::wait(duration);
        if (++count >= times) break;
    }
}

void Character::Shake(float duration, float strength, int vibrato, float randomness, bool snapping, bool fadeout) {
    ke::Tweens::shakePosition(gameObject(), duration, {strength, strength}, vibrato, randomness, snapping, fadeout);
}

void Character::Blink(float duration, int count) {
    if (!_blinker && _body) _blinker = _body->getComponent<Blinker>();
    if (!_blinker && _body) _blinker = &_body->addComponent<Blinker>();
    if (_blinker) _blinker->Blink(duration, count);
}

void Character::Fade(float alpha, float duration) {
    Initialize();
    for (ke::SpriteRenderer* s : {_bodySprite, _shadowSprite}) {
        if (!s) continue;
        ke::Tweens::to<float>([s] { return s->color.a; }, [s](float a) { s->color.a = a; }, alpha, duration)
            .setLink(s->aliveToken());
    }
}

void Character::AddStaticAfterImageEffect() {
    if (!_body || HasAfterImageEffect()) return;
    if (!_afterImage) _afterImage = &_body->addComponent<ke::AfterImageTrail>();
    _afterImage->count = 2;
    _afterImage->interval = 0.05f;
    _afterImage->showTime = 0.1f;
    _afterImage->fadeTime = 0.05f;
    _afterImage->useUnscaledTime = false;
    _afterImage->clear();
    _afterImage->setEnabled(true);
    _afterImageOn = true;
}

void Character::RemoveStaticAfterImageEffect() {
    if (!HasAfterImageEffect()) return;
    // The engine keeps components for the object's life: a removed trail is emptied and switched off.
    _afterImage->clear();
    _afterImage->setEnabled(false);
    _afterImageOn = false;
}

void Character::ChangeRotate(float z, bool showShadow) {
    if (_body) _body->transform().localRotation += z;
    if (_shadow) _shadow->setActive(showShadow);
}

ke::Task Character::Rotate(float angle, float duration) {
    if (_shadow) _shadow->setActive(false);
    if (_body) {
        float from = _body->transform().localRotation;
        float delta = std::remainder(angle - from, 360.0f);  // the shortest way round
        ke::GameObject* body = _body;
        ke::Tweens::to<float>([body] { return body->transform().localRotation; },
                              [body](float r) { body->transform().localRotation = r; }, from + delta, duration)
            .onComplete([body, angle] { body->transform().localRotation = angle; })
            .setLink(body->aliveToken());
    }
    co_await ke::wait(duration);
}

void Character::ChangeAnimationSpeed(const std::string& direction, Speed speed) {
    if (_animator) _animator->setStateSpeed(direction, AnimationFactorOf(speed));
}

void Character::ChangeAllAnimationsSpeed(Speed speed) {
    if (_animator) _animator->setAllStateSpeeds(AnimationFactorOf(speed));
}

ke::Task Character::AxisMove(bool horizontal, float target, std::string state, Speed speed,
                             std::function<void(ke::Tween&)> decorate) {
    float distance = horizontal ? GetDistanceX(target) : GetDistanceY(target);
    float duration = DecideMoveDuration(distance, speed);
    if (_animator) {
        _animator->setStateSpeed(state, DecideAnimationSpeed(speed));
        _animator->play(state);
    }
    ke::GameObject* self = &gameObject();
    auto& tween = horizontal
                      ? ke::Tweens::to<float>([self] { return self->position().x; },
                                              [self](float x) { self->setPosition({x, self->position().y}); }, target, duration)
                      : ke::Tweens::to<float>([self] { return self->position().y; },
                                              [self](float y) { self->setPosition({self->position().x, y}); }, target, duration);
    tween.setEase(ke::Tweens::defaultEase()).setLink(self->aliveToken());
    if (decorate) decorate(tween);
    co_await ke::wait(duration);
    if (_animator) _animator->setStateSpeed(state, 1.0f);
}

ke::Task Character::MoveX(float position, Speed speed) {
    return AxisMove(true, position, DecideDirectionX(GetDistanceX(position)), speed);
}
ke::Task Character::FixedDirectionMoveX(float position, std::string characterAnimation, Speed speed) {
    return AxisMove(true, position, std::move(characterAnimation), speed);
}
ke::Task Character::MoveY(float position, Speed speed) {
    return AxisMove(false, position, DecideDirectionY(GetDistanceY(position)), speed);
}
ke::Task Character::FixedDirectionMoveY(float position, std::string characterAnimation, Speed speed) {
    return AxisMove(false, position, std::move(characterAnimation), speed);
}
