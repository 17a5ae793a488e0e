#pragma once
// Draws a painted tile map in the world pass: one component for the layers below the characters
// (sorting layer Floor) and one for the layers above them (sorting layer Above). A layer with the
// string property `object` is drawn by a renderer of its own on a child object of that name, so a
// room script can find it and move it between sorting layers while the game runs (a bridge the
// player walks over or under). Only the cells in the camera's view are drawn; animated pieces
// follow the game clock.
//
// Consecutive layers without animated pieces are put together once, when the map is made ready,
// into pictures of 4 x 4 cells: a frame then draws a few dozen of those instead of every cell of
// every layer (and copies, rather than blends, the ones without a transparent pixel).
#include <functional>
#include <memory>
#include <string>

#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileAtlas.hpp"
#include "engine/tiles/TileMap.hpp"

namespace ke {

// A map ready to draw: the map, its atlas and the atlas texture. Shared by both renderers.
class TileMapGraphics {
public:
    // Builds the atlas and uploads it. Null (with `error` set) when that fails.
    static std::shared_ptr<TileMapGraphics> create(std::shared_ptr<const TileMap> map, Renderer& renderer, std::string& error);

    const TileMap& map() const { return *_map; }
    const TileAtlas& atlas() const { return _atlas; }
    const TexturePtr& texture() const { return _texture; }

    // Draws the layers on one side of the characters (those without an object of their own),
    // culled to the camera's view. Returns the number of cells drawn.
    int draw(Renderer& r, bool above, double time) const;
    // Draws one layer (by index in TileMap::layers), culled to the view.
    int drawLayer(Renderer& r, size_t layer, double time) const;
    // Draws every cell on its own instead of the put-together pictures (to compare the two).
    void setCellByCell(bool on) { _cellByCell = on; }

private:
    static constexpr int CHUNK_CELLS = 4;
    // Layers [first, last] drawn as one: put together in chunks, or (one animated layer) cell by cell.
    struct Run {
        size_t first = 0, last = 0;
        bool baked = false;
        int chunksX = 0, chunksY = 0;
        std::vector<TexturePtr> chunks;  // row-major from the map's top-left; null where empty
    };
    bool bakeable(const TileLayer& layer) const;
    bool inRun(const Run& run, size_t layer) const;
    void bake(Renderer& r, Run& run) const;
    int drawRun(Renderer& r, const Run& run, double time) const;
    int drawCells(Renderer& r, size_t layer, double time) const;

    std::shared_ptr<const TileMap> _map;
    TileAtlas _atlas;
    TexturePtr _texture;
    std::vector<Run> _sides[2];          // below, above the characters
    std::vector<Run> _ownLayers;         // one per layer, for the layers drawn on their own
    bool _cellByCell = false;
};

class TileMapRenderer : public WorldRenderable {
public:
    // The layers on one side of the characters.
    TileMapRenderer(std::shared_ptr<const TileMapGraphics> graphics, bool above);
    // One layer of its own (sorting layer Above or Floor from the layer's `above` property).
    TileMapRenderer(std::shared_ptr<const TileMapGraphics> graphics, size_t layer);
    void renderWorld(Renderer& r) override;
    // Layers are drawn by their sorting layer and order alone, not by height on the map.
    float sortY() const override { return 0; }
    bool above() const { return _above; }
    const TileMapGraphics& graphics() const { return *_graphics; }
    // The animation clock (seconds); the game clock unless set.
    std::function<double()> clock;
    int cellsDrawnLastFrame() const { return _drawn; }

private:
    std::shared_ptr<const TileMapGraphics> _graphics;
    bool _above;
    long _layer = -1;  // one layer, or -1 for a side
    int _drawn = 0;
};

// Puts a map's renderers on `owner`: the two sides on the object itself, and one child object
// (named by the layer's `object` property) per layer with an object of its own.
void addTileMapRenderers(GameObject& owner, const std::shared_ptr<const TileMapGraphics>& graphics);

}  // namespace ke
