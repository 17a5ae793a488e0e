#pragma once
// What the room framework asks of the HUD, the item windows, the game-over screen and the talk
// dialogs. Those subsystems fill these in when they register; unset entries do nothing, so a room
// runs (and can be tested) without its windows.
#include <functional>
#include <string>

#include "engine/core/Math.hpp"
#include "game/core/CharacterDirection.hpp"

struct StageServices {
    std::function<void()> showMainUI;                 // MainUI.Show
    std::function<void()> showBars, hideBars;         // the header and footer bars
    std::function<void()> initializeFooterPosition;   // MainUI.InitializeFooterPosition
    std::function<void()> initializeTalkPosition;     // TalkManager.InitializePosition
    std::function<bool()> isShowingMenu;              // the talk manager's choice dialog is open
    std::function<void(const std::string&)> addItem;     // ItemController.AddItem (also the game data)
    std::function<void(const std::string&)> removeItem;  // ItemController.RemoveItem (also the game data)
    std::function<void(std::function<void()>)> showItemSelectWindow;  // add the use action, show the window
    std::function<std::string()> selectedItemName;    // the item last chosen in the selection
    std::function<void(const std::string& scene, ke::Vec2 position, CharacterDirection dir, const std::string& message)>
        showGameOver;                                 // GameOverManager.SetInfo + Show
    std::function<bool()> isShowingGameOver;          // GameOverManager.IsShown

    static StageServices& Get() {
        static StageServices s;
        return s;
    }
};
