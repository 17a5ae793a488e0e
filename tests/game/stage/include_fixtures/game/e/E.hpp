#pragma once
// outside the circle: it includes a, nothing includes it
#include "game/a/A.hpp"
