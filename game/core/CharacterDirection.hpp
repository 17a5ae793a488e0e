#pragma once
#include <optional>
#include <string_view>

// The four ways a character can face.
enum class CharacterDirection { DOWN = 0, UP = 1, RIGHT = 2, LEFT = 3 };

inline const char* ToString(CharacterDirection d) {
    switch (d) {
        case CharacterDirection::DOWN: return "DOWN";
        case CharacterDirection::UP: return "UP";
        case CharacterDirection::RIGHT: return "RIGHT";
        case CharacterDirection::LEFT: return "LEFT";
    }
    return "DOWN";
}

inline std::optional<CharacterDirection> CharacterDirectionFromName(std::string_view s) {
    if (s == "DOWN") return CharacterDirection::DOWN;
    if (s == "UP") return CharacterDirection::UP;
    if (s == "RIGHT") return CharacterDirection::RIGHT;
    if (s == "LEFT") return CharacterDirection::LEFT;
    return std::nullopt;
}
