#pragma once
// Puts a loaded room map into a scene: the tile layers drawn below and above the characters (and
// layers with an object of their own), and the room's static walls for the physics.
#include <memory>
#include <string>

#include "engine/platform/Renderer.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/tiles/RoomMap.hpp"

struct RoomMapObjects {
    ke::GameObject* map = nullptr;    // child "Map": the tile-map renderers
    ke::GameObject* walls = nullptr;  // child "Walls": one static collider of every solid shape
    std::shared_ptr<ke::TileMapGraphics> graphics;
};

// Adds the children "Map" and "Walls" under `parent` (which should stand at the origin).
// False, with `error`, when the tile atlas cannot be made.
bool AddRoomMapObjects(ke::GameObject& parent, const LoadedRoom& room, ke::Renderer& renderer, RoomMapObjects& out,
                       std::string& error);
