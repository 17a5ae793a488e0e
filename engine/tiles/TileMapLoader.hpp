#pragma once
// Reads a Tiled map (.tmj) with its tilesets (external .tsj or embedded), checks it, makes the tile
// assets and paints the layers. A map that cannot be used is refused with one message that names
// the file, the layer or object and what is wrong.
#include <functional>
#include <memory>
#include <string>

#include "engine/tiles/TileMap.hpp"

namespace ke {

struct TileMapLoadOptions {
    // Makes the tile asset for tile `id` of `sheet` (`def` is null for a tile without data).
    // The default makes plain tiles. Return null and set `error` to refuse the tile.
    std::function<std::unique_ptr<Tile>(const TileSheet& sheet, int id, const TileDef* def, std::string& error)> makeTile;
};

struct TileMapLoadResult {
    std::unique_ptr<TileMap> map;
    std::string error;  // set when map is null
    explicit operator bool() const { return map != nullptr; }
};

TileMapLoadResult loadTileMap(const std::string& path, const TileMapLoadOptions& options = {});
// The same from text already read (`path` names it in messages and anchors relative paths).
TileMapLoadResult loadTileMapFromText(const std::string& text, const std::string& path, const TileMapLoadOptions& options = {});

}  // namespace ke
