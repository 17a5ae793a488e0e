#include "game/characters/PlayerManager.hpp"

#include "game/characters/Player.hpp"

void PlayerManager::SetPlayerInfo(::Player* player) {
    _player = player;
    _alive = player ? player->aliveToken() : ke::AliveToken{};
}
