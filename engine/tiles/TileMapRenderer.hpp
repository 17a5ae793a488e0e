#pragma once
// Draws a painted tile map in the world pass: one component for the layers below the characters
// (sorting layer Floor) and one for the layers above them (sorting layer Above). Only the cells in
// the camera's view are drawn; animated pieces follow the game clock.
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

    // Draws the layers on one side of the characters, culled to the camera's view.
    // Returns the number of cells drawn.
    int draw(Renderer& r, bool above, double time) const;

private:
    std::shared_ptr<const TileMap> _map;
    TileAtlas _atlas;
    TexturePtr _texture;
};

class TileMapRenderer : public WorldRenderable {
public:
    TileMapRenderer(std::shared_ptr<const TileMapGraphics> graphics, bool above);
    void renderWorld(Renderer& r) override;
    bool above() const { return _above; }
    // The animation clock (seconds); the game clock unless set.
    std::function<double()> clock;
    int cellsDrawnLastFrame() const { return _drawn; }

private:
    std::shared_ptr<const TileMapGraphics> _graphics;
    bool _above;
    int _drawn = 0;
};

}  // namespace ke
