#pragma once
// The base of every figure that walks on a map: scripted walks along one axis at named speeds,
// hops, shakes, blinks, fades, turns, after-images. Scripted motion is tween-driven and timed;
// the player's own walking is physics-driven and lives in Player.
//
//   co_await npc->MoveX(-7.5f, Character::Speed::NORMAL);
//   npc->Jump(2, 0.3f, 0.25f);
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Math.hpp"
#include "engine/core/Task.hpp"
#include "engine/scene/GameObject.hpp"

namespace ke {
class Animator;
class SpriteRenderer;
class AfterImageTrail;
class Tween;
}  // namespace ke
class OnceEmotions;
class Blinker;

class Character : public ke::Component {
public:
    enum class Speed : int32_t {
        VERY_SLOW = 0,
        SLOW = 1,
        RELAXED = 2,
        NORMAL = 3,
        FAST = 4,
        VERY_FAST = 5,
        DASH = 6,
        LIMITED_EXPRESS = 7,
    };
    enum class Status : int32_t { IDLE = 0, WALK = 1 };

    static constexpr const char* BODY = "Body";
    static constexpr const char* SHADOW = "Shadow";
    static constexpr const char* ONCE_EMOTIONS = "OnceEmotions";
    static constexpr float JUMP_DURATION = 0.3f;
    static constexpr float JUMP_POWER = 0.25f;

    // The two lookup tables (units per second; playback factor of the walking state).
    static float MoveSpeedOf(Speed speed);
    static float AnimationFactorOf(Speed speed);

    ke::Vec2 Position() const { return gameObject().position(); }
    ::OnceEmotions* OnceEmotions() const { return _onceEmotions; }
    ke::GameObject* Body() const { return _body; }
    ke::GameObject* Shadow() const { return _shadow; }
    ke::Animator* Animator() const { return _animator; }

    void SetActive(bool active) { gameObject().setActive(active); }
    void ChangePosition(ke::Vec2 pos) { gameObject().setPosition(pos); }
    void Jump(int times = 1, float duration = JUMP_DURATION, float power = JUMP_POWER);
    void Shake(float duration = 0.25f, float strength = 0.25f, int vibrato = 10, float randomness = 90, bool snapping = false,
               bool fadeout = false);
    void Blink(float duration, int count);
    void Fade(float alpha, float duration);
    void AddStaticAfterImageEffect();
    void RemoveStaticAfterImageEffect();
    bool HasAfterImageEffect() const { return _afterImage != nullptr && _afterImageOn; }
    void ChangeRotate(float z, bool showShadow = true);
    ke::Task Rotate(float angle, float duration = 0.05f);
    void ChangeAnimationSpeed(const std::string& direction, Speed speed);
    void ChangeAllAnimationsSpeed(Speed speed);
    // Plays an animation state of the body (kept running when it already plays).
    void PlayAnimation(const std::string& state);

    virtual ke::Task MoveX(float position, Speed speed = Speed::NORMAL);
    virtual ke::Task FixedDirectionMoveX(float position, std::string characterAnimation, Speed speed = Speed::NORMAL);
    virtual ke::Task MoveY(float position, Speed speed = Speed::NORMAL);
    virtual ke::Task FixedDirectionMoveY(float position, std::string characterAnimation, Speed speed = Speed::NORMAL);
    virtual float DecideAnimationSpeed(Speed speed) const { return AnimationFactorOf(speed); }

    // Finds the children once (done at creation; Fade runs it too).
    void Initialize();
    bool IsInitializedCharacter() const { return _isInitialized; }
    void awake() override { Initialize(); }

protected:
    float GetDistanceX(float target) const { return target - gameObject().localPosition().x; }
    float GetDistanceY(float target) const { return target - gameObject().localPosition().y; }
    static std::string DecideDirectionX(float distance) { return distance > 0 ? "WalkRight" : "WalkLeft"; }
    static std::string DecideDirectionY(float distance) { return distance > 0 ? "WalkUp" : "WalkDown"; }
    static float DecideMoveDuration(float distance, Speed speed) { return std::abs(distance) / GetSpeed(speed); }

    // The common scripted walk: plays `state` at the speed's factor, tweens one axis of the world
    // position to `target` over |distance| / speed, waits that long, puts the playback speed back.
    // `decorate` may add start/complete actions to the tween (the NPCs switch their colliders).
    ke::Task AxisMove(bool horizontal, float target, std::string state, Speed speed,
                      std::function<void(ke::Tween&)> decorate = {});

    bool _isInitialized = false;
    ke::GameObject* _body = nullptr;
    ke::GameObject* _shadow = nullptr;
    ke::Animator* _animator = nullptr;
    ke::SpriteRenderer* _bodySprite = nullptr;
    ke::SpriteRenderer* _shadowSprite = nullptr;
    Blinker* _blinker = nullptr;
    ::OnceEmotions* _onceEmotions = nullptr;

private:
    static float GetSpeed(Speed speed) { return MoveSpeedOf(speed); }
    ke::Task JumpSteps(int times, float duration, float power);
    ke::AfterImageTrail* _afterImage = nullptr;
    bool _afterImageOn = false;
};

// A hero moved by cut-scenes rather than by the player.
class Hero : public Character {};
