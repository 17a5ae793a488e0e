#pragma once
// The painted pieces of a map put together into one image of 16 x 16 slots (one slot per piece
// frame), so that drawing a cell is one copy from one texture.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/tiles/TileMap.hpp"

namespace ke {

struct TileAtlasImage {
    int width = 0, height = 0;
    std::vector<uint32_t> rgba;  // RGBA bytes in memory order, as Renderer::createTexture takes them
};

struct PieceSlots {
    std::vector<IRect> frames;  // slot of each frame in the atlas
    std::vector<float> ends;    // cumulative end time of each frame, seconds
    float speed = 1, startTime = 0;
    // The frame shown at `time` (seconds of the animation clock).
    const IRect& frameAt(double time) const;
};

struct TileAtlas {
    TileAtlasImage image;
    std::vector<PieceSlots> pieces;  // parallel to TileMap::pieces
};

// Builds the atlas from the tileset images (read from disk, cached by path while building).
// Returns false and sets `error` when an image cannot be read or a piece lies outside it.
bool buildTileAtlas(const TileMap& map, TileAtlas& atlas, std::string& error);

}  // namespace ke
