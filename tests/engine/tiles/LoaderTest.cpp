// The map loader on small maps made in the test: layer data forms, groups, flips, object shapes
// and their conversion to world units, animated plain tiles, merged solid cells.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/tiles/TileAtlas.hpp"
#include "engine/tiles/TileMapLoader.hpp"

using nlohmann::json;

namespace {

// A 4 x 3 map with an embedded tileset of 16 x 7 tiles; tile 5 is animated over tiles 5 and 6,
// tile 7 is solid. The origin is the corner 1 column in, 3 rows down (the bottom-left corner + 1).
json smallMap() {
    json tileset = {{"firstgid", 1}, {"name", "t"}, {"tilewidth", 16}, {"tileheight", 16}, {"tilecount", 112}, {"columns", 16},
                    {"image", std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/tilesets/terrain.png"}, {"imagewidth", 256}, {"imageheight", 112},
                    {"tiles", json::array({{{"id", 5}, {"animation", json::array({{{"tileid", 5}, {"duration", 200}}, {{"tileid", 6}, {"duration", 300}}})}},
                                           {{"id", 7}, {"properties", json::array({{{"name", "solid"}, {"type", "bool"}, {"value", true}}})}}})}};
    json layer = {{"type", "tilelayer"}, {"name", "Floor"}, {"width", 4}, {"height", 3},
                  {"data", {1, 2, 3, 4,  //
                            0, 6, 0, 8,  //
                            8, 8, 0, 8}}};
    return {{"type", "map"}, {"orientation", "orthogonal"}, {"infinite", false}, {"width", 4}, {"height", 3}, {"tilewidth", 16},
            {"tileheight", 16}, {"properties", json::array({{{"name", "originX"}, {"type", "int"}, {"value", 1}}, {{"name", "originY"}, {"type", "int"}, {"value", 3}}})},
            {"tilesets", json::array({tileset})}, {"layers", json::array({layer})}};
}

ke::TileMapLoadResult load(const json& m) { return ke::loadTileMapFromText(m.dump(), "/maps/Small.tmj"); }

}  // namespace

TEST(MapLoader, GridIsYUpAndWorldUnitsComeFromTheOrigin) {
    auto r = load(smallMap());
    ASSERT_TRUE(r) << r.error;
    const ke::TileMap& m = *r.map;
    EXPECT_EQ(m.name, "Small");
    const ke::TileGrid& g = m.layers[0].grid;
    // Tiled's top row is the grid's top row (y = 2); the top-left cell holds gid 1 (tile 0).
    ASSERT_NE(g.tileAt({0, 2, 0}), nullptr);
    EXPECT_EQ(g.tileAt({0, 2, 0})->id(), 0);
    EXPECT_EQ(g.tileAt({3, 2, 0})->id(), 3);
    EXPECT_EQ(g.tileAt({0, 1, 0}), nullptr);
    EXPECT_EQ(g.tileAt({1, 1, 0})->id(), 5);
    EXPECT_EQ(g.tileAt({4, 2, 0}), nullptr);  // outside
    // Cell (0, 0) is the bottom-left; the origin corner (1, 3) is its bottom-right corner.
    EXPECT_EQ(m.cellCorner(0, 0), (ke::Vec2{-1, 0}));
    EXPECT_EQ(m.cellCorner(1, 2), (ke::Vec2{0, 2}));
    EXPECT_EQ(m.tiledToWorld(16, 48), (ke::Vec2{0, 0}));
    EXPECT_EQ(m.tiledToWorld(40, 8), (ke::Vec2{1.5f, 2.5f}));
    EXPECT_EQ(m.cellAt({-0.5f, 0.5f}), (ke::CellPos{0, 0, 0}));
    EXPECT_EQ(m.cellAt({2.99f, 2.99f}), (ke::CellPos{3, 2, 0}));
    EXPECT_EQ(m.worldBounds().x, -1);
    EXPECT_EQ(m.worldBounds().y, 0);
}

TEST(MapLoader, AnimatedPlainTilesAndSharedPieces) {
    auto r = load(smallMap());
    ASSERT_TRUE(r) << r.error;
    const ke::TileMap& m = *r.map;
    const ke::Piece& anim = m.pieces[m.layers[0].pieceAt(1, 1)];
    ASSERT_EQ(anim.frames.size(), 2u);
    EXPECT_FLOAT_EQ(anim.frames[0].duration, 0.2f);
    EXPECT_FLOAT_EQ(anim.frames[1].duration, 0.3f);
    EXPECT_EQ(anim.frames[1].quarters[0], (ke::IRect{96, 0, 8, 8}));
    EXPECT_EQ(anim.frames[1].quarters[3], (ke::IRect{104, 8, 8, 8}));
    // The four cells of tile 7 share one piece; five distinct tiles make five pieces.
    EXPECT_EQ(m.layers[0].pieceAt(3, 1), m.layers[0].pieceAt(0, 0));
    EXPECT_EQ(m.pieces.size(), 6u);
}

TEST(MapLoader, SolidCellsMergeIntoRectangles) {
    auto r = load(smallMap());
    ASSERT_TRUE(r) << r.error;
    // Solid: (0,0) (1,0) (3,0) (3,1): a bar of two, and a column of two.
    auto rects = r.map->solidRects();
    ASSERT_EQ(rects.size(), 2u);
    float area = 0;
    for (auto& q : rects) area += q.w * q.h;
    EXPECT_EQ(area, 4);
    bool bar = false, column = false;
    for (auto& q : rects) {
        bar |= q.x == -1 && q.y == 0 && q.w == 2 && q.h == 1;
        column |= q.x == 2 && q.y == 0 && q.w == 1 && q.h == 2;
    }
    EXPECT_TRUE(bar);
    EXPECT_TRUE(column);
}

TEST(MapLoader, SolidTilesOfALayerDrawnOnItsOwnObjectDoNotBlock) {
    json m = smallMap();
    // The same solid tile, in a layer a room shows and hides by name (water that can drain).
    json water = {{"type", "tilelayer"}, {"name", "_water"}, {"width", 4}, {"height", 3},
                  {"properties", json::array({{{"name", "object"}, {"type", "string"}, {"value", "_water"}}})},
                  {"data", {0, 0, 8, 0,  //
                            8, 0, 0, 0,  //
                            0, 0, 0, 0}}};
    m["layers"].push_back(water);
    auto r = load(m);
    ASSERT_TRUE(r) << r.error;
    EXPECT_FALSE(r.map->solidAt(2, 2));
    EXPECT_FALSE(r.map->solidAt(0, 1));
    EXPECT_TRUE(r.map->solidAt(3, 0));  // the base layer's solid cells still block
    EXPECT_EQ(r.map->solidRects().size(), 2u);
}

TEST(MapLoader, DataFormsGroupsFlipsAndShapes) {
    json m = smallMap();
    // The same cells as base64 (little-endian 32-bit), with the first cell flipped both ways.
    std::string raw;
    std::vector<uint32_t> cells = {1u | 0x80000000u | 0x40000000u, 2, 3, 4, 0, 6, 0, 8, 8, 8, 0, 8};
    for (uint32_t c : cells)
        for (int b = 0; b < 4; ++b) raw += static_cast<char>((c >> (8 * b)) & 0xFF);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string b64;
    for (size_t i = 0; i < raw.size(); i += 3) {
        uint32_t n = (static_cast<uint8_t>(raw[i]) << 16) | (i + 1 < raw.size() ? static_cast<uint8_t>(raw[i + 1]) << 8 : 0) |
                     (i + 2 < raw.size() ? static_cast<uint8_t>(raw[i + 2]) : 0);
        b64 += abc[(n >> 18) & 63];
        b64 += abc[(n >> 12) & 63];
        b64 += i + 1 < raw.size() ? abc[(n >> 6) & 63] : '=';
        b64 += i + 2 < raw.size() ? abc[n & 63] : '=';
    }
    json layer = m["layers"][0];
    layer["data"] = b64;
    layer["encoding"] = "base64";
    json objects = {{"type", "objectgroup"}, {"name", "Things"},
                    {"objects", json::array({{{"id", 1}, {"name", "box"}, {"type", "Prop"}, {"x", 16}, {"y", 16}, {"width", 32}, {"height", 16}},
                                             {{"id", 2}, {"name", "spot"}, {"class", "CameraPoint"}, {"x", 24}, {"y", 40}, {"point", true}},
                                             {{"id", 3}, {"name", "tri"}, {"type", "Collider"}, {"x", 16}, {"y", 48},
                                              {"polygon", json::array({{{"x", 0}, {"y", 0}}, {{"x", 32}, {"y", 0}}, {{"x", 0}, {"y", -16}}})}},
                                             {{"id", 4}, {"name", "statue"}, {"type", "Prop"}, {"gid", 8}, {"x", 32}, {"y", 32}, {"width", 16}, {"height", 16}}})}};
    m["layers"] = json::array({{{"type", "group"}, {"name", "All"}, {"layers", json::array({layer, objects})}}});
    auto r = load(m);
    ASSERT_TRUE(r) << r.error;
    const ke::TileMap& map = *r.map;
    ASSERT_EQ(map.layers.size(), 1u);
    ASSERT_NE(map.layers[0].grid.tileAt({1, 1, 0}), nullptr);
    EXPECT_EQ(map.layers[0].grid.tileAt({1, 1, 0})->id(), 5);  // the same cells as the CSV map
    EXPECT_EQ(map.layers[0].grid.tileAt({2, 1, 0}), nullptr);
    EXPECT_EQ(map.layers[0].grid.flip(0, 2), ke::TileGrid::FlipX | ke::TileGrid::FlipY);
    EXPECT_EQ(map.layers[0].grid.flip(1, 2), 0);
    ASSERT_EQ(map.objectLayers.size(), 1u);
    auto objs = map.objects();
    ASSERT_EQ(objs.size(), 4u);
    // A rectangle: Tiled's top-left (16, 16) -> world (0, 2); its area's bottom-left is (0, 1).
    EXPECT_EQ(objs[0]->position, (ke::Vec2{0, 2}));
    EXPECT_EQ(objs[0]->area.x, 0);
    EXPECT_EQ(objs[0]->area.y, 1);
    EXPECT_EQ(objs[0]->area.w, 2);
    EXPECT_EQ(objs[0]->foot(), (ke::Vec2{1, 1}));
    EXPECT_EQ(objs[1]->type, "CameraPoint");  // Tiled 1.9's "class"
    EXPECT_EQ(objs[1]->foot(), (ke::Vec2{0.5f, 0.5f}));
    ASSERT_EQ(objs[2]->points.size(), 3u);
    EXPECT_EQ(objs[2]->points[1], (ke::Vec2{2, 0}));
    EXPECT_EQ(objs[2]->points[2], (ke::Vec2{0, 1}));
    // A tile object stands on its bottom-left corner: Tiled (32, 32) is world (1, 1).
    EXPECT_EQ(objs[3]->area.x, 1);
    EXPECT_EQ(objs[3]->area.y, 1);
    EXPECT_EQ(objs[3]->position, (ke::Vec2{1, 2}));
}

TEST(MapLoader, RefusesWhatItCannotShow) {
    struct Case {
        const char* what;
        std::function<void(json&)> breakIt;
        std::string error;
    } cases[] = {
        {"rotated tile", [](json& m) { m["layers"][0]["data"][5] = 6u | 0x20000000u; },
         "layer \"Floor\" cell (1, 1): rotated tiles are not supported"},
        {"compressed data", [](json& m) { m["layers"][0]["data"] = "eJw="; m["layers"][0]["encoding"] = "base64"; m["layers"][0]["compression"] = "zlib"; },
         "layer \"Floor\": compressed layer data is not supported (save as CSV)"},
        {"tile size", [](json& m) { m["tilesets"][0]["tilewidth"] = 32; }, "tiles are 32x16, the map's are 16x16"},
        {"animation frame outside", [](json& m) { m["tilesets"][0]["tiles"][0]["animation"][1]["tileid"] = 500; },
         "tileset \"t\": tile 5: animation frame 500 is not a tile of the tileset"},
        {"two collision layers",
         [](json& m) {
             json c = m["layers"][0];
             c["name"] = "Collision";
             m["layers"].push_back(c);
             m["layers"].push_back(c);
         },
         "layer \"Collision\": a second collision layer"},
        {"rotated object", [](json& m) {
             m["layers"].push_back({{"type", "objectgroup"}, {"name", "O"}, {"objects", json::array({{{"id", 9}, {"name", "x"}, {"x", 0}, {"y", 0}, {"rotation", 45}}})}});
         }, "object \"x\" (id 9, layer \"O\"): rotated objects are not supported"},
        {"not JSON", [](json& m) { m = "{"; }, ""},
    };
    for (const Case& c : cases) {
        json m = smallMap();
        c.breakIt(m);
        auto r = m.is_string() ? ke::loadTileMapFromText(m.get<std::string>(), "/maps/Small.tmj") : load(m);
        EXPECT_FALSE(r) << c.what;
        if (!c.error.empty()) {
            // Tileset faults name the tileset inside the map; the rest name the map.
            EXPECT_EQ(r.error, "/maps/Small.tmj: " + c.error) << c.what;
        } else {
            EXPECT_EQ(r.error.rfind("/maps/Small.tmj: not valid JSON", 0), 0u) << r.error;
        }
    }
}

TEST(TileAtlas, AnimatedPieceFollowsItsClockSpeedAndStart) {
    ke::PieceSlots p;
    p.frames = {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16}};
    p.ends = {0.4f, 0.8f, 1.2f};
    p.startTime = 1.0f;  // water starts a second into its cycle
    struct Case {
        double time;
        float speed;
        int frame;
    } cases[] = {
        {0.0, 1, 2}, {0.19, 1, 2}, {0.21, 1, 0}, {0.61, 1, 1}, {1.41, 1, 0},  // 1.0 + t, wrapping at 1.2
        {0.0, 2, 2}, {0.11, 2, 0}, {0.31, 2, 1},                             // twice as fast
        {-0.5, 1, 1},                                                         // before the clock's start
    };
    for (const Case& c : cases) {
        p.speed = c.speed;
        EXPECT_EQ(p.frameAt(c.time).x, c.frame * 16) << "t=" << c.time << " speed " << c.speed;
    }
}
