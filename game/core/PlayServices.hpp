#pragma once
// What the title, the menu, the settings and the hint window need from the parts of play that
// live elsewhere (the on-screen controller, the HUD footer, the item window, the camera, the
// player). Each of those subsystems sets its entries from its registration function; an entry
// left empty falls back to the behaviour noted beside it, so the windows work before (and
// without) the subsystem.
#include <functional>

#include "engine/core/Math.hpp"

struct PlayServices {
    std::function<void(bool)> SetControllerActive;     // ControllerManager: the stick on/off (none: nothing)
    std::function<int()> CurrentController;            // ControllerManager.CurrentController (none: kept here)
    std::function<void(int)> SetCurrentController;
    std::function<void()> ShowFooter, HideFooter;      // MainUI.FooterUI (none: nothing)
    std::function<void()> HideMainUI;                  // MainUI.Hide (none: nothing)
    std::function<void()> InitializeItem;              // ItemController.InitializeItem (none: nothing)
    std::function<void(ke::Vec2)> SetCameraPosition;   // CameraController.SetPosition (none: the renderer's camera)
    std::function<void(float)> SetPlayerSpeed;         // Player._moveSpeed of the current player (none: nothing)

    static PlayServices& Get() {
        static PlayServices s;
        return s;
    }

    // Calls with the fallbacks above.
    void ControllerActive(bool on) { if (SetControllerActive) SetControllerActive(on); }
    int Controller() const { return CurrentController ? CurrentController() : _controller; }
    void Controller(int type) {
        if (SetCurrentController) SetCurrentController(type);
        else _controller = type;
    }
    void FooterShown(bool shown) {
        if (shown && ShowFooter) ShowFooter();
        if (!shown && HideFooter) HideFooter();
    }
    void MainUIHidden() { if (HideMainUI) HideMainUI(); }
    void ItemsRebuilt() { if (InitializeItem) InitializeItem(); }
    void CameraAt(ke::Vec2 p);
    void PlayerSpeed(float v) { if (SetPlayerSpeed) SetPlayerSpeed(v); }

private:
    int _controller = 1;  // the floating joystick, as at start-up
};
