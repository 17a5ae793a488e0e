#pragma once
// What the characters and the buttons ask of the event manager, without depending on it: the
// event manager fills these in when it registers. Unset hooks answer "nothing there".
#include <functional>
#include <optional>

#include "engine/core/Math.hpp"

struct CharacterHooks {
    std::function<void(bool)> setIsDuringEvent;                 // EventManager.SetIsDuringEvent
    std::function<std::optional<ke::Vec2>()> nearSearchPosition;  // the search spot in front of the player, if any
    std::function<void()> searchEventBegin;                     // EventManager.SearchEventBegin
    std::function<bool()> controlWithheld;                      // a scene change is under way: no control

    static CharacterHooks& Get() {
        static CharacterHooks h;
        return h;
    }
};
