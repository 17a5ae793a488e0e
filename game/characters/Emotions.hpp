#pragma once
// Emotion balloons: one-shot balloons over any character, the looping balloon over the player at a
// search spot, and the wait for an animation to play through.
#include <cstdint>
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Tween.hpp"

// Waits while the animator's state that was current at creation still plays its first pass.
class WaitForAnimation {
public:
    WaitForAnimation(ke::Animator* animator, int layerNo = 0);
    bool keepWaiting() const;
    // For step sequences: co_await WaitForAnimation(animator, 0).wait();
    ke::UntilAwaiter wait() const {
        WaitForAnimation copy = *this;
        auto done = [copy] { return !copy.keepWaiting(); };
        return ke::until(done);
    }

private:
    ke::Animator* m_animator;
    ke::AliveToken m_alive;
    ke::Animator::StateId m_lastStateHash = 0;
    int m_layerNo = 0;
};

class OnceEmotions : public ke::Component {
public:
    enum class Type : int32_t {
        Bikkuri = 0,
        Question = 1,
        Find = 2,
        Onpu = 3,
        Heart = 4,
        Hirameki = 5,
        Sleep = 6,
        Human = 7,
        Ase = 8,
        Curse = 9,
        Anger = 10,
        Dots = 11,
        Sekimen = 12,
    };
    static constexpr int TYPE_COUNT = 13;
    static const char* TypeName(Type type);  // "Bikkuri", ... (also the balloon sprites' suffix)

    void Initialize();
    void Show(Type type, bool isSePlay = true);
    ke::Task ShowAsync(Type type, bool isSePlay);
    static void PlaySE(Type type);
    const std::vector<ke::GameObject*>& Emotions() const { return _emotions; }

private:
    std::vector<ke::GameObject*> _emotions;
};

class RoopEmotions : public ke::Component {
public:
    enum class Type : int32_t { None = -1, Bikkuri = 0, Question = 1, Talk = 2 };
    static constexpr const char* TYPE_NAMES[] = {"Bikkuri", "Question", "Talk"};

    const ke::Vec2 SHOW_SCALE{1, 1};
    const ke::Vec2 HIDE_SCALE{0, 0};
    const float SHOW_DURATION = 0.175f;
    const float HIDE_DURATION = 0.1f;

    bool IsShow() const { return _isShow; }
    ke::GameObject* CurrentShowObject() const { return _currentShowObject; }

    void Initialize();
    void Show(Type type);
    void Hide();

private:
    std::vector<ke::GameObject*> _emotions;
    ke::TweenHandle _showSequence, _hideSequence;
    ke::GameObject* _currentShowObject = nullptr;
    bool _isShow = false;
};
