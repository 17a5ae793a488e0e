/*
 * Runs the game-over screen as a timed reveal that ends in one accepted tap. Show starts the
 * ShowSteps coroutine, which fades in the picture, then the texts, and at the end makes the panel
 * button interactable; TapPanel checks that flag, so a restart can't begin early or twice.
 * Transition passes the place stored by SetInfo to the PlayerManager and starts the scene change.
 * Initialize must have bound the canvas parts before the other methods can show anything.
 */
#include "game/ui/GameOverManager.hpp"

#include <cmath>

#include "engine/core/Time.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/services/AnalyticsManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/ui/UiFade.hpp"

void GameOverManager::Initialize() {
    auto* canvas = gameObject().find(CANVAS_NAME);
    if (!canvas) return;
    _canvas = canvas->getComponent<ke::Canvas>();
    _canvasGroup = canvas->getComponent<ke::CanvasGroup>();
    if (auto* panel = canvas->find("Panel")) _button = panel->getComponent<ke::Button>();
    if (auto* texts = canvas->find("Panel/Texts")) _textsCanvasGroup = texts->getComponent<ke::CanvasGroup>();
    if (auto* message = canvas->find("Panel/Texts/MessageText")) _messageText = message->getComponent<ke::Label>();
}

// The scene, position and direction wait here until Transition reads them, but the message goes
// straight to the label, so it is lost if Initialize has not bound one yet.
void GameOverManager::SetInfo(const std::string& scene, ke::Vec2 pos, CharacterDirection dir, const std::string& message) {
    RestartScene = scene;
    RestartPosition = pos;
    RestartDir = dir;
    SetMessage(message);
}

void GameOverManager::SetMessage(const std::string& message) {
    if (_messageText) _messageText->text = Frame(message);
}

void GameOverManager::Show() {
    // Without this a second Show would leave two reveals running side by side.
    stopAllTasks();
    startTask(ShowSteps());
}

ke::Task GameOverManager::ShowSteps() {
    if (!_canvas || !_canvasGroup) co_return;
    // 1. The screen turns to the picture over 3 s.
    _canvas->setEnabled(true);
    _fade.kill();
    _fade = UiFade::To(_canvasGroup, 1.0f, DURATION, gameObject().aliveToken());
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(AUDIO::SE_SYSTEM_GAMEOVER);
    // The texts start at 1.5 s and take 1.5 s, so they finish together with the 3 s picture fade.
    co_await ke::wait(TEXTS_DELAY);
    // 2. The caption and the message come up in the second half.
    _textsFade.kill();
    _textsFade = UiFade::To(_textsCanvasGroup, 1.0f, TEXTS_FADE, gameObject().aliveToken());
    co_await ke::wait(TEXTS_FADE);
    // 3. From now on a tap restarts, and the screen says so.
    if (_button) _button->interactable = true;
    if (_tapPrompt) _tapPrompt->setActive(true);
    // Message() reads the label back, so the report carries the framed text: "x" is sent as "- x
    // -".
    if (auto* analytics = AnalyticsManager::InstanceIfPresent()) analytics->AnalyticsGameOver(Message());
}

void GameOverManager::Hide() {
    // A reveal still waiting would otherwise wake up later and make the button of a hidden screen
    // interactable.
    stopAllTasks();
    _fade.kill();
    _textsFade.kill();
    if (_canvas) _canvas->setEnabled(false);
    if (_canvasGroup) _canvasGroup->alpha = 0;
    if (_textsCanvasGroup) _textsCanvasGroup->alpha = 0;
    if (_button) _button->interactable = false;
    if (_tapPrompt) _tapPrompt->setActive(false);
}

void GameOverManager::update() {
    if (!PromptShown()) return;
    // The cosine moves the alpha between 0.2 and 1.0, one pulse taking about 2.1 s (2π / 3).
    if (auto* g = _tapPrompt->getComponent<ke::CanvasGroup>())
        g->alpha = 0.6f + 0.4f * std::cos(static_cast<float>(ke::Time::gameTime()) * 3.0f);
}

void GameOverManager::TapPanel() {
    // Taps before the screen is up, and every tap after the first, do nothing.
    if (!CanTap()) return;
    _button->interactable = false;
    if (_tapPrompt) _tapPrompt->setActive(false);
    Transition();
}

void GameOverManager::Transition() {
    auto* tm = TransitionManager::Instance();
    if (!tm) return;
    // The screen goes away behind the cover.
    ke::AliveToken alive = gameObject().aliveToken();
    // The callback runs later, when this object may be gone, so the token is tested before
    // anything touches this.
    tm->FadeInFinishedOnceAction += [this, alive] {
        if (!alive.expired()) Hide();
    };
    if (auto* am = AudioManager::InstanceIfPresent()) am->UnmuteBGM();
    if (auto* em = EventManager::InstanceIfPresent()) em->SetIsDuringEvent(false);
    if (auto* pm = PlayerManager::InstanceIfPresent()) {
        pm->SetInitialPosition(RestartPosition);
        pm->SetInitialDirection(RestartDir);
    }
    tm->FadeInTransition(RestartScene, RESTART_FADE, RESTART_INTERVAL);
}
