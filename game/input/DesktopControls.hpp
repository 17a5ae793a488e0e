#pragma once
// Desktop play: arrow keys or WASD push the current on-screen controller the way a finger would,
// Shift holds the dash button, Space or Enter taps the search button; a gamepad's left stick or
// pad, B / right shoulder and A do the same. Everything goes through the controller and the
// buttons, so they follow the same rules as touches (a hidden controller takes nothing, and
// nothing reacts under the screen cover).
#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

class DesktopControls : public ke::Component {
public:
    // The direction the keys and the gamepad ask for now (length at most 1), y up.
    static ke::Vec2 HeldDirection();
    // A cover is up or closing, or a scene change is under way: keys and the gamepad move nobody.
    static bool UnderCover();
    void update() override;

private:
    bool _steering = false;
    bool _dashHeld = false;
};
