#pragma once
// The on-screen sticks: a base image with a knob inside. Input is the knob's offset from the
// base's centre in base radii (length at most 1, y up), after the axis options and the dead zone.
//
//   Joystick (fixed)        takes pointer presses on its base through the UI
//   FloatingJoystick        appears under a finger put down on the play area (touches on no UI),
//                           follows that finger only
//   VirtualPad              a joystick that lights the cell of the direction pushed (PadAndButtons.hpp)
#include <cstdint>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/UI.hpp"

class Joystick : public ke::Component, public ke::PointerHandler {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    float HandleRange = 1.0f;
    float DeadZone = 0.0f;
    AxisOptions Axis = AxisOptions::Both;
    bool SnapX = false, SnapY = false;

    ke::Vec2 Input() const { return _input; }
    float Horizontal() const { return _input.x; }
    float Vertical() const { return _input.y; }
    // Knob centred, input (0, 0).
    virtual void ResetHandle();
    // The input for a pointer at a reference point (what a drag does).
    void ProcessDrag(ke::Vec2 pointer);
    // Input given directly (keys, gamepad): the same rules as a drag.
    void SetDirectInput(ke::Vec2 input);
    bool IsDragging() const { return _dragging; }

    ke::GameObject* Background() const { return _background; }
    ke::GameObject* Handle() const { return _handle; }
    ke::Vec2 BaseCentre() const;  // reference pixels
    float BaseRadius() const;

    void awake() override;
    void start() override;
    void onPointerDown(const ke::PointerEvent& e) override;
    void onDrag(const ke::PointerEvent& e) override;
    void onPointerUp(const ke::PointerEvent& e) override;

protected:
    virtual void OnInputChanged() {}
    void ApplyInput(ke::Vec2 raw);
    void PlaceKnob();
    ke::GameObject* _background = nullptr;
    ke::GameObject* _handle = nullptr;
    ke::Vec2 _input;
    bool _dragging = false;
    bool _startDone = false;
};

class FixedJoystick : public Joystick {};

class FloatingJoystick : public Joystick {
public:
    int TrackedFinger() const { return _fingerId; }
    bool IsTouched() const { return _touched; }
    void Invisible();
    void update() override;
    void start() override;
    // Pointer handling as the UI's unhandled touches deliver it.
    void HandlePointer(const ke::PointerEvent& e);

private:
    int _fingerId = -1;
    bool _touched = false;
};
