#include "engine/tiles/TileMapLoader.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace ke {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Refused {
    std::string message;
};

[[noreturn]] void refuse(const std::string& where, const std::string& what) { throw Refused{where + ": " + what}; }

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

bool readText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

json parse(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        refuse(file, std::string("not valid JSON (") + e.what() + ")");
    }
}

int intField(const json& j, const char* key, const std::string& where, std::optional<int> fallback = std::nullopt) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) {
        if (fallback) return *fallback;
        refuse(where, std::string("missing field ") + key);
    }
    if (!it->is_number()) refuse(where, std::string("field ") + key + " is not a number");
    return it->get<int>();
}

std::string strField(const json& j, const char* key, std::string fallback = {}) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Tiled 1.9 wrote the class of objects and tiles as "class", other versions as "type".
std::string classOf(const json& j) {
    std::string c = strField(j, "class");
    return c.empty() ? strField(j, "type") : c;
}

Properties readProperties(const json& j, const std::string& where) {
    Properties props;
    auto it = j.find("properties");
    if (it == j.end()) return props;
    if (!it->is_array()) refuse(where, "properties are not a list");
    for (const json& p : *it) {
        std::string name = strField(p, "name");
        if (name.empty()) refuse(where, "a property without a name");
        std::string type = strField(p, "type", "string");
        const json& v = p.value("value", json());
        if (type == "bool" && v.is_boolean()) props.set(name, v.get<bool>());
        else if ((type == "int" || type == "object") && v.is_number_integer()) props.set(name, v.get<int64_t>());
        else if (type == "float" && v.is_number()) props.set(name, v.get<double>());
        else if (v.is_string()) props.set(name, v.get<std::string>());
        else if (v.is_number_integer()) props.set(name, v.get<int64_t>());
        else if (v.is_number()) props.set(name, v.get<double>());
        else if (v.is_boolean()) props.set(name, v.get<bool>());
        else refuse(where, "property " + name + " has a value of an unsupported type \"" + type + "\"");
    }
    return props;
}

void readSheet(const json& j, TileSheet& sheet, const fs::path& baseDir, const std::string& where) {
    sheet.name = strField(j, "name");
    sheet.tileWidth = intField(j, "tilewidth", where);
    sheet.tileHeight = intField(j, "tileheight", where);
    sheet.tileCount = intField(j, "tilecount", where);
    sheet.columns = intField(j, "columns", where);
    sheet.margin = intField(j, "margin", where, 0);
    sheet.spacing = intField(j, "spacing", where, 0);
    std::string image = strField(j, "image");
    if (image.empty()) refuse(where, "a tileset of separate images is not supported (use one image)");
    if (sheet.columns <= 0) refuse(where, "tileset has no columns");
    sheet.imagePath = (baseDir / image).lexically_normal().string();
    sheet.imageWidth = intField(j, "imagewidth", where);
    sheet.imageHeight = intField(j, "imageheight", where);
    if (auto it = j.find("tiles"); it != j.end()) {
        for (const json& t : *it) {
            TileDef d;
            d.id = intField(t, "id", where);
            std::string tw = where + ": tile " + std::to_string(d.id);
            if (d.id < 0 || d.id >= sheet.tileCount) refuse(tw, "id outside the tileset");
            d.type = classOf(t);
            d.properties = readProperties(t, tw);
            if (auto a = t.find("animation"); a != t.end()) {
                for (const json& f : *a) {
                    TileAnimFrame fr{intField(f, "tileid", tw), intField(f, "duration", tw)};
                    if (fr.tileId < 0 || fr.tileId >= sheet.tileCount) refuse(tw, "animation frame " + std::to_string(fr.tileId) + " is not a tile of the tileset");
                    if (fr.durationMs <= 0) refuse(tw, "animation frame with no duration");
                    d.animation.push_back(fr);
                }
            }
            if (auto og = t.find("objectgroup"); og != t.end()) {
                for (const json& o : og->value("objects", json::array())) {
                    if (o.value("ellipse", false) || o.contains("polygon") || o.value("point", false))
                        refuse(tw, "collision shapes of tiles must be rectangles");
                    d.colliders.push_back({o.value("x", 0.0f), o.value("y", 0.0f), o.value("width", 0.0f), o.value("height", 0.0f)});
                }
            }
            sheet.tiles[d.id] = std::move(d);
        }
    }
}

std::vector<uint32_t> readCells(const json& l, int w, int h, const std::string& where) {
    std::vector<uint32_t> cells;
    const json& data = l.value("data", json());
    std::string encoding = strField(l, "encoding", "csv");
    if (data.is_array()) {
        for (const json& v : data) {
            if (!v.is_number_unsigned() && !v.is_number_integer()) refuse(where, "cell data is not a number");
            cells.push_back(static_cast<uint32_t>(v.get<uint64_t>()));
        }
    } else if (data.is_string() && encoding == "base64") {
        if (!strField(l, "compression").empty()) refuse(where, "compressed layer data is not supported (save as CSV)");
        static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::vector<uint8_t> bytes;
        uint32_t acc = 0;
        int bits = 0;
        for (char c : data.get<std::string>()) {
            if (c == '=') break;
            auto p = abc.find(c);
            if (p == std::string::npos) continue;
            acc = (acc << 6) | static_cast<uint32_t>(p);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
            }
        }
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            cells.push_back(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (static_cast<uint32_t>(bytes[i + 3]) << 24));
    } else {
        refuse(where, "no cell data");
    }
    if (cells.size() != static_cast<size_t>(w) * h)
        refuse(where, "has " + std::to_string(cells.size()) + " cells, the map needs " + std::to_string(w * h));
    return cells;
}

class Reader {
public:
    Reader(TileMap& map, const TileMapLoadOptions& opt, const fs::path& dir) : _map(map), _opt(opt), _dir(dir) {}

    void read(const json& j) {
        const std::string& file = _map.file;
        if (strField(j, "orientation", "orthogonal") != "orthogonal") refuse(file, "only orthogonal maps are supported");
        if (j.value("infinite", false)) refuse(file, "infinite maps are not supported (untick Infinite in the map properties)");
        _map.width = intField(j, "width", file);
        _map.height = intField(j, "height", file);
        _map.tileWidth = intField(j, "tilewidth", file);
        _map.tileHeight = intField(j, "tileheight", file);
        if (_map.width <= 0 || _map.height <= 0) refuse(file, "the map has no cells");
        _map.properties = readProperties(j, file + ": map properties");
        auto ox = _map.properties.integer("originX"), oy = _map.properties.integer("originY");
        if (!ox) refuse(file + ": map properties", "missing property originX (int)");
        if (!oy) refuse(file + ": map properties", "missing property originY (int)");
        _map.originX = static_cast<int>(*ox);
        _map.originY = static_cast<int>(*oy);

        for (const json& ts : j.value("tilesets", json::array())) readTileset(ts);
        for (const json& l : j.value("layers", json::array())) readLayer(l);
    }

private:
    void readTileset(const json& ts) {
        auto sheet = std::make_unique<TileSheet>();
        sheet->firstGid = intField(ts, "firstgid", _map.file + ": tileset");
        std::string source = strField(ts, "source");
        if (!source.empty()) {
            fs::path p = (_dir / source).lexically_normal();
            std::string where = p.string();
            if (p.extension() != ".tsj" && p.extension() != ".json")
                refuse(_map.file + ": tileset " + inQuotes(source), "only JSON tilesets (.tsj) are supported");
            std::string text;
            if (!readText(where, text)) refuse(_map.file + ": tileset " + inQuotes(source), "cannot read " + where);
            json tj = parse(text, where);
            sheet->file = where;
            readSheet(tj, *sheet, p.parent_path(), where);
        } else {
            sheet->file = _map.file;
            readSheet(ts, *sheet, _dir, _map.file + ": tileset " + inQuotes(strField(ts, "name")));
        }
        if (sheet->tileWidth != _map.tileWidth || sheet->tileHeight != _map.tileHeight)
            refuse(sheet->file, "tiles are " + std::to_string(sheet->tileWidth) + "x" + std::to_string(sheet->tileHeight) +
                                    ", the map's are " + std::to_string(_map.tileWidth) + "x" + std::to_string(_map.tileHeight));
        _map.sheets.push_back(std::move(sheet));
    }

    // The tile asset for a gid (without flip bits), made on first use.
    const Tile* tileFor(uint32_t gid, const std::string& where) {
        if (auto it = _tiles.find(gid); it != _tiles.end()) return it->second;
        const TileSheet* sheet = nullptr;
        for (auto& s : _map.sheets)
            if (static_cast<int64_t>(gid) >= s->firstGid && static_cast<int64_t>(gid) < s->firstGid + s->tileCount) sheet = s.get();
        if (!sheet) refuse(where, "unknown tile " + std::to_string(gid) + " (no tileset has it)");
        int id = static_cast<int>(gid) - sheet->firstGid;
        std::unique_ptr<Tile> tile;
        std::string error;
        if (_opt.makeTile) {
            tile = _opt.makeTile(*sheet, id, sheet->def(id), error);
            if (!tile) refuse(where, "tile " + std::to_string(id) + " of " + inQuotes(sheet->name) + ": " + (error.empty() ? "refused" : error));
        } else {
            tile = std::make_unique<Tile>(*sheet, id);
        }
        const Tile* t = tile.get();
        _map.tiles.push_back(std::move(tile));
        _tiles[gid] = t;
        return t;
    }

    void readLayer(const json& l) {
        std::string type = strField(l, "type");
        std::string name = strField(l, "name");
        std::string where = _map.file + ": layer " + inQuotes(name);
        if (type == "group") {
            for (const json& c : l.value("layers", json::array())) readLayer(c);
        } else if (type == "tilelayer") {
            readTileLayer(l, name, where);
        } else if (type == "objectgroup") {
            readObjectLayer(l, name, where);
        } else if (type != "imagelayer") {
            refuse(where, "unknown layer type " + inQuotes(type));
        }
    }

    void readTileLayer(const json& l, const std::string& name, const std::string& where) {
        int w = intField(l, "width", where, _map.width), h = intField(l, "height", where, _map.height);
        if (w != _map.width || h != _map.height) refuse(where, "the layer is not the size of the map");
        if (l.contains("chunks")) refuse(where, "chunked (infinite) layers are not supported");
        std::vector<uint32_t> cells = readCells(l, w, h, where);
        TileGrid grid(w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                uint32_t raw = cells[static_cast<size_t>(row) * w + col];
                uint32_t gid = raw & 0x0FFFFFFFu;
                if (gid == 0) continue;
                std::string cw = where + " cell (" + std::to_string(col) + ", " + std::to_string(row) + ")";
                if (raw & 0x20000000u) refuse(cw, "rotated tiles are not supported");
                uint8_t flip = ((raw & 0x80000000u) ? TileGrid::FlipX : 0) | ((raw & 0x40000000u) ? TileGrid::FlipY : 0);
                grid.set(col, h - 1 - row, tileFor(gid, cw), flip);
            }
        if (name == "Collision") {
            if (_map.collision) refuse(where, "a second collision layer");
            _map.collision = std::move(grid);
            return;
        }
        TileLayer layer;
        layer.name = name;
        layer.visible = l.value("visible", true);
        layer.opacity = l.value("opacity", 1.0f);
        layer.offset = {l.value("offsetx", 0.0f), l.value("offsety", 0.0f)};
        layer.properties = readProperties(l, where);
        layer.above = layer.properties.boolean("above").value_or(false);
        layer.grid = std::move(grid);
        _map.layers.push_back(std::move(layer));
    }

    void readObjectLayer(const json& l, const std::string& name, const std::string& where) {
        ObjectLayer layer;
        layer.name = name;
        layer.visible = l.value("visible", true);
        layer.properties = readProperties(l, where);
        const float tw = static_cast<float>(_map.tileWidth), th = static_cast<float>(_map.tileHeight);
        for (const json& o : l.value("objects", json::array())) {
            MapObject m;
            m.id = o.value("id", 0);
            m.name = strField(o, "name");
            m.type = classOf(o);
            m.layer = name;
            std::string ow = _map.file + ": object " + inQuotes(m.name) + " (id " + std::to_string(m.id) + ", layer " + inQuotes(name) + ")";
            if (o.contains("template")) refuse(ow, "object templates are not supported (detach the template)");
            if (o.value("rotation", 0.0) != 0.0) refuse(ow, "rotated objects are not supported");
            m.visible = o.value("visible", true);
            m.properties = readProperties(o, ow);
            float x = o.value("x", 0.0f), y = o.value("y", 0.0f), w = o.value("width", 0.0f), h = o.value("height", 0.0f);
            m.position = _map.tiledToWorld(x, y);
            if (o.value("point", false)) {
                m.shape = MapObject::Shape::Point;
                m.area = {m.position.x, m.position.y, 0, 0};
            } else if (o.contains("polygon") || o.contains("polyline")) {
                bool poly = o.contains("polygon");
                m.shape = poly ? MapObject::Shape::Polygon : MapObject::Shape::Polyline;
                float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
                for (const json& p : o.at(poly ? "polygon" : "polyline")) {
                    Vec2 wp = _map.tiledToWorld(x + p.value("x", 0.0f), y + p.value("y", 0.0f));
                    m.points.push_back(wp);
                    minX = std::min(minX, wp.x), maxX = std::max(maxX, wp.x), minY = std::min(minY, wp.y), maxY = std::max(maxY, wp.y);
                }
                if (m.points.size() < (poly ? 3u : 2u)) refuse(ow, "a polygon needs at least three points");
                m.area = {minX, minY, maxX - minX, maxY - minY};
            } else if (o.contains("gid")) {
                // A tile object stands on its bottom-left corner.
                m.shape = MapObject::Shape::Tile;
                Vec2 bl = m.position;
                m.area = {bl.x, bl.y, w / tw, h / th};
                m.position = {bl.x, bl.y + h / th};
            } else {
                m.shape = o.value("ellipse", false) ? MapObject::Shape::Ellipse : MapObject::Shape::Rectangle;
                m.area = {m.position.x, m.position.y - h / th, w / tw, h / th};
            }
            layer.objects.push_back(std::move(m));
        }
        _map.objectLayers.push_back(std::move(layer));
    }

    TileMap& _map;
    const TileMapLoadOptions& _opt;
    fs::path _dir;
    std::map<uint32_t, const Tile*> _tiles;
};

}  // namespace

TileMapLoadResult loadTileMapFromText(const std::string& text, const std::string& path, const TileMapLoadOptions& options) {
    TileMapLoadResult result;
    auto map = std::make_unique<TileMap>();
    map->file = path;
    map->name = fs::path(path).stem().string();
    try {
        json j = parse(text, path);
        if (!j.is_object()) refuse(path, "not a Tiled map");
        Reader reader(*map, options, fs::path(path).parent_path());
        reader.read(j);
        paintTileMap(*map);
    } catch (const Refused& r) {
        result.error = r.message;
        return result;
    } catch (const json::exception& e) {
        result.error = path + ": " + e.what();
        return result;
    }
    result.map = std::move(map);
    return result;
}

TileMapLoadResult loadTileMap(const std::string& path, const TileMapLoadOptions& options) {
    std::string text;
    if (!readText(path, text)) {
        TileMapLoadResult r;
        r.error = path + ": cannot read the file";
        return r;
    }
    return loadTileMapFromText(text, path, options);
}

}  // namespace ke
