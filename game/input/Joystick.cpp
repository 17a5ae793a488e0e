#include "game/input/Joystick.hpp"

#include <cmath>

namespace {
ke::UIRect* rectOf(ke::GameObject* o) { return o ? o->getComponent<ke::UIRect>() : nullptr; }
}  // namespace

void Joystick::awake() {
    _background = gameObject().find("Background");
    _handle = _background ? _background->find("Handle") : nullptr;
}

void Joystick::start() {
    HandleRange = std::abs(HandleRange);
    DeadZone = std::abs(DeadZone);
    PlaceKnob();
    _startDone = true;
}

ke::Vec2 Joystick::BaseCentre() const {
    auto* r = rectOf(_background);
    return r ? r->absolute().center() : ke::Vec2{};
}

float Joystick::BaseRadius() const {
    auto* r = rectOf(_background);
    return r ? r->rect.w / 2 : 1.0f;
}

void Joystick::PlaceKnob() {
    auto* base = rectOf(_background);
    auto* knob = rectOf(_handle);
    if (!base || !knob) return;
    float radius = base->rect.w / 2;
    ke::Vec2 off = ke::Vec2{_input.x, -_input.y} * (radius * HandleRange);
    knob->rect.x = base->rect.w / 2 + off.x - knob->rect.w / 2;
    knob->rect.y = base->rect.h / 2 + off.y - knob->rect.h / 2;
}

void Joystick::ApplyInput(ke::Vec2 in) {
    if (Axis == AxisOptions::Horizontal) in.y = 0;
    if (Axis == AxisOptions::Vertical) in.x = 0;
    if (SnapX && in.x != 0) in.x = in.x > 0 ? 1.0f : -1.0f;
    if (SnapY && in.y != 0) in.y = in.y > 0 ? 1.0f : -1.0f;
    float len = in.length();
    if (len <= DeadZone) in = {0, 0};
    else if (len > 1) in = in / len;
    _input = in;
    PlaceKnob();
    OnInputChanged();
}

void Joystick::ProcessDrag(ke::Vec2 pointer) {
    ke::Vec2 c = BaseCentre();
    float radius = BaseRadius();  // the reference canvas has a scale factor of 1
    if (radius <= 0) return;
    ApplyInput({(pointer.x - c.x) / radius, -(pointer.y - c.y) / radius});
}

void Joystick::SetDirectInput(ke::Vec2 input) { ApplyInput(input); }

void Joystick::ResetHandle() {
    _input = {0, 0};
    _dragging = false;
    PlaceKnob();
}

void Joystick::onPointerDown(const ke::PointerEvent& e) {
    _dragging = true;
    ProcessDrag(e.position);
}
void Joystick::onDrag(const ke::PointerEvent& e) {
    if (_dragging) ProcessDrag(e.position);
}
void Joystick::onPointerUp(const ke::PointerEvent&) { ResetHandle(); }

// --- floating ------------------------------------------------------------------------------------

void FloatingJoystick::start() {
    Joystick::start();
    if (_background) _background->setActive(false);
}

void FloatingJoystick::Invisible() {
    if (_background) _background->setActive(false);
    _touched = false;
    _fingerId = -1;
}

void FloatingJoystick::update() {
    for (const ke::PointerEvent& e : ke::UISystem::instance().unhandledEvents()) HandlePointer(e);
}

void FloatingJoystick::HandlePointer(const ke::PointerEvent& e) {
    using T = ke::PointerEvent::Type;
    if (e.type == T::Down) {
        if (_touched) return;  // another finger already holds the stick
        _fingerId = e.fingerId;
        _touched = true;
        if (auto* base = _background ? _background->getComponent<ke::UIRect>() : nullptr) {
            ke::Rect area = gameObject().getComponent<ke::UIRect>() ? gameObject().getComponent<ke::UIRect>()->absolute()
                                                                    : ke::Rect{};
            base->rect.x = e.position.x - area.x - base->rect.w / 2;
            base->rect.y = e.position.y - area.y - base->rect.h / 2;
        }
        if (_background) _background->setActive(true);
        _dragging = true;
        ProcessDrag(e.position);
    } else if (e.type == T::Move) {
        if (_touched && e.fingerId == _fingerId && _dragging) ProcessDrag(e.position);
    } else {
        if (!_touched || e.fingerId != _fingerId) return;  // another finger lifted: the stick stays
        if (_background) _background->setActive(false);
        ResetHandle();
        _touched = false;
        _fingerId = -1;
    }
}
