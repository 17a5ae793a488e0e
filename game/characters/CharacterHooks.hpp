#pragma once
// What the characters and the buttons ask of the event manager and the controller, without
// depending on them: those fill these in when they register. Unset hooks answer "nothing there".
#include <functional>
#include <optional>

#include "engine/core/Math.hpp"

struct CharacterHooks {
    std::function<void(bool)> setIsDuringEvent;                 // EventManager.SetIsDuringEvent
    std::function<std::optional<ke::Vec2>()> nearSearchPosition;  // the search spot in front of the player, if any
    std::function<void()> searchEventBegin;                     // EventManager.SearchEventBegin
    std::function<bool()> controlWithheld;                      // a scene change is under way: no control
    // The on-screen controller, filled in by the input subsystem: its stick's axes (unset: none)
    // and making it answer touches again when the player gets control.
    std::function<ke::Vec2()> moveAxes;
    std::function<void()> activateController;

    static CharacterHooks& Get() {
        static CharacterHooks h;
        return h;
    }
};
