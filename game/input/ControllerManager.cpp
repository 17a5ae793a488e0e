#include "game/input/ControllerManager.hpp"

#include "engine/platform/Input.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"

void ControllerManager::Initialize() {
    CurrentController = Controller::FloatingJoystick;
    InitializeComponent();
}

void ControllerManager::InitializeComponent() {
    auto group = [](ke::GameObject* canvas) { return canvas ? canvas->getComponent<ke::CanvasGroup>() : nullptr; };
    _fixedJoystickCanvasGroup = group(_fixedJoystickCanvas);
    _floatingJoystickCanvasGroup = group(_floatingJoystickCanvas);
    _virtualPadCanvasGroup = group(_virtualPadCanvas);
}

Joystick* ControllerManager::CurrentJoystick() const {
    switch (CurrentController) {
        case Controller::FixedJoystick: return _fixedJoystick;
        case Controller::FloatingJoystick: return _floatingJoystick;
        case Controller::VirtualPad: return _virtualPad;
    }
    return nullptr;
}

ke::GameObject* ControllerManager::CurrentCanvas() const {
    switch (CurrentController) {
        case Controller::FixedJoystick: return _fixedJoystickCanvas;
        case Controller::FloatingJoystick: return _floatingJoystickCanvas;
        case Controller::VirtualPad: return _virtualPadCanvas;
    }
    return nullptr;
}

ke::CanvasGroup* ControllerManager::CurrentCanvasGroup() const {
    switch (CurrentController) {
        case Controller::FixedJoystick: return _fixedJoystickCanvasGroup;
        case Controller::FloatingJoystick: return _floatingJoystickCanvasGroup;
        case Controller::VirtualPad: return _virtualPadCanvasGroup;
    }
    return nullptr;
}

bool ControllerManager::IsShown() const {
    auto* j = CurrentJoystick();
    auto* g = CurrentCanvasGroup();
    return j && j->gameObject().activeInHierarchy() && (!g || g->blocksRaycasts);
}

float ControllerManager::GetHorizontal() const {
    auto* j = CurrentJoystick();
    return j ? j->Horizontal() : 0.0f;
}

float ControllerManager::GetVertical() const {
    auto* j = CurrentJoystick();
    return j ? j->Vertical() : 0.0f;
}

void ControllerManager::Active() {
    Joystick* j = CurrentJoystick();
    ke::CanvasGroup* g = CurrentCanvasGroup();
    if (!j) return;
    j->gameObject().setActive(true);
    float alpha = 1.0f;
    switch (CurrentController) {
        case Controller::FixedJoystick: j->ResetHandle(); break;
        case Controller::FloatingJoystick: alpha = ACTIVE_ALPHA; break;
        case Controller::VirtualPad: _virtualPad->InitializeHandlePosition(); break;
    }
    if (!g) return;
    g->blocksRaycasts = true;
    _fade.kill();
    _fade = ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, ACTIVE_FADE)
                .setLink(g->aliveToken())
                .handle();
}

void ControllerManager::Inactive() {
    Joystick* j = CurrentJoystick();
    ke::CanvasGroup* g = CurrentCanvasGroup();
    if (!j) return;
    j->gameObject().setActive(false);
    _fade.kill();  // a show fade still running would bring the hidden controller back
    if (g) {
        g->alpha = 0;
        g->blocksRaycasts = false;
    }
    if (CurrentController == Controller::VirtualPad) _virtualPad->InitializeHandlePosition();
    else j->ResetHandle();
}

void ControllerManager::Invisible() {
    if (CurrentController != Controller::FloatingJoystick || !_floatingJoystick) return;
    _floatingJoystick->Invisible();
}

void ControllerManager::update() {
    // A hidden stick does not see its finger go up; without this the stick would stay held by a
    // finger that has long left the screen and ignore every new touch.
    auto* f = _floatingJoystick;
    if (!f || !f->IsTouched() || f->gameObject().activeInHierarchy()) return;
    if (!ke::Input::instance().pointersDown().count(f->TrackedFinger())) f->Invisible();
}
