#pragma once
#include "game/d/D.hpp"
#include "game/b/B.hpp"
