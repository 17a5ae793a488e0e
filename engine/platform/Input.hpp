#pragma once
// What the player did this frame: pointers (touches with finger ids; the mouse is finger 0),
// keys and a gamepad. Positions are reference pixels (1280 x 1920 portrait base, origin top-left).
// The SDL event pump and the automation driver both feed it, so scripted input is real input.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace ke {

struct PointerEvent {
    enum class Type { Down, Move, Up };
    Type type;
    int fingerId;
    Vec2 position;  // reference pixels
};

enum class PadButton { A, B, X, Y, Start, Back, DPadUp, DPadDown, DPadLeft, DPadRight, LeftShoulder, RightShoulder };

class Input {
public:
    static Input& instance();

    void beginFrame();  // forgets this frame's events, keeps what is held

    // Feeding.
    void pointer(PointerEvent::Type type, int fingerId, Vec2 position);
    void keyDown(int32_t keycode);
    void keyUp(int32_t keycode);
    void padButton(PadButton b, bool down);
    void padAxis(int axis, float value);  // 0 = left x, 1 = left y (down positive), -1..1
    void text(const std::string& utf8);
    void releaseAll();  // the app lost focus: nothing stays held

    // Reading.
    const std::vector<PointerEvent>& pointerEvents() const { return _events; }
    const std::map<int, Vec2>& pointersDown() const { return _down; }
    bool keyPressed(int32_t keycode) const { return _pressed.count(keycode) > 0; }  // went down this frame
    bool keyHeld(int32_t keycode) const { return _held.count(keycode) > 0; }
    bool padPressed(PadButton b) const { return _padPressed.count(static_cast<int>(b)) > 0; }
    bool padHeld(PadButton b) const { return _padHeld.count(static_cast<int>(b)) > 0; }
    Vec2 padStick() const { return _stick; }
    const std::string& textThisFrame() const { return _text; }

    // A key by SDL name ("Escape", "Space", "Return", "Left", "A"...), or 0 when unknown.
    static int32_t keyFromName(const std::string& name);

private:
    std::vector<PointerEvent> _events;
    std::map<int, Vec2> _down;
    std::set<int32_t> _pressed, _held;
    std::set<int> _padPressed, _padHeld;
    Vec2 _stick;
    std::string _text;
};

}  // namespace ke
