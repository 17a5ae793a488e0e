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
    // A scene change has been started and its new scene has not loaded yet. Nobody gets control
    // back while this holds: the room being left is about to go.
    bool ChangePending() const { return _changePending; }
    // The scene the change under way leads to (empty when none is).
    const std::string& PendingScene() const { return _pendingScene; }
    // The cover is up or closing: it blocks touches, and keys and the gamepad move nobody.
    bool IsCovering() const { return _isFade && _fader && _fader->blocksRaycasts; }
    // Whether a scene change may start now (a pending change or a closing cover holds the player).
    static bool HoldsControl();
    // Whether the build has the scene; a change to one it lacks is refused (see Refuse).
    static bool InBuild(const std::string& scene);
    // The line the player sees when a way leads to a scene this build lacks, naming its place as
    // the player knows it.
    static std::string NotInBuildLine(const std::string& scene);
    // The last notice shown over the screen ("" for none), for the driver's dump and tests.
    const std::string& Notice() const { return _notice; }
    void ShowNotice(const std::string& text);

    void CoverImmediatelyDisplay();
    void FadeIn(float duration = DEFAULT_DURATION);
    void FadeOut(float duration = DEFAULT_DURATION);
    void Fade(std::function<void()> action, float duration = DEFAULT_DURATION, float interval = DEFAULT_INTERVAL);
    ke::Task FadeAsync(std::function<void()> action, float duration, float interval);
    // Both drop control first (the story script's own `DeactivateAfterEvent` and
    // `GameManager::PreTransition`). A target the build lacks is refused: the player is told, the
    // screen stays or becomes uncovered and control comes back. Returns whether the change started.
    bool FadeInTransition(const std::string& targetScene, float duration = DEFAULT_DURATION, float interval = DEFAULT_INTERVAL);
    bool Transition(const std::string& targetScene, float interval = DEFAULT_INTERVAL);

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
    bool BeginChange(const std::string& target);
    void Refuse(const std::string& target);
    ke::Task RevealAfterRefusal();

    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _fader = nullptr;
    bool _isFade = false;
    bool _isRunCallback = false;
    // Counts the covered and uncovered scene changes. A fade-out still finishing when the next
    // change begins must not run that change's actions or clear its flag.
    int _transitionGeneration = 0;
    ke::TweenHandle _tween;
    bool _changePending = false;
    std::string _pendingScene;
    std::string _notice;
    ke::GameObject* _noticeBand = nullptr;
    ke::TweenHandle _noticeFade;
};
