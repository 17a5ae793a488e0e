#pragma once
// Ways out of a room into rooms the game does not have yet, and doors that open by themselves.
//
// A room is built from its map (Rooms.cpp); a walk-in way or a door whose scene is not in the game
// is closed there: walking into the way shows one line (the way's `ClosedLine`, else the shared
// CLOSED_LINE) and steps the player back out (`BackStep`, else against the way's InitialDirection);
// searching the door shows the line. Once the room beyond is in the game, the way and the door
// lead there by themselves: the map keeps their real targets and no room script is involved.
#include <string>

#include "engine/core/Math.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/GameObject.hpp"

class DoorEvent;

inline constexpr const char* CLOSED_LINE = "この先はまだ進めない。";
// Every room's dialogue ends with this block, which says the line of the way just walked into.
inline constexpr const char* CLOSED_WAY_BLOCK = "ClosedWayLine";
inline constexpr const char* CLOSED_WAY_VARIABLE = "closedWayLine";
std::string ClosedWaySource();
// The handler of the search spot every door gets when its map names none: open it and go through.
inline constexpr const char* OPEN_DOOR_HANDLER = "扉を開ける";

class ClosedWay : public ke::Component, public ke::TriggerListener {
public:
    std::string scene;  // the scene the way will lead to
    std::string line = CLOSED_LINE;
    ke::Vec2 backStep{0, 0};  // where the player steps, one tile

    void onTriggerEnter2D(ke::Collider2D& other) override;
};

// The search spot on a door, and the door it opens.
class DoorSpot : public ke::Component {
public:
    DoorEvent* door = nullptr;
};
