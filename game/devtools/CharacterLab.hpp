#pragma once
// The development room of the characters (see CharacterLab.cpp).
#include <optional>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

class Npc;

class CharacterLab : public ke::Component {
public:
    static constexpr const char* SCENE = "CharacterLab";
    ke::GameObject* characters = nullptr;
    Npc* soldier = nullptr;
    Npc* oldMan = nullptr;
    std::optional<ke::Rect> bounds;
};

void RegisterCharacterLab();
