#pragma once
// The autotile kinds of the map tiles. Each kind reduces the eight cells around a tile to a mask of
// the neighbours that continue its set; the mask picks the piece (inner, edge, corner) when a map
// is painted. While the game runs, the placed pieces are drawn as painted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tiles/AutotilePieces.hpp"
#include "engine/tiles/TileMap.hpp"

class Auto_Tile_Base : public ke::Tile {
public:
    Auto_Tile_Base(const ke::TileSheet& sheet, int id);

    int64_t id_tile_type;  // the tile set this tile belongs to; one id per set
    int preview;           // tile (of the sheet) shown for the set

    // The neighbour mask of the tile at `pos` of `map` (bits: 1 up-right, 2 up, 4 up-left,
    // 8 right, 16 left, 32 down-right, 64 down, 128 down-left).
    virtual uint8_t Compute_Neighbours(ke::CellPos pos, const ke::TileGrid& map) const;

    ke::Piece paint(ke::CellPos pos, const ke::TileGrid& map) const override;

    // A fresh set id: the local date and time in ticks of 100 ns (since 0001-01-01).
    static int64_t NewTileTypeId();

protected:
    virtual ke::PieceStyle pieceStyle() const { return ke::PieceStyle::Blob; }
    // The autotile (any kind) at `pos`, or null.
    static const Auto_Tile_Base* autotileAt(const ke::TileGrid& map, ke::CellPos pos);
};

class A1_Water_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;
    float animation_Speed = 1.0f;
    float animation_Start_time = 1.0f;
    // The animation frames; each lists the sprites (sheet tiles) of that frame's block, the
    // frame's kind tile first.
    std::vector<int> frame1, frame2, frame3;
    float frameTime = 0.25f;  // seconds a frame shows at speed 1

    ke::Piece paint(ke::CellPos pos, const ke::TileGrid& map) const override;

protected:
    virtual std::vector<const std::vector<int>*> frames() const { return {&frame1, &frame2, &frame3}; }
};

class A1_WaterFall_Tile : public A1_Water_Tile {
public:
    using A1_Water_Tile::A1_Water_Tile;
    uint8_t Compute_Neighbours(ke::CellPos pos, const ke::TileGrid& map) const override;

protected:
    ke::PieceStyle pieceStyle() const override { return ke::PieceStyle::Columns; }
};

class RPGM_XP_Water_Tile : public A1_Water_Tile {
public:
    using A1_Water_Tile::A1_Water_Tile;
    std::vector<int> frame4;

protected:
    std::vector<const std::vector<int>*> frames() const override { return {&frame1, &frame2, &frame3, &frame4}; }
};

class A2_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;
    std::vector<int> tile_Variants;  // whole tiles that may stand in for the filled inside

    ke::Piece paint(ke::CellPos pos, const ke::TileGrid& map) const override;
};

class A3_Tile : public A2_Tile {
public:
    using A2_Tile::A2_Tile;
    uint8_t Compute_Neighbours(ke::CellPos pos, const ke::TileGrid& map) const override;

protected:
    ke::PieceStyle pieceStyle() const override { return ke::PieceStyle::NoCorners; }
};

class A4_Top_Tile : public A2_Tile {
public:
    using A2_Tile::A2_Tile;
    uint8_t Compute_Neighbours(ke::CellPos pos, const ke::TileGrid& map) const override;
};

class A5_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;

protected:
    ke::PieceStyle pieceStyle() const override { return ke::PieceStyle::Whole; }
};

// Makes the tile asset of a tileset tile from its properties (the map loader's tile maker):
//   autotile  string  the kind: A1_Water_Tile, A1_WaterFall_Tile, RPGM_XP_Water_Tile, A2_Tile,
//                     A3_Tile, A4_Top_Tile, A5_Tile; absent for a plain tile
//   setId     string or int  the set's id_tile_type (required for autotiles)
//   frames    int     water: animation frames, blocks side by side to the right (default 3, XP 4)
//   frameTime float   water: seconds per frame (default 0.25)
//   speed, startTime  float   water: animation_Speed and animation_Start_time (default 1 and 1)
//   variants  string  A2/A3/A4: tile ids (comma separated) standing in for the filled inside
//   solid     bool    the cell blocks walking (any tile)
std::unique_ptr<ke::Tile> MakeMapTile(const ke::TileSheet& sheet, int id, const ke::TileDef* def, std::string& error);
