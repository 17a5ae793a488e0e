#include "engine/platform/Input.hpp"

#include <SDL.h>

namespace ke {

Input& Input::instance() {
    static Input in;
    return in;
}

void Input::beginFrame() {
    _events.clear();
    _pressed.clear();
    _padPressed.clear();
    _text.clear();
}

void Input::pointer(PointerEvent::Type type, int fingerId, Vec2 position) {
    if (type == PointerEvent::Type::Down) _down[fingerId] = position;
    else if (type == PointerEvent::Type::Move) {
        if (!_down.count(fingerId)) return;  // a hovering mouse is not a finger
        _down[fingerId] = position;
    } else {
        if (!_down.count(fingerId)) return;
        _down.erase(fingerId);
    }
    _events.push_back({type, fingerId, position});
}

void Input::keyDown(int32_t k) {
    if (!_held.count(k)) _pressed.insert(k);
    _held.insert(k);
}
void Input::keyUp(int32_t k) { _held.erase(k); }

void Input::padButton(PadButton b, bool down) {
    int i = static_cast<int>(b);
    if (down) {
        if (!_padHeld.count(i)) _padPressed.insert(i);
        _padHeld.insert(i);
    } else {
        _padHeld.erase(i);
    }
}

void Input::padAxis(int axis, float value) {
    if (axis == 0) _stick.x = value;
    if (axis == 1) _stick.y = value;
}

void Input::text(const std::string& utf8) { _text += utf8; }

void Input::releaseAll() {
    for (auto& [id, pos] : std::map<int, Vec2>(_down)) pointer(PointerEvent::Type::Up, id, pos);
    _held.clear();
    _padHeld.clear();
    _stick = {};
}

int32_t Input::keyFromName(const std::string& name) {
    SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
    return k == SDLK_UNKNOWN ? 0 : static_cast<int32_t>(k);
}

}  // namespace ke
