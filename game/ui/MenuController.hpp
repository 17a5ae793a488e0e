#pragma once
// The in-game menu, opened from the HUD: settings, the store page for a review, the support
// mail, and back to the title. A component of the UIManager object in the UI scene; its canvas is
// the child "MenuCanvas".
#include "engine/ui/UI.hpp"
#include "game/core/SingletonBehaviour.hpp"

class MenuController : public SingletonBehaviour<MenuController> {
public:
    void Initialize();
    void Show();
    void Hide();
    void PushMenuOpenButton();
    void PushMenuCloseButton();
    void PushGameSettingButton();
    void PushReviewButton();
    void PushContactUsButton();
    // Back to the title asks first: yes leaves, no keeps playing with the menu open.
    void PushTitleButton();
    void PushTitleYesButton();
    void PushTitleNoButton();
    bool IsAskingTitle() const { return _titleQuestion && _titleQuestion->activeSelf(); }
    ke::GameObject* _titleQuestion = nullptr;

    bool IsShown() const { return _canvas && _canvas->enabled(); }

protected:
    void Init() override { Initialize(); }

private:
    bool _footerWasShown = true, _controllerWasActive = true;
    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
};

// Builds the menu window under the UIManager object and binds its buttons by name.
void BuildMenuWindow(ke::GameObject& uiManager, MenuController& menu);

// Puts the menu, the settings and the hint window on the UIManager object of the UI scene (made
// here when the HUD has not made it) and initialises them once the UI scene is loaded.
void RegisterMenu();
