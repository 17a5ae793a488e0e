#pragma once
#include "game/c/C.hpp"
#include "game/gone/Gone.hpp"
