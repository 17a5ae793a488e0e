#pragma once
#include "game/b/B.hpp"
#include "game/Game.hpp"
