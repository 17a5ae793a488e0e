#pragma once
// Moved to game/core; include that.
#include "game/core/StoryVocabulary.hpp"
