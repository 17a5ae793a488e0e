#include "game/core/TransitionManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"

void TransitionManager::Init() {
    _canvas = gameObject().getComponentInChildren<ke::Canvas>();
    if (_canvas) {
        _fader = _canvas->gameObject().getComponent<ke::CanvasGroup>();
        SetCanvasEnabled(false);
    }
    if (!_canvas || !_fader) ke::Log::error("TransitionManager: the cover canvas or its group is missing in the master scene");
}

std::string TransitionManager::ActiveScene() const { return ke::SceneManager::instance().activeScene(); }

void TransitionManager::SetCanvasEnabled(bool enabled) {
    if (_canvas) _canvas->setEnabled(enabled);
}

void TransitionManager::CoverImmediatelyDisplay() {
    _tween.kill();
    SetCanvasEnabled(true);
    if (_fader) _fader->alpha = 1;
    _isFade = true;
    FadeInStarted.raise();
    FadeInFinished.raise();
}

ke::Task TransitionManager::FadeInSteps(float duration, float interval) {
    ke::Log::line("FadeInAsyncStart!!");
    _isFade = true;
    SetCanvasEnabled(true);
    if (_fader) _fader->blocksRaycasts = true;
    if (_isRunCallback) {
        FadeInStartedOnceAction.runAndClear();
        FadeInStarted.raise();
    }
    _tween.kill();
    if (_fader) {
        auto* fader = _fader;
        _tween = ke::Tweens::to<float>([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 1.0f, duration)
                     .setLink(aliveToken())
                     .handle();
    }
    co_await ke::wait(duration);
    if (_isRunCallback) {
        FadeInFinishedOnceAction.runAndClear();
        FadeInFinished.raise();
    }
    co_await ke::wait(interval);
}

ke::Task TransitionManager::FadeOutSteps(float duration) {
    ke::Log::line("FadeOutAsyncStart!!");
    const int generation = _transitionGeneration;
    if (_isRunCallback) {
        FadeOutStartedOnceAction.runAndClear();
        FadeOutStarted.raise();
    }
    if (_fader) _fader->blocksRaycasts = false;
    _tween.kill();
    if (_fader) {
        auto* fader = _fader;
        _tween = ke::Tweens::to<float>([fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0.0f, duration)
                     .setLink(aliveToken())
                     .onComplete([this] {
                         SetCanvasEnabled(false);
                         _isFade = false;
                     })
                     .handle();
    } else {
        _isFade = false;
    }
    co_await ke::wait(duration);
    if (_isRunCallback && generation == _transitionGeneration) {
        FadeOutFinishedOnceAction.runAndClear();
        FadeOutFinished.raise();
        _isRunCallback = false;
    }
    co_await ke::nextFrame();
    ke::Log::line("FadeOutAsyncEnd!!");
}

void TransitionManager::FadeIn(float duration) { startTask(FadeInSteps(duration, 0)); }

void TransitionManager::FadeOut(float duration) { startTask(FadeOutSteps(duration)); }

void TransitionManager::Fade(std::function<void()> action, float duration, float interval) {
    startTask(FadeAsync(std::move(action), duration, interval));
}

ke::Task TransitionManager::FadeAsync(std::function<void()> action, float duration, float interval) {
    ke::Log::line("FadeAsyncStart!!");
    co_await FadeInSteps(duration, interval);
    if (action) action();
    co_await FadeOutSteps(duration);
}

ke::Task TransitionManager::SceneSwap(std::string target) {
    auto& scenes = ke::SceneManager::instance();
    std::string leaving = scenes.activeScene();
    if (!leaving.empty()) scenes.unload(leaving);
    auto loaded = scenes.loadAdditive(target);
    std::function<bool()> isLoaded = [loaded] { return *loaded; };
    co_await ke::until(isLoaded);
}

void TransitionManager::FadeInTransition(const std::string& targetScene, float duration, float interval) {
    _isRunCallback = true;
    ++_transitionGeneration;
    startTask(FadeInTransitionSteps(targetScene, duration, interval));
}

ke::Task TransitionManager::FadeInTransitionSteps(std::string target, float duration, float interval) {
    co_await FadeInSteps(duration, interval);
    co_await SceneSwap(std::move(target));
}

void TransitionManager::Transition(const std::string& targetScene, float interval) {
    _isRunCallback = true;
    ++_transitionGeneration;
    startTask(TransitionSteps(targetScene, interval));
}

ke::Task TransitionManager::TransitionSteps(std::string target, float interval) {
    co_await ke::wait(interval);
    co_await SceneSwap(std::move(target));
}
