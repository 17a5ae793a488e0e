#include "game/tiles/RoomMapObjects.hpp"

#include "engine/physics/Collider2D.hpp"

bool AddRoomMapObjects(ke::GameObject& parent, const LoadedRoom& room, ke::Renderer& renderer, RoomMapObjects& out,
                       std::string& error) {
    out = {};
    if (!room) {
        error = room.error.empty() ? "no map" : room.error;
        return false;
    }
    out.graphics = ke::TileMapGraphics::create(room.map, renderer, error);
    if (!out.graphics) return false;
    out.map = &parent.addChild("Map");
    ke::addTileMapRenderers(*out.map, out.graphics);
    out.walls = &parent.addChild("Walls");
    std::vector<ke::Rect> rects;
    std::vector<std::vector<ke::Vec2>> polygons, polylines;
    room.room.walls(rects, polygons, polylines);
    ke::addStaticColliders(*out.walls, rects, polygons, {}, polylines);
    return true;
}
