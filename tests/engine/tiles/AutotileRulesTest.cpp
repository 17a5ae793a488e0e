// The neighbour rules of the autotile kinds and the pieces their masks select.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/tiles/AutotilePieces.hpp"
#include "game/tiles/Autotiles.hpp"

using ke::CellPos;

namespace {

// A tiny map: cells are written as characters, each character a tile asset of some kind and set.
class Grid {
public:
    Grid() {
        sheet.columns = 16;
        sheet.tileCount = 256;
    }
    template <class T>
    void kind(char c, int64_t set) {
        auto t = std::make_unique<T>(sheet, 0);
        t->id_tile_type = set;
        assets[c] = std::move(t);
    }
    void plain(char c) { assets[c] = std::make_unique<ke::Tile>(sheet, 0); }
    // Rows top to bottom; '.' is empty. Returns the grid with y up.
    ke::TileGrid make(const std::vector<std::string>& rows) {
        int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
        ke::TileGrid g(w, h);
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                if (rows[r][x] != '.') g.set(x, h - 1 - r, assets.at(rows[r][x]).get());
        return g;
    }
    static uint8_t mask(const ke::TileGrid& g, int x, int y) {
        auto* t = dynamic_cast<const Auto_Tile_Base*>(g.tileAt({x, y, 0}));
        EXPECT_NE(t, nullptr) << "no autotile at " << x << "," << y;
        return t ? t->Compute_Neighbours({x, y, 0}, g) : 0;
    }

    ke::TileSheet sheet;
    std::map<char, std::unique_ptr<ke::Tile>> assets;
};

}  // namespace

TEST(AutotileRules, LoneTileOfEveryKindGivesZero) {
    Grid k;
    k.kind<A1_Water_Tile>('w', 1);
    k.kind<A1_WaterFall_Tile>('f', 2);
    k.kind<RPGM_XP_Water_Tile>('x', 3);
    k.kind<A2_Tile>('g', 4);
    k.kind<A3_Tile>('b', 5);
    k.kind<A4_Top_Tile>('t', 6);
    k.kind<A5_Tile>('p', 7);
    for (char c : std::string("wfxgbtp")) {
        auto g = k.make({"...", std::string(".") + c + ".", "..."});
        EXPECT_EQ(Grid::mask(g, 1, 1), 0) << c;
    }
}

TEST(AutotileRules, WaterAndWaterfalls) {
    Grid k;
    k.kind<A1_Water_Tile>('w', 1);
    k.kind<A1_Water_Tile>('o', 2);      // water of another set
    k.kind<A1_WaterFall_Tile>('f', 2);  // waterfall of another set
    k.kind<A1_WaterFall_Tile>('F', 1);  // waterfall of the same set
    k.kind<A4_Top_Tile>('t', 3);
    k.kind<A2_Tile>('T', 3);  // ground sharing the wall top's set id
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        uint8_t mask;
    } cases[] = {
        {"water ringed by waterfalls of another set", {"fff", "fwf", "fff"}, 255},
        {"water ringed by water of another set", {"ooo", "owo", "ooo"}, 0},
        {"waterfall with same set above and below", {".F.", ".F.", ".F."}, 0},
        {"waterfall with same set left and right", {"...", "FFF", "..."}, 24},
        {"waterfall beside water of its own set", {"...", "wFw", "..."}, 24},
        {"waterfall beside waterfalls of another set", {"...", "fFf", "..."}, 0},
        {"wall top with a waterfall of another set on its right", {"...", ".tf", "..."}, 0},
        {"wall top with ground of its own set id on its right", {"...", ".tT", "..."}, 8},
        {"ground of another kind, same set, joins the wall top", {"...", ".Tt", "..."}, 8},
    };
    for (const Case& c : cases) {
        auto g = k.make(c.rows);
        EXPECT_EQ(Grid::mask(g, 1, 1), c.mask) << c.what;
    }
}

TEST(AutotileRules, BaseRuleSetsEachNeighboursOwnBit) {
    // One neighbour at a time, so a swapped pair of bits cannot pass.
    Grid k;
    k.kind<A2_Tile>('g', 9);
    k.plain('#');
    const struct {
        int dx, dy;
        uint8_t bit;
    } n[] = {{1, 1, 1}, {0, 1, 2}, {-1, 1, 4}, {1, 0, 8}, {-1, 0, 16}, {1, -1, 32}, {0, -1, 64}, {-1, -1, 128}};
    for (auto& c : n) {
        std::vector<std::string> rows = {"###", "#g#", "###"};  // plain tiles all round never count
        rows[1 - c.dy][1 + c.dx] = 'g';
        auto g = k.make(rows);
        EXPECT_EQ(Grid::mask(g, 1, 1), c.bit) << c.dx << "," << c.dy;
    }
}

TEST(AutotileRules, BuildingRule) {
    Grid k;
    k.kind<A3_Tile>('b', 5);
    k.kind<A2_Tile>('g', 5);  // same set id, but not a building tile
    struct Cell {
        int x, y;
        uint8_t mask;
    };
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<Cell> cells;
    } cases[] = {
        {"row of three", {"bbb"}, {{0, 0, 8}, {1, 0, 24}, {2, 0, 16}}},
        {"column of three", {"b", "b", "b"}, {{0, 0, 2}, {0, 1, 66}, {0, 2, 64}}},
        {"2 x 2 block", {"bb", "bb"}, {{0, 0, 10}, {1, 0, 18}, {0, 1, 72}, {1, 1, 80}}},
        {"3 x 3 block", {"bbb", "bbb", "bbb"}, {{1, 1, 90}, {1, 0, 26}, {1, 2, 88}, {0, 1, 74}, {2, 1, 82}}},
        {"L-shape", {"b.", "bb"}, {{0, 0, 2}, {1, 0, 16}, {0, 1, 64}}},
        {"ground of the same set id does not join", {"ggg", "gbg", "ggg"}, {{1, 1, 0}}},
        // Own cases. The side markers are read at the top of the column, not beside the cell: the
        // taller right column gets no left bits although the cells left of it count.
        {"right column one higher", {".b", "bb", "bb"}, {{0, 0, 10}, {0, 1, 72}, {1, 2, 64}, {1, 1, 66}, {1, 0, 2}}},
        {"lone cell beside a column", {"b.", "bb"}, {{1, 0, 16}}},
    };
    for (const Case& c : cases) {
        auto g = k.make(c.rows);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(Grid::mask(g, cell.x, cell.y), cell.mask) << c.what << " at (" << cell.x << ", " << cell.y << ")";
    }
}

TEST(AutotileRules, NewSetsGetTheirOwnIds) {
    int64_t a = Auto_Tile_Base::NewTileTypeId(), b = Auto_Tile_Base::NewTileTypeId();
    EXPECT_NE(a, b);
    // Ticks of 100 ns since year 1: any date after 2020 is above 6.37e17.
    EXPECT_GT(a, 637'000'000'000'000'000LL);
}

TEST(AutotilePieces, QuarterShapes) {
    using ke::PieceStyle;
    using Q = ke::Quarter;
    struct Case {
        PieceStyle style;
        uint8_t mask;
        Q tl, tr, bl, br;
    } cases[] = {
        {PieceStyle::Blob, 0, Q::Outer, Q::Outer, Q::Outer, Q::Outer},
        {PieceStyle::Blob, 255, Q::Inside, Q::Inside, Q::Inside, Q::Inside},
        {PieceStyle::Blob, 2 | 16, Q::Inner, Q::Vertical, Q::Horizontal, Q::Outer},
        {PieceStyle::Blob, 2 | 16 | 4, Q::Inside, Q::Vertical, Q::Horizontal, Q::Outer},
        {PieceStyle::Blob, 64 | 8 | 32, Q::Outer, Q::Horizontal, Q::Vertical, Q::Inside},
        {PieceStyle::Blob, 0xFF & ~1, Q::Inside, Q::Inner, Q::Inside, Q::Inside},
        {PieceStyle::NoCorners, 90, Q::Inside, Q::Inside, Q::Inside, Q::Inside},
        {PieceStyle::NoCorners, 2 | 8, Q::Vertical, Q::Inside, Q::Outer, Q::Horizontal},
        {PieceStyle::Columns, 0, Q::Vertical, Q::Vertical, Q::Vertical, Q::Vertical},
        {PieceStyle::Columns, 8, Q::Vertical, Q::Inside, Q::Vertical, Q::Inside},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ke::quarterShape(c.style, c.mask, 0), c.tl) << int(c.mask);
        EXPECT_EQ(ke::quarterShape(c.style, c.mask, 1), c.tr) << int(c.mask);
        EXPECT_EQ(ke::quarterShape(c.style, c.mask, 2), c.bl) << int(c.mask);
        EXPECT_EQ(ke::quarterShape(c.style, c.mask, 3), c.br) << int(c.mask);
    }
}

TEST(AutotilePieces, QuartersComeFromTheBlock) {
    ke::TileSheet sheet;
    sheet.columns = 16;
    sheet.tileCount = 256;
    const int kind = 2 * 16 + 4;  // kind tile at column 4, row 2: pixels (64, 32)
    using R = ke::IRect;
    // A lone piece: the four outer corners of the 2 x 2 island below the kind tile.
    ke::PieceFrame lone = ke::autotilePiece(sheet, kind, ke::PieceStyle::Blob, 0);
    EXPECT_EQ(lone.quarters[0], (R{64, 48, 8, 8}));
    EXPECT_EQ(lone.quarters[1], (R{88, 48, 8, 8}));
    EXPECT_EQ(lone.quarters[2], (R{64, 72, 8, 8}));
    EXPECT_EQ(lone.quarters[3], (R{88, 72, 8, 8}));
    // Inner corners come from the tile right of the kind tile; the inside from the island's middle.
    ke::PieceFrame notched = ke::autotilePiece(sheet, kind, ke::PieceStyle::Blob, 0xFF & ~4 & ~32);
    EXPECT_EQ(notched.quarters[0], (R{80, 32, 8, 8}));
    EXPECT_EQ(notched.quarters[1], (R{72, 64, 8, 8}));
    EXPECT_EQ(notched.quarters[2], (R{80, 56, 8, 8}));
    EXPECT_EQ(notched.quarters[3], (R{88, 40, 8, 8}));
    // A top edge: its quarters from the island's top row, inner columns.
    ke::PieceFrame top = ke::autotilePiece(sheet, kind, ke::PieceStyle::Blob, 8 | 16 | 32 | 64 | 128);
    EXPECT_EQ(top.quarters[0], (R{80, 48, 8, 8}));
    EXPECT_EQ(top.quarters[1], (R{72, 48, 8, 8}));
    EXPECT_EQ(top.quarters[2], (R{80, 56, 8, 8}));
    EXPECT_EQ(top.quarters[3], (R{72, 56, 8, 8}));
}

TEST(AutotileFactory, RefusesBadTileData) {
    ke::TileSheet sheet;
    sheet.name = "castle";
    sheet.columns = 16;
    sheet.tileCount = 16 * 6;
    auto def = [](std::vector<std::pair<std::string, ke::PropertyValue>> props) {
        ke::TileDef d;
        for (auto& [n, v] : props) d.properties.set(n, v);
        return d;
    };
    struct Case {
        int id;
        ke::TileDef def;
        const char* error;  // empty: accepted
    } cases[] = {
        {0, def({{"autotile", std::string("A2_Tile")}, {"setId", std::string("638712345678901234")}}), ""},
        {0, def({{"autotile", std::string("A9_Tile")}, {"setId", std::string("1")}}), "unknown autotile kind \"A9_Tile\""},
        {0, def({{"autotile", std::string("A2_Tile")}}), "missing property setId"},
        {0, def({{"autotile", std::string("A2_Tile")}, {"setId", std::string("12x")}}), "setId \"12x\" is not a whole number"},
        {15, def({{"autotile", std::string("A2_Tile")}, {"setId", int64_t{3}}}), "the autotile block (2 x 3 tiles from the kind tile) runs outside the tileset"},
        {4 * 16, def({{"autotile", std::string("A4_Top_Tile")}, {"setId", int64_t{3}}}), "the autotile block (2 x 3 tiles from the kind tile) runs outside the tileset"},
        {12, def({{"autotile", std::string("A1_Water_Tile")}, {"setId", int64_t{3}}}), "the block of frame 3 runs outside the tileset"},
        {10, def({{"autotile", std::string("A1_Water_Tile")}, {"setId", int64_t{3}}}), ""},
        {0, def({{"autotile", std::string("A2_Tile")}, {"setId", int64_t{3}}, {"variants", std::string("5, 999")}}), "variant \"999\" is not a tile of the tileset"},
    };
    for (Case& c : cases) {
        std::string error;
        auto t = MakeMapTile(sheet, c.id, &c.def, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(t == nullptr, std::string(c.error) != "");
    }
    std::string error;
    auto t = MakeMapTile(sheet, 0, &cases[0].def, error);
    ASSERT_NE(dynamic_cast<A2_Tile*>(t.get()), nullptr);
    EXPECT_EQ(dynamic_cast<A2_Tile*>(t.get())->id_tile_type, 638712345678901234LL);
}
