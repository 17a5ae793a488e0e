#pragma once
// The content checker: proves, before the game runs, that the maps, the dialogue scripts and the
// room scripts agree. Each fault is one line naming the file and the place.
//   - every handler named in a room's map exists in its room script;
//   - every map object a room script needs by name (Needs<T>) is in its map, as that kind;
//   - every block a room script starts (UsesBlock) is in its dialogue, and the script parses;
//   - every block started without handing control back gives it back, changes the scene or starts
//     another block on every way through it (<<if>>, options, <<jump>>); handlers say which of
//     these they do when they are named (HandlerEnds.hpp);
//   - every command a dialogue calls is a handler of the room or a command every room knows;
//   - every door's and walk-in spot's TargetScene and TargetPosition is valid (the map loader);
//   - every arrival into a room of the build (its ways in from the other rooms, the title's test
//     jumps and continue) stands on open floor of that room's map: inside it, off solid cells,
//     colliders and walk-in spots;
//   - every map has a registered room and every registered room its map (TestMap_* aside);
//   - every variable a dialogue reads without declaring it is a quest (or a variable the rooms set);
//   - every speaker is in the speaker table.
// Maps and dialogue are found through Assets::Find, so a test can put a fixture folder first.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "game/stage/Rooms.hpp"

struct ContentScope {
    // An arrival the game makes into a scene from outside the maps (the title's jumps).
    struct Arrival {
        std::string from;  // who sends the player there, for the fault line
        std::string scene;
        ke::Vec2 point;
    };
    std::map<std::string, RoomScriptFactory> rooms;  // the rooms to check, by scene
    std::filesystem::path mapsFolder;                // every map here needs a room
    std::vector<Arrival> arrivals;
};

// The arrivals from outside the rooms that the game's whole scope checks (the title's test jumps),
// filled in when the game is set up.
std::function<std::vector<ContentScope::Arrival>()>& OutsideArrivals();

// The build's rooms, the shipped maps folder (or the fixture folder put first), the title's jumps.
ContentScope GameContentScope();

// Prints every fault; returns their number.
int CheckContent(std::ostream& out, const ContentScope& scope);
int CheckContent(std::ostream& out);
