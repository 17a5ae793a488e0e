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
    // Runs of layers drawn as one: each side in file order, breaking at a layer that must be drawn
    // cell by cell; and one run per layer with an object of its own.
    const auto& layers = g->_map->layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TileLayer& layer = layers[i];
        if (layer.properties.has("object")) {
            Run own{i, i, g->bakeable(layer)};
            g->_ownLayers.push_back(own);
            continue;
        }
        auto& side = g->_sides[layer.above ? 1 : 0];
        bool bake = g->bakeable(layer);
        if (bake && !side.empty() && side.back().baked) side.back().last = i;
        else side.push_back(Run{i, i, bake});
    }
    for (auto* runs : {&g->_sides[0], &g->_sides[1], &g->_ownLayers})
        for (Run& run : *runs)
            if (run.baked) g->bake(renderer, run);
    return g;
}

bool TileMapGraphics::bakeable(const TileLayer& layer) const {
    if (!layer.visible || layer.opacity <= 0) return true;  // nothing to draw: an empty picture
    if (layer.offset.x != 0 || layer.offset.y != 0) return false;
    for (int32_t p : layer.pieces) {
        if (p < 0) continue;
        const PieceSlots& slots = _atlas.pieces[static_cast<size_t>(p)];
        if (slots.frames.size() != 1) return false;
        const IRect& f = slots.frames.front();
        if (f.w != Renderer::PIXELS_PER_UNIT || f.h != Renderer::PIXELS_PER_UNIT) return false;
    }
    return true;
}

namespace {
// `src` (RGBA bytes, alpha scaled by `opacity` 0..255) over `dst` (RGBA bytes, straight alpha).
uint32_t over(uint32_t dst, uint32_t src, uint32_t opacity) {
    uint32_t sa = ((src >> 24) * opacity + 127) / 255;
    if (sa == 0) return dst;
    uint32_t da = dst >> 24;
    if (sa == 255 || da == 0) return (src & 0x00FFFFFFu) | (sa << 24);
    uint32_t db = da * (255 - sa);  // the destination's share, times 255
    uint32_t oa = sa * 255 + db;    // the result's alpha, times 255
    uint32_t out = ((oa + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        out |= ((s * sa * 255 + d * db + oa / 2) / oa) << shift;
    }
    return out;
}
}  // namespace

void TileMapGraphics::bake(Renderer& r, Run& run) const {
    const TileMap& m = *_map;
    const int cell = Renderer::PIXELS_PER_UNIT;
    run.chunksX = (m.width + CHUNK_CELLS - 1) / CHUNK_CELLS;
    run.chunksY = (m.height + CHUNK_CELLS - 1) / CHUNK_CELLS;
    run.chunks.assign(static_cast<size_t>(run.chunksX) * run.chunksY, nullptr);
    const auto& atlas = _atlas.image;
    for (int cy = 0; cy < run.chunksY; ++cy)
        for (int cx = 0; cx < run.chunksX; ++cx) {
            // Cells of this chunk: columns from the left, rows from the top of the map.
            int cols = std::min(CHUNK_CELLS, m.width - cx * CHUNK_CELLS), rows = std::min(CHUNK_CELLS, m.height - cy * CHUNK_CELLS);
            int w = cols * cell, h = rows * cell;
            std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
            bool any = false;
            for (size_t li = run.first; li <= run.last; ++li) {
                const TileLayer& layer = m.layers[li];
                if (!inRun(run, li) || !layer.visible || layer.opacity <= 0) continue;
                uint32_t opacity = static_cast<uint32_t>(std::lround(std::clamp(layer.opacity, 0.0f, 1.0f) * 255));
                for (int row = 0; row < rows; ++row)
                    for (int col = 0; col < cols; ++col) {
                        int x = cx * CHUNK_CELLS + col, y = m.height - 1 - (cy * CHUNK_CELLS + row);  // grid rows count up
                        int32_t p = layer.pieceAt(x, y);
                        if (p < 0) continue;
                        any = true;
                        const IRect& f = _atlas.pieces[static_cast<size_t>(p)].frames.front();
                        uint8_t flip = layer.grid.flip(x, y);
                        for (int j = 0; j < cell; ++j) {
                            int sy = f.y + ((flip & TileGrid::FlipY) ? cell - 1 - j : j);
                            const uint32_t* srcRow = atlas.rgba.data() + static_cast<size_t>(sy) * atlas.width;
                            uint32_t* dstRow = px.data() + static_cast<size_t>(row * cell + j) * w + col * cell;
                            for (int i = 0; i < cell; ++i) {
                                int sx = f.x + ((flip & TileGrid::FlipX) ? cell - 1 - i : i);
                                dstRow[i] = over(dstRow[i], srcRow[sx], opacity);
                            }
                        }
                    }
            }
            if (any) run.chunks[static_cast<size_t>(cy) * run.chunksX + cx] = r.createTexture(w, h, px);
        }
}

bool TileMapGraphics::inRun(const Run& run, size_t layer) const {
    // A side's run may span layers of the other side or with objects of their own: not its own.
    if (layer == run.first) return true;
    const TileLayer& l = _map->layers[layer];
    return l.above == _map->layers[run.first].above && !l.properties.has("object");
}

int TileMapGraphics::draw(Renderer& r, bool above, double time) const {
    int drawn = 0;
    for (const Run& run : _sides[above ? 1 : 0]) drawn += drawRun(r, run, time);
    return drawn;
}

int TileMapGraphics::drawLayer(Renderer& r, size_t index, double time) const {
    for (const Run& run : _ownLayers)
        if (run.first == index) return drawRun(r, run, time);
    return drawCells(r, index, time);
}

int TileMapGraphics::drawRun(Renderer& r, const Run& run, double time) const {
    if (!run.baked || _cellByCell) {
        int drawn = 0;
        for (size_t i = run.first; i <= run.last; ++i)
            if (inRun(run, i)) drawn += drawCells(r, i, time);
        return drawn;
    }
    const TileMap& m = *_map;
    Vec2 view = r.viewSizeWorld();
    Vec2 cam = r.camera().position;
    // Chunk (cx, cy) covers world x from -originX + cx * 4 and world y down from originY - cy * 4.
    const float size = CHUNK_CELLS;
    int cx0 = std::max(0, static_cast<int>(std::floor((cam.x - view.x / 2 + m.originX) / size)) - 1);
    int cx1 = std::min(run.chunksX - 1, static_cast<int>(std::floor((cam.x + view.x / 2 + m.originX) / size)) + 1);
    int cy0 = std::max(0, static_cast<int>(std::floor((m.originY - (cam.y + view.y / 2)) / size)) - 1);
    int cy1 = std::min(run.chunksY - 1, static_cast<int>(std::floor((m.originY - (cam.y - view.y / 2)) / size)) + 1);
    int drawn = 0;
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            const TexturePtr& t = run.chunks[static_cast<size_t>(cy) * run.chunksX + cx];
            if (!t) continue;
            float top = static_cast<float>(m.originY - cy * CHUNK_CELLS);
            float h = static_cast<float>(t->height()) / Renderer::PIXELS_PER_UNIT;
            r.drawWorld(TextureRegion{t, {0, 0, t->width(), t->height()}}, {static_cast<float>(cx * CHUNK_CELLS - m.originX), top - h},
                        {0, 0});
            ++drawn;
        }
    return drawn;
}

int TileMapGraphics::drawCells(Renderer& r, size_t index, double time) const {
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
