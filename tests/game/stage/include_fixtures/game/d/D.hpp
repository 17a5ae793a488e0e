#pragma once
#include "game/a/A.hpp"
