#pragma once
// Moved to game/characters; include that.
#include "game/characters/PlayerManager.hpp"
