#pragma once
// Tile maps as the Tiled editor writes them (.tmj maps, .tsj tilesets), held as plain data:
// tilesets, tile assets, tile layers with the pieces painted into them, object layers.
//
// Coordinates. Tiled works in pixels, y down, from the map's top-left corner. The game works in
// world units (one unit = one 16-pixel tile), y up. The map properties `originX` and `originY`
// name the tile corner (in Tiled tile columns and rows from the top-left) that is world (0, 0).
// Tile grids here are indexed with y up as well: row 0 is the bottom row of the map.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/Math.hpp"

namespace ke {

// One custom property as Tiled writes it (string, file, color and object values are kept as text
// or numbers as they come).
using PropertyValue = std::variant<std::string, int64_t, double, bool>;

class Properties {
public:
    void set(std::string name, PropertyValue v) { _values[std::move(name)] = std::move(v); }
    bool has(std::string_view name) const { return _values.find(std::string(name)) != _values.end(); }
    const PropertyValue* find(std::string_view name) const;
    // Typed reads: nullopt when absent or of another type (ints read as floats too).
    std::optional<std::string> string(std::string_view name) const;
    std::optional<int64_t> integer(std::string_view name) const;
    std::optional<double> number(std::string_view name) const;
    std::optional<bool> boolean(std::string_view name) const;
    const std::map<std::string, PropertyValue, std::less<>>& all() const { return _values; }

private:
    std::map<std::string, PropertyValue, std::less<>> _values;
};

struct TileAnimFrame {
    int tileId = 0;
    int durationMs = 100;
};

// A tile of a tileset that carries data (a class, properties, an animation, collision shapes).
struct TileDef {
    int id = 0;
    std::string type;  // Tiled's class of the tile
    Properties properties;
    std::vector<TileAnimFrame> animation;
    std::vector<Rect> colliders;  // rectangles in tile pixels, y down from the tile's top-left
};

// A tileset: one image cut into a grid of tiles.
struct TileSheet {
    std::string name;
    std::string file;       // the .tsj (or the map for an embedded tileset)
    std::string imagePath;  // absolute or relative to the working directory
    int firstGid = 1;
    int tileCount = 0;
    int columns = 1;
    int tileWidth = 16, tileHeight = 16;
    int margin = 0, spacing = 0;
    int imageWidth = 0, imageHeight = 0;
    std::map<int, TileDef> tiles;

    const TileDef* def(int id) const {
        auto it = tiles.find(id);
        return it == tiles.end() ? nullptr : &it->second;
    }
    // The tile's rectangle in the image, in pixels.
    IRect tileRect(int id) const {
        int c = id % columns, r = id / columns;
        return {margin + c * (tileWidth + spacing), margin + r * (tileHeight + spacing), tileWidth, tileHeight};
    }
};

// A cell position of a tile grid; y grows upwards, z is the layer (kept for the rules' signature).
struct CellPos {
    int x = 0, y = 0, z = 0;
    CellPos operator+(CellPos o) const { return {x + o.x, y + o.y, z + o.z}; }
    bool operator==(const CellPos&) const = default;
};

// One frame of what a cell shows: four 8 x 8 quarters (top-left, top-right, bottom-left,
// bottom-right), each a rectangle of the tileset image. A plain tile is its own four quarters.
struct PieceFrame {
    std::array<IRect, 4> quarters;
    float duration = 0;  // seconds; 0 for a still piece
    bool operator==(const PieceFrame&) const = default;
};

// What painting a cell gives: the piece (possibly animated) drawn there while the game runs.
struct Piece {
    const TileSheet* sheet = nullptr;
    std::vector<PieceFrame> frames;
    float speed = 1;      // animation speed factor
    float startTime = 0;  // seconds added to the clock before the frame is chosen
    bool empty() const { return sheet == nullptr || frames.empty(); }
    bool operator==(const Piece& o) const {
        return sheet == o.sheet && frames == o.frames && speed == o.speed && startTime == o.startTime;
    }
};

class TileGrid;

// The engine's plain map tile: a tile asset a cell refers to. It shows its own sprite (and the
// tileset's animation of it). Autotiles derive from it and choose a piece from their neighbours.
class Tile {
public:
    enum class ColliderType { None, Sprite, Grid };

    Tile(const TileSheet& sheet, int id) : _sheet(&sheet), _id(id) {}
    virtual ~Tile() = default;

    const TileSheet& sheet() const { return *_sheet; }
    int id() const { return _id; }
    const TileDef* def() const { return _sheet->def(_id); }

    Color color = Color::white();
    ColliderType colliderType = ColliderType::None;
    uint32_t flags = 0;

    // The piece this tile shows at `pos` of `map`. Called once per cell when a map is painted.
    virtual Piece paint(CellPos pos, const TileGrid& map) const;

protected:
    // The four quarters of a whole tile of this tile's sheet.
    PieceFrame wholeTile(int id, float duration = 0) const;

private:
    const TileSheet* _sheet;
    int _id;
};

// A rectangular grid of tile references (a tile layer before painting).
class TileGrid {
public:
    TileGrid() = default;
    TileGrid(int w, int h) : _w(w), _h(h), _cells(static_cast<size_t>(w) * h, nullptr), _flips(_cells.size(), 0) {}
    int width() const { return _w; }
    int height() const { return _h; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < _w && y < _h; }
    // Null for an empty cell or a position outside the grid.
    const Tile* tileAt(CellPos p) const { return inside(p.x, p.y) ? _cells[index(p.x, p.y)] : nullptr; }
    void set(int x, int y, const Tile* t, uint8_t flip = 0) {
        _cells[index(x, y)] = t;
        _flips[index(x, y)] = flip;
    }
    enum : uint8_t { FlipX = 1, FlipY = 2 };
    uint8_t flip(int x, int y) const { return _flips[index(x, y)]; }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * _w + x; }
    int _w = 0, _h = 0;
    std::vector<const Tile*> _cells;
    std::vector<uint8_t> _flips;
};

struct TileLayer {
    std::string name;
    bool visible = true;
    bool above = false;  // drawn above the characters
    float opacity = 1;
    Vec2 offset;  // pixels, as in Tiled (y down)
    Properties properties;
    TileGrid grid;
    std::vector<int32_t> pieces;  // painted: index into TileMap::pieces per cell (y up), -1 = empty
    int32_t pieceAt(int x, int y) const { return grid.inside(x, y) ? pieces[static_cast<size_t>(y) * grid.width() + x] : -1; }
};

struct MapObject {
    enum class Shape { Rectangle, Point, Ellipse, Polygon, Polyline, Tile };
    int id = 0;
    std::string name;
    std::string type;   // Tiled's class (or type) of the object
    std::string layer;  // the object layer's name
    Shape shape = Shape::Rectangle;
    Vec2 position;             // world units: Tiled's x, y (a rectangle's top-left, a point, a polygon's origin)
    Rect area;                 // world units: x, y = bottom-left; zero size for points
    std::vector<Vec2> points;  // world units, absolute (polygons and polylines)
    bool visible = true;
    Properties properties;
    // Where the object stands: a point's position, or the bottom centre of its area.
    Vec2 foot() const { return shape == Shape::Point ? position : Vec2{area.x + area.w / 2, area.y}; }
};

struct ObjectLayer {
    std::string name;
    bool visible = true;
    Properties properties;
    std::vector<MapObject> objects;
};

struct TileMap {
    std::string file;  // path it was read from
    std::string name;  // the file name without folder and extension ("TestMap_0")
    int width = 0, height = 0;  // in tiles
    int tileWidth = 16, tileHeight = 16;
    int originX = 0, originY = 0;  // the tile corner (columns, rows from the top-left) that is world (0, 0)
    Properties properties;

    std::vector<std::unique_ptr<TileSheet>> sheets;
    std::vector<std::unique_ptr<Tile>> tiles;  // the tile assets the cells refer to
    std::vector<TileLayer> layers;             // drawn tile layers, back to front
    std::optional<TileGrid> collision;         // the "Collision" layer, when the map has one
    std::vector<ObjectLayer> objectLayers;
    std::vector<Piece> pieces;  // the distinct painted pieces

    // Tiled pixels (y down from the top-left) to world units (y up from the origin).
    Vec2 tiledToWorld(float px, float py) const {
        return {(px - originX * tileWidth) / tileWidth, (originY * tileHeight - py) / tileHeight};
    }
    // World position of the bottom-left corner of grid cell (x, y) (y up).
    Vec2 cellCorner(int x, int y) const { return {static_cast<float>(x - originX), static_cast<float>(y + originY - height)}; }
    // The grid cell containing a world position (may lie outside the map).
    CellPos cellAt(Vec2 world) const;
    // The whole map in world units.
    Rect worldBounds() const { return {static_cast<float>(-originX), static_cast<float>(originY - height), static_cast<float>(width), static_cast<float>(height)}; }

    const TileLayer* layer(std::string_view name) const;
    const ObjectLayer* objectLayer(std::string_view name) const;
    // Every object of every object layer, in file order.
    std::vector<const MapObject*> objects() const;
    // Solid cells (the collision layer, and cells of drawn layers whose tile has `solid` = true)
    // merged into few rectangles, in world units.
    std::vector<Rect> solidRects() const;
    bool solidAt(int x, int y) const;
};

// Paints every drawn layer: each cell's tile chooses its piece (autotiles from their neighbours);
// identical pieces are shared. The loader calls it; call it again after changing cells.
void paintTileMap(TileMap& map);

}  // namespace ke
