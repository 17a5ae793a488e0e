#pragma once
// The one screen cover of the game. To fade in is to make the cover opaque; to fade out is to
// make it transparent again. Every room change, return to the title, restart after a game-over
// and cut between story scenes goes through here.
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/Task.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "game/core/SingletonBehaviour.hpp"

class TransitionManager : public SingletonBehaviour<TransitionManager> {
public:
    static constexpr float DEFAULT_DURATION = 0.75f;
    static constexpr float DEFAULT_INTERVAL = 0.5f;

    ke::Event<> FadeInStarted, FadeInFinished, FadeOutStarted, FadeOutFinished;
    ke::OnceAction FadeInStartedOnceAction, FadeInFinishedOnceAction, FadeOutStartedOnceAction, FadeOutFinishedOnceAction;

    bool IsFade() const { return _isFade; }
    std::string ActiveScene() const;
    float CoverAlpha() const { return _fader ? _fader->alpha : 0.0f; }
    bool IsRunCallback() const { return _isRunCallback; }

    void CoverImmediatelyDisplay();
    void FadeIn(float duration = DEFAULT_DURATION);
    void FadeOut(float duration = DEFAULT_DURATION);
    void Fade(std::function<void()> action, float duration = DEFAULT_DURATION, float interval = DEFAULT_INTERVAL);
    ke::Task FadeAsync(std::function<void()> action, float duration, float interval);
    void FadeInTransition(const std::string& targetScene, float duration = DEFAULT_DURATION, float interval = DEFAULT_INTERVAL);
    void Transition(const std::string& targetScene, float interval = DEFAULT_INTERVAL);

    // The steps themselves, for callers that wait on them.
    ke::Task FadeInSteps(float duration, float interval);
    ke::Task FadeOutSteps(float duration);

protected:
    void Init() override;

private:
    ke::Task SceneSwap(std::string target);
    ke::Task FadeInTransitionSteps(std::string target, float duration, float interval);
    ke::Task TransitionSteps(std::string target, float interval);
    void SetCanvasEnabled(bool enabled);

    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _fader = nullptr;
    bool _isFade = false;
    bool _isRunCallback = false;
    // Counts the covered and uncovered scene changes. A fade-out still finishing when the next
    // change begins must not run that change's actions or clear its flag.
    int _transitionGeneration = 0;
    ke::TweenHandle _tween;
};
