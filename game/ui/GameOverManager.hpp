#pragma once
// The game-over screen: the picture fades in over 3 seconds with the line that says what went
// wrong; from 3 seconds on a tap restarts the player at the point the room chose, behind a
// covered scene change. Progress is kept as it was saved.
#include <string>

#include "engine/core/Task.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/CharacterDirection.hpp"

class GameOverManager : public ke::Component {
public:
    static constexpr const char* CANVAS_NAME = "GameOverCanvas";
    static constexpr float DURATION = 3.0f;
    static constexpr float TEXTS_DELAY = 1.5f;
    static constexpr float TEXTS_FADE = 1.5f;
    static constexpr float RESTART_FADE = 3.0f;
    static constexpr float RESTART_INTERVAL = 0.5f;

    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::Button* _button = nullptr;
    ke::CanvasGroup* _textsCanvasGroup = nullptr;
    ke::Label* _messageText = nullptr;
    ke::GameObject* _tapPrompt = nullptr;  // shown once a tap restarts, gently pulsing
    static constexpr const char* TAP_PROMPT = "タップしてやりなおす";

    std::string RestartScene;
    ke::Vec2 RestartPosition{0, 0};
    CharacterDirection RestartDir = CharacterDirection::DOWN;

    void Initialize();
    void SetInfo(const std::string& scene, ke::Vec2 pos, CharacterDirection dir, const std::string& message);
    void SetMessage(const std::string& message);
    // Starts the reveal and returns at once.
    void Show();
    void Hide();
    void TapPanel();
    void Transition();

    bool IsShown() const { return _canvas && _canvas->enabled(); }
    bool CanTap() const { return _button && _button->interactable; }
    bool PromptShown() const { return _tapPrompt && _tapPrompt->activeSelf(); }
    void update() override;
    std::string Message() const { return _messageText ? _messageText->text : std::string(); }
    // "- {0} -"
    static std::string Frame(const std::string& message) { return "- " + message + " -"; }

private:
    ke::Task ShowSteps();
    ke::TweenHandle _fade, _textsFade;
    ke::AliveToken _showing;  // the running reveal (a new Show replaces it)
    int _showGeneration = 0;
};
