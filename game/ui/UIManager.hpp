#pragma once
// The root of the "UI" scene: finds the window controllers on its own object, initialises them in
// a fixed order once the scene is loaded, and hands them out.
#include "game/core/SingletonBehaviour.hpp"
#include "game/ui/GameOverManager.hpp"
#include "game/ui/ItemController.hpp"
#include "game/ui/MainUI.hpp"

class MenuController;
class ConfigManager;
class HintManager;

class UIManager : public SingletonBehaviour<UIManager> {
public:
    static constexpr const char* OBJECT_NAME = "UIManager";

    // InitializeComponents(), then hides the HUD until the first room shows it. Runs once.
    void Initialize();
    void InitializeComponents();

    ::MainUI* GetMainUI() const { return _mainUI; }
    ::ItemController* GetItemController() const { return _itemController; }
    ::ItemSelectController* GetItemSelectController() const { return _itemSelectController; }
    ::MenuController* GetMenuController() const { return _menuController; }
    ::ConfigManager* GetConfigManager() const { return _configManager; }
    ::HintManager* GetHintManager() const { return _hintManager; }
    ::GameOverManager* GetGameOverManager() const { return _gameOverManager; }

    // The names of the window canvases open now (the HUD's "MainCanvas" included while shown).
    std::vector<std::string> OpenWindows() const;

protected:
    void Init() override { Initialize(); }

private:
    bool _initialized = false;
    ::MainUI* _mainUI = nullptr;
    ::ItemController* _itemController = nullptr;
    ::ItemSelectController* _itemSelectController = nullptr;
    ::MenuController* _menuController = nullptr;
    ::ConfigManager* _configManager = nullptr;
    ::HintManager* _hintManager = nullptr;
    ::GameOverManager* _gameOverManager = nullptr;
};

// Builds the HUD, the item windows, the game-over screen and the letterbox mask in the "UI"
// scene, initialises them after the controllers once the scene is loaded, wires them to the room
// framework and the title, and adds the development scene "UiLab".
void RegisterUi();
