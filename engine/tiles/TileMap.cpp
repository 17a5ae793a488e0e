#include "engine/tiles/TileMap.hpp"

#include <algorithm>
#include <cmath>

namespace ke {

const PropertyValue* Properties::find(std::string_view name) const {
    auto it = _values.find(name);
    return it == _values.end() ? nullptr : &it->second;
}
std::optional<std::string> Properties::string(std::string_view name) const {
    auto* v = find(name);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
    return std::nullopt;
}
std::optional<int64_t> Properties::integer(std::string_view name) const {
    auto* v = find(name);
    if (v && std::holds_alternative<int64_t>(*v)) return std::get<int64_t>(*v);
    return std::nullopt;
}
std::optional<double> Properties::number(std::string_view name) const {
    auto* v = find(name);
    if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
    if (v && std::holds_alternative<int64_t>(*v)) return static_cast<double>(std::get<int64_t>(*v));
    return std::nullopt;
}
std::optional<bool> Properties::boolean(std::string_view name) const {
    auto* v = find(name);
    if (v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
    return std::nullopt;
}

PieceFrame Tile::wholeTile(int id, float duration) const {
    IRect t = _sheet->tileRect(id);
    int hw = t.w / 2, hh = t.h / 2;
    PieceFrame f;
    f.duration = duration;
    f.quarters = {IRect{t.x, t.y, hw, hh}, IRect{t.x + hw, t.y, t.w - hw, hh}, IRect{t.x, t.y + hh, hw, t.h - hh},
                  IRect{t.x + hw, t.y + hh, t.w - hw, t.h - hh}};
    return f;
}

Piece Tile::paint(CellPos, const TileGrid&) const {
    Piece p;
    p.sheet = _sheet;
    const TileDef* d = def();
    if (d && !d->animation.empty()) {
        for (const TileAnimFrame& a : d->animation) p.frames.push_back(wholeTile(a.tileId, a.durationMs / 1000.0f));
    } else {
        p.frames.push_back(wholeTile(_id));
    }
    return p;
}

CellPos TileMap::cellAt(Vec2 world) const {
    // Far outside any map (or not a number) is a cell far outside too, never an overflow.
    auto whole = [](float v) {
        constexpr float LIMIT = 1e8f;
        return v == v ? static_cast<int>(std::floor(std::clamp(v, -LIMIT, LIMIT))) : 0;
    };
    return {whole(world.x) + originX, whole(world.y) - originY + height, 0};
}

const TileLayer* TileMap::layer(std::string_view n) const {
    for (auto& l : layers)
        if (l.name == n) return &l;
    return nullptr;
}

const ObjectLayer* TileMap::objectLayer(std::string_view n) const {
    for (auto& l : objectLayers)
        if (l.name == n) return &l;
    return nullptr;
}

std::vector<const MapObject*> TileMap::objects() const {
    std::vector<const MapObject*> out;
    for (auto& l : objectLayers)
        for (auto& o : l.objects) out.push_back(&o);
    return out;
}

bool TileMap::solidAt(int x, int y) const {
    if (collision && collision->tileAt({x, y, 0})) return true;
    for (auto& l : layers) {
        // A layer drawn on an object of its own (a bridge, water that drains) is a look the room
        // moves or hides while it runs; what blocks with it is a collider of the room's.
        if (l.properties.has("object")) continue;
        const Tile* t = l.grid.tileAt({x, y, 0});
        if (!t) continue;
        const TileDef* d = t->def();
        if (d && d->properties.boolean("solid").value_or(false)) return true;
    }
    return false;
}

std::vector<Rect> TileMap::solidRects() const {
    // Runs of solid cells per row, then runs of identical rows stacked into one rectangle.
    struct Run {
        int x0, x1, y0, y1;
    };
    std::vector<Run> open, done;
    for (int y = 0; y < height; ++y) {
        std::vector<Run> row;
        for (int x = 0; x < width;) {
            if (!solidAt(x, y)) {
                ++x;
                continue;
            }
            int s = x;
            while (x < width && solidAt(x, y)) ++x;
            row.push_back({s, x, y, y + 1});
        }
        std::vector<Run> next;
        for (Run& r : row) {
            bool merged = false;
            for (Run& o : open)
                if (o.x0 == r.x0 && o.x1 == r.x1 && o.y1 == y) {
                    o.y1 = y + 1;
                    next.push_back(o);
                    o.x0 = o.x1 = -1;  // taken
                    merged = true;
                    break;
                }
            if (!merged) next.push_back(r);
        }
        for (Run& o : open)
            if (o.x0 >= 0) done.push_back(o);
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    std::vector<Rect> out;
    for (const Run& r : done) {
        Vec2 c = cellCorner(r.x0, r.y0);
        out.push_back({c.x, c.y, static_cast<float>(r.x1 - r.x0), static_cast<float>(r.y1 - r.y0)});
    }
    return out;
}

void paintTileMap(TileMap& map) {
    map.pieces.clear();
    for (size_t li = 0; li < map.layers.size(); ++li) {
        TileLayer& layer = map.layers[li];
        const TileGrid& g = layer.grid;
        layer.pieces.assign(static_cast<size_t>(g.width()) * g.height(), -1);
        for (int y = 0; y < g.height(); ++y)
            for (int x = 0; x < g.width(); ++x) {
                CellPos pos{x, y, static_cast<int>(li)};
                const Tile* t = g.tileAt(pos);
                if (!t) continue;
                Piece p = t->paint(pos, g);
                if (p.empty()) continue;
                int32_t index = -1;
                for (size_t i = 0; i < map.pieces.size(); ++i)
                    if (map.pieces[i] == p) {
                        index = static_cast<int32_t>(i);
                        break;
                    }
                if (index < 0) {
                    index = static_cast<int32_t>(map.pieces.size());
                    map.pieces.push_back(std::move(p));
                }
                layer.pieces[static_cast<size_t>(y) * g.width() + x] = index;
            }
    }
}

}  // namespace ke
