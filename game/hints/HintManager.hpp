#pragma once
// The hint window: a confirmation page with the button that shows the hint, then the hint page
// with the title and text for the current progress (or the no-network entry). The show button
// rests for 3 seconds after each hint. A component of the UIManager object in the UI scene; its
// canvas is the child "HintCanvas".
#include <memory>
#include <string>

#include "engine/core/Task.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/SingletonBehaviour.hpp"
#include "game/hints/HintGenerator.hpp"

class HintManager : public SingletonBehaviour<HintManager> {
public:
    static constexpr float COOL_DOWN_SECONDS = 3.0f;

    // Set when the window is built (the scene's references).
    ke::GameObject* _confirmationDialog = nullptr;
    ke::GameObject* _hintWindow = nullptr;
    ke::GameObject* _showHintButton = nullptr;
    ke::Label* _hintTitleText = nullptr;
    ke::Label* _hintContentText = nullptr;

    void Initialize();
    void PushHintButton();
    void Show();
    void PushShowHintButton();
    void RequestHint();
    void Failed();
    void Earned();
    void ChangeText(const std::string& title, const std::string& content);
    void ShowHintWindow();
    ke::Task ButtonDisableAsync();
    void PushCloseButton();
    void Hide();

    bool IsShown() const { return _canvas && _canvas->enabled(); }
    const std::string& ShownTitle() const { return _shownTitle; }
    int ShownEntry() const { return _shownEntry; }

protected:
    void Init() override { Initialize(); }

private:
    std::unique_ptr<HintGenerator> _hintGenerator;
    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    std::string _shownTitle;
    int _shownEntry = -1;
};

// Builds the hint window under the UIManager object and binds its buttons by name.
void BuildHintWindow(ke::GameObject& uiManager, HintManager& hint);
