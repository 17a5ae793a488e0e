#pragma once
// The rooms of the build: each story scene that is a room is built from its map
// (assets/maps/<Scene>.tmj) and its dialogue (assets/dialogue/<Scene>.yarn), with its room script.
#include <functional>
#include <map>
#include <string>

#include "engine/scene/Scene.hpp"

class Stage;

using RoomScriptFactory = std::function<Stage&(ke::GameObject& owner)>;

// Registers a room scene with its script.
void RegisterRoom(const std::string& scene, RoomScriptFactory factory);
template <class Script>
void RegisterRoom(const std::string& scene) {
    RegisterRoom(scene, [](ke::GameObject& owner) -> Stage& { return owner.addComponent<Script>(); });
}
const std::map<std::string, RoomScriptFactory>& RoomFactories();

// Builds the scene's objects: map, colliders, characters, props, doors, spots and areas, the room
// script and the flowchart. A map that is refused is logged with its file and place; the room is
// then empty but still starts and reveals, so the game never sits behind a cover.
void BuildRoom(ke::Scene& scene, const std::string& name, const RoomScriptFactory& factory);
