#pragma once
// Owns the three interchangeable on-screen controllers, knows the current one, reads its axes for
// the player and shows, hides or makes it invisible as control is handed over or taken away.
#include <cstdint>

#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "game/core/SingletonBehaviour.hpp"

class Joystick;
class FixedJoystick;
class FloatingJoystick;
class VirtualPad;

namespace Constants {
namespace ControllerType {
inline constexpr const char* FIXED_JOYSTICK = "FixedJoystick";
inline constexpr const char* FLOATING_JOYSTICK = "FloatingJoystick";
inline constexpr const char* VIRTUAL_PAD = "VirtualPad";
}  // namespace ControllerType
}  // namespace Constants

class ControllerManager : public SingletonBehaviour<ControllerManager> {
public:
    enum class Controller : int32_t { FixedJoystick = 0, FloatingJoystick = 1, VirtualPad = 2 };
    static constexpr float ACTIVE_ALPHA = 0.75f;
    static constexpr float ACTIVE_FADE = 0.25f;

    // Scene references.
    ke::GameObject* _fixedJoystickCanvas = nullptr;
    ::FixedJoystick* _fixedJoystick = nullptr;
    ke::CanvasGroup* _fixedJoystickCanvasGroup = nullptr;
    ke::GameObject* _floatingJoystickCanvas = nullptr;
    ::FloatingJoystick* _floatingJoystick = nullptr;
    ke::CanvasGroup* _floatingJoystickCanvasGroup = nullptr;
    ke::GameObject* _virtualPadCanvas = nullptr;
    ::VirtualPad* _virtualPad = nullptr;
    ke::CanvasGroup* _virtualPadCanvasGroup = nullptr;

    Controller CurrentController = Controller::FixedJoystick;

    void Initialize();
    void InitializeComponent();
    void InitializeSetting() { CurrentController = Controller::FloatingJoystick; }
    void InitializePosition() {}
    void ChangeController(Controller ctrl) { CurrentController = ctrl; }
    float GetHorizontal() const;
    float GetVertical() const;
    void Active();
    void Inactive();
    void Invisible();

    // The current controller's joystick, or null for an unknown controller value.
    Joystick* CurrentJoystick() const;
    ke::GameObject* CurrentCanvas() const;
    ke::CanvasGroup* CurrentCanvasGroup() const;
    // Whether the current controller is shown and takes input.
    bool IsShown() const;

    // Forgets a floating-stick finger that was lifted while the stick was hidden.
    void update() override;

private:
    ke::TweenHandle _fade;
};
