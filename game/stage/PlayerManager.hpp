#pragma once
// The current player, and where and facing which way the next room places it.
#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/characters/CharacterDirection.hpp"
#include "game/core/SingletonBehaviour.hpp"

class PlayerManager : public SingletonBehaviour<PlayerManager> {
public:
    ke::Vec2 InitialPosition{0, 0};
    CharacterDirection InitialDirection = CharacterDirection::DOWN;

    ke::GameObject* CurrentPlayer() const { return _playerAlive.expired() ? nullptr : _player; }
    void SetPlayer(ke::GameObject* player) {
        _player = player;
        _playerAlive = player ? player->aliveToken() : ke::AliveToken{};
    }
    void RemovePlayerInfo() { SetPlayer(nullptr); }
    void SetInitialPlace(ke::Vec2 position, CharacterDirection direction) {
        InitialPosition = position;
        InitialDirection = direction;
    }

private:
    ke::GameObject* _player = nullptr;
    ke::AliveToken _playerAlive;
};
