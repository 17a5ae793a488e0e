#include "game/flow/TransitionManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "game/characters/Player.hpp"
#include "game/core/GameHooks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
constexpr int NOTICE_SORT_ORDER = 10001;  // over the cover itself
constexpr float NOTICE_SHOWN = 3.0f;
constexpr float NOTICE_FADE = 1.0f;
constexpr float REFUSED_REVEAL = 0.5f;  // as a room reveals itself

// A refused change leaves the story scene where it was: the stage gives its player control back.
void GiveControlBack() {
    if (auto& giveBack = GameHooks::Get().giveControlBack) giveBack();
}
}  // namespace

bool TransitionManager::HoldsControl() {
    auto* tm = InstanceIfPresent();
    return tm && tm->ChangePending();
}

bool TransitionManager::InBuild(const std::string& scene) { return ke::SceneManager::instance().hasScene(scene); }

std::string TransitionManager::NotInBuildLine(const std::string& scene) {
    auto& line = GameHooks::Get().notInBuildLine;
    return line ? line(scene) : "その場所はまだ遊べません（準備中）";
}

void TransitionManager::ShowNotice(const std::string& text) {
    _notice = text;
    ke::Log::line("Notice: " + text);
    if (!_noticeBand) {
        auto& canvas = WindowKit::WindowCanvas(gameObject(), "NoticeCanvas", NOTICE_SORT_ORDER);
        canvas.getComponent<ke::CanvasGroup>()->blocksRaycasts = false;  // a notice never takes a tap
        auto& band = WindowKit::Panel(canvas, "NoticeBand", {40, 1320, ke::Renderer::REFERENCE_WIDTH - 80, 200});
        band.getComponent<ke::Image>()->raycastTarget = false;
        band.addComponent<ke::CanvasGroup>().blocksRaycasts = false;
        WindowKit::Text(band, "NoticeText", {40, 0, ke::Renderer::REFERENCE_WIDTH - 160, 200}, "", 48);
        _noticeBand = &band;
    }
    if (auto* label = _noticeBand->find("NoticeText")) label->getComponent<ke::Label>()->text = text;
    auto* group = _noticeBand->getComponent<ke::CanvasGroup>();
    group->alpha = 1;
    _noticeFade.kill();
    _noticeFade = ke::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, NOTICE_FADE)
                      .setDelay(NOTICE_SHOWN)
                      .setLink(_noticeBand->aliveToken())
                      .handle();
}

void TransitionManager::Init() {
    CharacterHooks::Get().controlWithheld = [] { return HoldsControl(); };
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
    if (!scenes.hasScene(target)) {
        // Checked when the change began; a scene can only have gone if the build was changed under us.
        _changePending = false;
        _pendingScene.clear();
        Refuse(target);
        co_return;
    }
    std::string leaving = scenes.activeScene();
    if (!leaving.empty()) scenes.unload(leaving);
    auto loaded = scenes.loadAdditive(target);
    std::function<bool()> isLoaded = [loaded] { return *loaded; };
    co_await ke::until(isLoaded);
    _changePending = false;
    _pendingScene.clear();
}

bool TransitionManager::BeginChange(const std::string& target) {
    if (_changePending) {
        // A second change while one is under way (a second door, a tap under the closing cover).
        ke::Log::line("TransitionManager: a change to " + target + " is ignored, one is already under way");
        return false;
    }
    if (!InBuild(target)) {
        Refuse(target);
        return false;
    }
    // Control goes first: the script that asked for the change never gets it back in this room.
    if (auto* p = PlayerManager::Current()) p->SetWasActivateAfterEvent(false);
    if (auto* gm = GameManager::InstanceIfPresent()) gm->PreTransition();
    _changePending = true;
    _pendingScene = target;
    _isRunCallback = true;
    ++_transitionGeneration;
    return true;
}

void TransitionManager::Refuse(const std::string& target) {
    ke::Log::line("TransitionManager: scene " + target + " is not in the build; the change is refused");
    // The sounds a door put here belong to this change only.
    FadeInStartedOnceAction.clear();
    FadeInFinishedOnceAction.clear();
    FadeOutStartedOnceAction.clear();
    FadeOutFinishedOnceAction.clear();
    ShowNotice(NotInBuildLine(target));
    if (_isFade) startTask(RevealAfterRefusal());
    else GiveControlBack();
}

ke::Task TransitionManager::RevealAfterRefusal() {
    co_await FadeOutSteps(REFUSED_REVEAL);
    GiveControlBack();
}

bool TransitionManager::FadeInTransition(const std::string& targetScene, float duration, float interval) {
    if (!BeginChange(targetScene)) return false;
    startTask(FadeInTransitionSteps(targetScene, duration, interval));
    return true;
}

ke::Task TransitionManager::FadeInTransitionSteps(std::string target, float duration, float interval) {
    co_await FadeInSteps(duration, interval);
    co_await SceneSwap(std::move(target));
}

bool TransitionManager::Transition(const std::string& targetScene, float interval) {
    if (!BeginChange(targetScene)) return false;
    startTask(TransitionSteps(targetScene, interval));
    return true;
}

ke::Task TransitionManager::TransitionSteps(std::string target, float interval) {
    co_await ke::wait(interval);
    co_await SceneSwap(std::move(target));
}
