#include "engine/tiles/TileMapRenderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"

namespace ke {

std::shared_ptr<TileMapGraphics> TileMapGraphics::create(std::shared_ptr<const TileMap> map, Renderer& renderer, std::string& error) {
    auto g = std::shared_ptr<TileMapGraphics>(new TileMapGraphics());
    g->_map = std::move(map);
    if (!buildTileAtlas(*g->_map, g->_atlas, error)) return nullptr;
    g->_texture = renderer.createTexture(g->_atlas.image.width, g->_atlas.image.height, g->_atlas.image.rgba);
    if (!g->_texture) {
        error = g->_map->file + ": cannot make the tile atlas texture";
        return nullptr;
    }
    return g;
}

int TileMapGraphics::draw(Renderer& r, bool above, double time) const {
    int drawn = 0;
    for (size_t i = 0; i < _map->layers.size(); ++i) {
        const TileLayer& layer = _map->layers[i];
        if (layer.above != above || layer.properties.has("object")) continue;
        drawn += drawLayer(r, i, time);
    }
    return drawn;
}

int TileMapGraphics::drawLayer(Renderer& r, size_t index, double time) const {
    const TileMap& m = *_map;
    if (index >= m.layers.size()) return 0;
    const TileLayer& layer = m.layers[index];
    if (!layer.visible || layer.opacity <= 0) return 0;
    Vec2 view = r.viewSizeWorld();
    Vec2 cam = r.camera().position;
    // The view in grid cells, with a cell of margin for pixel snapping and layer offsets.
    CellPos lo = m.cellAt({cam.x - view.x / 2, cam.y - view.y / 2});
    CellPos hi = m.cellAt({cam.x + view.x / 2, cam.y + view.y / 2});
    int drawn = 0;
    TextureRegion region{_texture, {}};
    const int w = layer.grid.width(), h = layer.grid.height();
    Vec2 offset{layer.offset.x / m.tileWidth, -layer.offset.y / m.tileHeight};
    int ox = static_cast<int>(std::ceil(std::fabs(offset.x))), oy = static_cast<int>(std::ceil(std::fabs(offset.y)));
    int x0 = std::max(0, lo.x - 1 - ox), x1 = std::min(w - 1, hi.x + 1 + ox);
    int y0 = std::max(0, lo.y - 1 - oy), y1 = std::min(h - 1, hi.y + 1 + oy);
    Color tint = Color::white().withAlpha(layer.opacity);
    for (int y = y0; y <= y1; ++y) {
        const int32_t* row = layer.pieces.data() + static_cast<size_t>(y) * w;
        for (int x = x0; x <= x1; ++x) {
            int32_t p = row[x];
            if (p < 0) continue;
            region.src = _atlas.pieces[p].frameAt(time);
            uint8_t flip = layer.grid.flip(x, y);
            Vec2 pos = m.cellCorner(x, y) + offset;
            if (flip == 0) {
                r.drawWorld(region, pos, {0, 0}, tint);
            } else {
                r.drawWorld(region, pos, {0, 0}, tint, (flip & TileGrid::FlipX) != 0, {1, (flip & TileGrid::FlipY) ? -1.0f : 1.0f});
            }
            ++drawn;
        }
    }
    return drawn;
}

TileMapRenderer::TileMapRenderer(std::shared_ptr<const TileMapGraphics> graphics, bool above)
    : _graphics(std::move(graphics)), _above(above) {
    sortingLayer = above ? SortingLayer::Above : SortingLayer::Floor;
}

TileMapRenderer::TileMapRenderer(std::shared_ptr<const TileMapGraphics> graphics, size_t layer)
    : _graphics(std::move(graphics)), _layer(static_cast<long>(layer)) {
    const auto& layers = _graphics->map().layers;
    _above = layer < layers.size() && layers[layer].above;
    sortingLayer = _above ? SortingLayer::Above : SortingLayer::Floor;
    // Within its sorting layer a layer of its own comes after the side's other layers, in file order.
    sortingOrder = static_cast<int>(layer) + 1;
}

void TileMapRenderer::renderWorld(Renderer& r) {
    if (!_graphics) return;
    double t = clock ? clock() : Time::gameTime();
    _drawn = _layer >= 0 ? _graphics->drawLayer(r, static_cast<size_t>(_layer), t) : _graphics->draw(r, _above, t);
}

void addTileMapRenderers(GameObject& owner, const std::shared_ptr<const TileMapGraphics>& graphics) {
    owner.addComponent<TileMapRenderer>(graphics, false);
    owner.addComponent<TileMapRenderer>(graphics, true);
    const auto& layers = graphics->map().layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (auto name = layers[i].properties.string("object")) owner.addChild(*name).addComponent<TileMapRenderer>(graphics, i);
}

}  // namespace ke
