#pragma once
// Buttons by the name of the operation they are bound to, for the automation driver's
// `button NAME [ARG]` and for tests: every window registers each of its buttons (and toggles and
// sliders) once, when it builds them, and a press goes through the same checks as a tap: the
// element must be shown, on an enabled canvas, not under another element (the screen cover, a
// window on top) and interactable.
//
//   ButtonRegistry::Get().Bind("PushContinueButton", continueButton);          // a ke::Button
//   ButtonRegistry::Get().Bind("PushTestTransitionButton", b, "Castle_B1_Jail"); // one per argument
//   ButtonRegistry::Get().BindAction("ChangePlayerSpeed", sliderObject,         // any argument
//       [&](const std::string& arg) { slider.setValue(std::stof(arg)); }, ButtonRegistry::ANY_ARGUMENT);
//   auto r = ButtonRegistry::Get().Press("PushContinueButton");                 // r.ok, r.message
//
// Bindings die with their object; a name may be bound on several windows (HUD, item window), and
// a press takes the one that can be tapped now.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.hpp"
#include "engine/ui/UI.hpp"

class ButtonRegistry {
public:
    static constexpr const char* ANY_ARGUMENT = "*";

    struct Entry {
        std::string name;
        std::string argument;  // "" for none, ANY_ARGUMENT for a free value
        ke::GameObject* object = nullptr;
        ke::AliveToken alive;
        std::function<void(const std::string&)> press;
        bool Alive() const { return object && !alive.expired(); }
    };
    struct Result {
        bool ok = false;
        std::string message;
    };

    static ButtonRegistry& Get() {
        static ButtonRegistry r;
        return r;
    }

    void Bind(const std::string& name, ke::Button& button, const std::string& argument = "");
    void BindAction(const std::string& name, ke::GameObject& object, std::function<void(const std::string&)> press,
                    const std::string& argument = "");

    // Taps the button bound to `name` (and `argument`). Fails with a reason when no such button is
    // bound, or none of them can be tapped now.
    Result Press(const std::string& name, const std::string& argument = "");
    // Whether one of the buttons bound to `name` could be tapped now.
    bool CanPress(const std::string& name, const std::string& argument = "");

    // Live bindings (names with their arguments), for `dump` and error messages.
    std::vector<std::string> Names();
    void Clear() { _entries.clear(); }

private:
    // Empty when the entry can be tapped, else why not.
    std::string Blocked(const Entry& e) const;
    void Prune();
    std::vector<Entry> _entries;
};
