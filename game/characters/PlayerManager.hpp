#pragma once
// The current player, and where and facing which way the next room places it.
#include <string>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/core/SingletonBehaviour.hpp"

class Player;

class PlayerManager : public SingletonBehaviour<PlayerManager> {
public:
    // The four player models, by the sprite names of the art.
    std::string NakedHero = "NakedHero", Hero = "Hero", NakedFighter = "NakedFighter", Fighter = "Fighter";

    ke::Vec2 InitialPosition{0, 0};
    CharacterDirection InitialDirection = CharacterDirection::DOWN;

    ::Player* GetPlayer() const { return _alive.expired() ? nullptr : _player; }
    // The player of the current room, or null (no room, or the manager not loaded yet).
    static ::Player* Current() {
        auto* pm = InstanceIfPresent();
        return pm ? pm->GetPlayer() : nullptr;
    }
    bool ExistsPlayer() const { return GetPlayer() != nullptr; }
    // The model for a playable character's name; any other name gives the hero.
    const std::string& GetPlayerPrefab(const std::string& name) const {
        if (name == "NakedHero") return NakedHero;
        if (name == "Hero") return Hero;
        if (name == "NakedFighter") return NakedFighter;
        if (name == "Fighter") return Fighter;
        return Hero;
    }
    void SetPlayerInfo(::Player* player);
    void RemovePlayerInfo() {
        _player = nullptr;
        _alive.reset();
    }
    void SetInitialPosition(ke::Vec2 p) { InitialPosition = p; }
    void SetInitialDirection(CharacterDirection d) { InitialDirection = d; }
    void SetInitialPlace(ke::Vec2 p, CharacterDirection d) {
        InitialPosition = p;
        InitialDirection = d;
    }

private:
    ::Player* _player = nullptr;
    ke::AliveToken _alive;
};
