#include "game/input/DesktopControls.hpp"

#include <SDL.h>

#include <cmath>

#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"

ke::Vec2 DesktopControls::HeldDirection() {
    auto& in = ke::Input::instance();
    ke::Vec2 d;
    if (in.keyHeld(SDLK_LEFT) || in.keyHeld(SDLK_a) || in.padHeld(ke::PadButton::DPadLeft)) d.x -= 1;
    if (in.keyHeld(SDLK_RIGHT) || in.keyHeld(SDLK_d) || in.padHeld(ke::PadButton::DPadRight)) d.x += 1;
    if (in.keyHeld(SDLK_UP) || in.keyHeld(SDLK_w) || in.padHeld(ke::PadButton::DPadUp)) d.y += 1;
    if (in.keyHeld(SDLK_DOWN) || in.keyHeld(SDLK_s) || in.padHeld(ke::PadButton::DPadDown)) d.y -= 1;
    if (d.x == 0 && d.y == 0) {
        ke::Vec2 s = in.padStick();
        s.y = -s.y;  // the pad reports down as positive
        if (s.length() > 0.25f) d = s;
    }
    if (d.length() > 1) d = d.normalized();
    return d;
}

bool DesktopControls::UnderCover() {
    auto* tm = TransitionManager::InstanceIfPresent();
    return tm && (tm->IsCovering() || tm->ChangePending());
}

void DesktopControls::update() {
    auto& in = ke::Input::instance();
    auto* cm = ControllerManager::InstanceIfPresent();
    Joystick* stick = cm ? cm->CurrentJoystick() : nullptr;
    // Under a cover the keys and the gamepad are let go of, as a touch is blocked by it.
    const bool covered = UnderCover();
    ke::Vec2 d = covered ? ke::Vec2{} : HeldDirection();
    bool shown = cm && cm->IsShown();
    if (stick && shown && !stick->IsDragging()) {
        if (d.x != 0 || d.y != 0) {
            stick->SetDirectInput(d);
            _steering = true;
        } else if (_steering) {
            stick->ResetHandle();
            _steering = false;
        }
    } else {
        _steering = false;
    }

    auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>();
    bool dashNow = !covered && (in.keyHeld(SDLK_LSHIFT) || in.keyHeld(SDLK_RSHIFT) || in.padHeld(ke::PadButton::B) ||
                   in.padHeld(ke::PadButton::RightShoulder));
    if (dash && dashNow != _dashHeld) {
        if (dashNow) dash->PointerDown();
        else dash->PointerUp();
    }
    _dashHeld = dashNow;

    if (covered) return;
    if (in.keyPressed(SDLK_SPACE) || in.keyPressed(SDLK_RETURN) || in.keyPressed(SDLK_KP_ENTER) ||
        in.padPressed(ke::PadButton::A))
        if (auto* search = ke::SceneManager::instance().findObjectOfType<SearchButton>()) search->PushSearchButton();
}
