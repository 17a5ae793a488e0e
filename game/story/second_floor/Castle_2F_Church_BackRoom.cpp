/*
 * Registers the room under its scene name; Stage supplies all its behaviour.
 */
#include "game/story/second_floor/Castle_2F_Church_BackRoom.hpp"

#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"

static const RoomRegistration<Castle_2F_Church_BackRoom> registration{SceneName::CASTLE_2F_CHURCH_BACK_ROOM};
