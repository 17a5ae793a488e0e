#include "game/tiles/Autotiles.hpp"

#include <charconv>
#include <ctime>

using ke::CellPos;
using ke::Piece;
using ke::TileGrid;

namespace {
// Neighbour offsets in bit order: 1 up-right, 2 up, 4 up-left, 8 right, 16 left, 32 down-right,
// 64 down, 128 down-left.
constexpr CellPos NEIGHBOURS[8] = {{1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {1, -1, 0}, {0, -1, 0}, {-1, -1, 0}};
}  // namespace

Auto_Tile_Base::Auto_Tile_Base(const ke::TileSheet& sheet, int id) : ke::Tile(sheet, id), id_tile_type(NewTileTypeId()), preview(id) {}

int64_t Auto_Tile_Base::NewTileTypeId() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Seconds from 0001-01-01 to 1970-01-01, then the local offset.
    constexpr int64_t EPOCH = 62135596800LL;
    static int64_t last = 0;
    int64_t ticks = (static_cast<int64_t>(now) + EPOCH + local.tm_gmtoff) * 10'000'000LL;
    // Two sets made within the same second still get their own ids.
    if (ticks <= last) ticks = last + 1;
    last = ticks;
    return ticks;
}

const Auto_Tile_Base* Auto_Tile_Base::autotileAt(const TileGrid& map, CellPos pos) {
    return dynamic_cast<const Auto_Tile_Base*>(map.tileAt(pos));
}

uint8_t Auto_Tile_Base::Compute_Neighbours(CellPos pos, const TileGrid& map) const {
    uint8_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const Auto_Tile_Base* t = autotileAt(map, pos + NEIGHBOURS[i]);
        if (t && (dynamic_cast<const A1_WaterFall_Tile*>(t) || t->id_tile_type == id_tile_type)) mask |= 1u << i;
    }
    return mask;
}

Piece Auto_Tile_Base::paint(CellPos pos, const TileGrid& map) const {
    Piece p;
    p.sheet = &sheet();
    p.frames.push_back(ke::autotilePiece(sheet(), id(), pieceStyle(), Compute_Neighbours(pos, map)));
    return p;
}

Piece A1_Water_Tile::paint(CellPos pos, const TileGrid& map) const {
    uint8_t mask = Compute_Neighbours(pos, map);
    Piece p;
    p.sheet = &sheet();
    p.speed = animation_Speed;
    p.startTime = animation_Start_time;
    for (const std::vector<int>* f : frames())
        if (!f->empty()) p.frames.push_back(ke::autotilePiece(sheet(), f->front(), pieceStyle(), mask, frameTime));
    if (p.frames.empty()) p.frames.push_back(ke::autotilePiece(sheet(), id(), pieceStyle(), mask));
    if (p.frames.size() == 1) p.frames[0].duration = 0;
    return p;
}

uint8_t A1_WaterFall_Tile::Compute_Neighbours(CellPos pos, const TileGrid& map) const {
    uint8_t mask = 0;
    const Auto_Tile_Base* r = autotileAt(map, pos + CellPos{1, 0, 0});
    const Auto_Tile_Base* l = autotileAt(map, pos + CellPos{-1, 0, 0});
    if (r && r->id_tile_type == id_tile_type) mask |= 8;
    if (l && l->id_tile_type == id_tile_type) mask |= 16;
    return mask;
}

Piece A2_Tile::paint(CellPos pos, const TileGrid& map) const {
    uint8_t mask = Compute_Neighbours(pos, map);
    Piece p;
    p.sheet = &sheet();
    if (mask == 255 && !tile_Variants.empty()) {
        // A steady scatter of the variants over the filled inside.
        uint32_t h = static_cast<uint32_t>(pos.x) * 73856093u ^ static_cast<uint32_t>(pos.y) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        size_t pick = h % (tile_Variants.size() + 3);
        if (pick < tile_Variants.size()) {
            p.frames.push_back(wholeTile(tile_Variants[pick]));
            return p;
        }
    }
    p.frames.push_back(ke::autotilePiece(sheet(), id(), pieceStyle(), mask));
    return p;
}

uint8_t A4_Top_Tile::Compute_Neighbours(CellPos pos, const TileGrid& map) const {
    uint8_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const Auto_Tile_Base* t = autotileAt(map, pos + NEIGHBOURS[i]);
        if (t && t->id_tile_type == id_tile_type) mask |= 1u << i;
    }
    return mask;
}

uint8_t A3_Tile::Compute_Neighbours(CellPos pos, const TileGrid& map) const {
    auto S = [&](CellPos c) {
        auto* t = dynamic_cast<const A3_Tile*>(map.tileAt(c));
        return t != nullptr && t->id_tile_type == id_tile_type;
    };
    // The top of the unbroken column of same tiles that starts here and goes up.
    CellPos top = pos;
    while (S(top + CellPos{0, 1, 0})) top = top + CellPos{0, 1, 0};
    int e = !S(top + CellPos{1, 0, 0}) ? 1 : S(top + CellPos{1, 1, 0}) ? -1 : 0;
    int f = !S(top + CellPos{-1, 0, 0}) ? 1 : S(top + CellPos{-1, 1, 0}) ? -1 : 0;

    bool UR = S(pos + CellPos{1, 1, 0}), U = S(pos + CellPos{0, 1, 0}), UL = S(pos + CellPos{-1, 1, 0});
    bool R = S(pos + CellPos{1, 0, 0}), L = S(pos + CellPos{-1, 0, 0});
    bool DR = S(pos + CellPos{1, -1, 0}), D = S(pos + CellPos{0, -1, 0}), DL = S(pos + CellPos{-1, -1, 0});

    int A = (UR && e == -1) ? 0 : e;
    int W = (UL && f == -1) ? 0 : f;
    uint8_t mask = U ? 2 : 0;
    if (D) {
        mask |= 64;
    } else if (!U) {
        A = -1;
        W = -1;
    }
    if ((A == -1 && R) || (A == 0 && R && (DR || U || !UR))) mask |= 8;
    if ((W == -1 && L) || (W == 0 && L && (DL || U || !UL))) mask |= 16;
    return mask;
}

namespace {

std::vector<int> blockTiles(const ke::TileSheet& sheet, int kind) {
    int c = sheet.columns;
    return {kind, kind + 1, kind + c, kind + c + 1, kind + 2 * c, kind + 2 * c + 1};
}

bool blockFits(const ke::TileSheet& sheet, int kind) {
    int col = kind % sheet.columns, row = kind / sheet.columns;
    int rows = (sheet.tileCount + sheet.columns - 1) / sheet.columns;
    return col + 2 <= sheet.columns && row + 3 <= rows;
}

bool parseInt64(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::unique_ptr<ke::Tile> MakeMapTile(const ke::TileSheet& sheet, int id, const ke::TileDef* def, std::string& error) {
    std::string kind = def ? def->properties.string("autotile").value_or("") : "";
    bool solid = def && def->properties.boolean("solid").value_or(false);
    if (kind.empty()) {
        auto t = std::make_unique<ke::Tile>(sheet, id);
        if (solid) t->colliderType = ke::Tile::ColliderType::Grid;
        return t;
    }

    std::unique_ptr<Auto_Tile_Base> tile;
    if (kind == "A1_Water_Tile") tile = std::make_unique<A1_Water_Tile>(sheet, id);
    else if (kind == "A1_WaterFall_Tile") tile = std::make_unique<A1_WaterFall_Tile>(sheet, id);
    else if (kind == "RPGM_XP_Water_Tile") tile = std::make_unique<RPGM_XP_Water_Tile>(sheet, id);
    else if (kind == "A2_Tile") tile = std::make_unique<A2_Tile>(sheet, id);
    else if (kind == "A3_Tile") tile = std::make_unique<A3_Tile>(sheet, id);
    else if (kind == "A4_Top_Tile") tile = std::make_unique<A4_Top_Tile>(sheet, id);
    else if (kind == "A5_Tile") tile = std::make_unique<A5_Tile>(sheet, id);
    else {
        error = "unknown autotile kind \"" + kind + "\"";
        return nullptr;
    }

    const ke::Properties& props = def->properties;
    int64_t set = 0;
    if (auto s = props.string("setId")) {
        if (!parseInt64(*s, set)) {
            error = "setId \"" + *s + "\" is not a whole number";
            return nullptr;
        }
    } else if (auto i = props.integer("setId")) {
        set = *i;
    } else {
        error = "missing property setId";
        return nullptr;
    }
    tile->id_tile_type = set;
    if (solid) tile->colliderType = ke::Tile::ColliderType::Grid;

    bool needsBlock = kind != "A5_Tile";
    if (auto* water = dynamic_cast<A1_Water_Tile*>(tile.get())) {
        int64_t frames = props.integer("frames").value_or(kind == "RPGM_XP_Water_Tile" ? 4 : 3);
        if (frames < 1 || frames > (kind == "RPGM_XP_Water_Tile" ? 4 : 3)) {
            error = "frames must be 1 to " + std::string(kind == "RPGM_XP_Water_Tile" ? "4" : "3");
            return nullptr;
        }
        std::vector<int>* lists[4] = {&water->frame1, &water->frame2, &water->frame3, nullptr};
        if (auto* xp = dynamic_cast<RPGM_XP_Water_Tile*>(water)) lists[3] = &xp->frame4;
        for (int k = 0; k < frames; ++k) {
            int kindTile = id + 2 * k;
            if (!blockFits(sheet, kindTile) || (id % sheet.columns) + 2 * (k + 1) > sheet.columns) {
                error = "the block of frame " + std::to_string(k + 1) + " runs outside the tileset";
                return nullptr;
            }
            *lists[k] = blockTiles(sheet, kindTile);
        }
        water->frameTime = static_cast<float>(props.number("frameTime").value_or(0.25));
        water->animation_Speed = static_cast<float>(props.number("speed").value_or(1.0));
        water->animation_Start_time = static_cast<float>(props.number("startTime").value_or(1.0));
        if (water->frameTime <= 0 || water->animation_Speed <= 0) {
            error = "frameTime and speed must be above 0";
            return nullptr;
        }
        needsBlock = false;
    }
    if (needsBlock && !blockFits(sheet, id)) {
        error = "the autotile block (2 x 3 tiles from the kind tile) runs outside the tileset";
        return nullptr;
    }
    if (auto* a2 = dynamic_cast<A2_Tile*>(tile.get())) {
        if (auto v = props.string("variants")) {
            std::string item;
            for (size_t i = 0; i <= v->size(); ++i) {
                if (i == v->size() || (*v)[i] == ',') {
                    int64_t n = 0;
                    while (!item.empty() && item.front() == ' ') item.erase(item.begin());
                    while (!item.empty() && item.back() == ' ') item.pop_back();
                    if (!item.empty()) {
                        if (!parseInt64(item, n) || n < 0 || n >= sheet.tileCount) {
                            error = "variant \"" + item + "\" is not a tile of the tileset";
                            return nullptr;
                        }
                        a2->tile_Variants.push_back(static_cast<int>(n));
                    }
                    item.clear();
                } else {
                    item += (*v)[i];
                }
            }
        }
    }
    return tile;
}
