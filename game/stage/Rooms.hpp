#pragma once
// The rooms of the build: each story scene that is a room is built from its map
// (assets/maps/<Scene>.tmj) and its dialogue (assets/dialogue/<Scene>.yarn), with its room script.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Scene.hpp"
#include "game/stage/RoomParts.hpp"

class Stage;

using RoomScriptFactory = std::function<Stage&(ke::GameObject& owner)>;

// Registers a room scene with its script, ready to load at once.
void RegisterRoom(const std::string& scene, RoomScriptFactory factory);
template <class Script>
void RegisterRoom(const std::string& scene) {
    RegisterRoom(scene, [](ke::GameObject& owner) -> Stage& { return owner.addComponent<Script>(); });
}
const std::map<std::string, RoomScriptFactory>& RoomFactories();
bool IsRoomRegistered(const std::string& scene);

// A room joins the build by one line at the end of its own .cpp:
//   static const RoomRegistration<Castle_B1_Jail> registration{SceneName::CASTLE_B1_JAIL};
// It runs before main(), so it only records the room; InstallRooms() (Game::Setup) makes the scenes.
// The story folder is linked whole (game/CMakeLists.txt), so no room file is left out.
void DeclareRoom(const std::string& scene, RoomScriptFactory factory);
template <class Script>
struct RoomRegistration {
    explicit RoomRegistration(const char* scene) {
        DeclareRoom(scene, [](ke::GameObject& owner) -> Stage& { return owner.addComponent<Script>(); });
    }
};
void InstallRooms();

// What a room's script asks of its map and dialogue, read by constructing the script on a scratch
// object: nothing of the room runs.
struct RoomDescription {
    std::vector<PartNeed> parts;
    std::vector<std::string> blocks;
    std::vector<std::string> handlers;
};
RoomDescription DescribeRoom(const std::string& scene);  // empty for a scene that is not a room

// Builds the scene's objects: map, colliders, characters, props, doors, spots and areas, the room
// script and the flowchart. A map that is refused is logged with its file and place; the room is
// then empty but still starts and reveals, so the game never sits behind a cover.
void BuildRoom(ke::Scene& scene, const std::string& name, const RoomScriptFactory& factory);
