// tilesheet: compiles the terrain art (text pixel grids in the art tree's format, with the game's
// palette) into a tileset image and a Tiled tileset (.tsj) whose tiles carry the autotile data.
//
//   tilesheet <palette.txt> <layout.sheet> <out.png> <out.tsj> <art.spr>...
//
// The layout file places frames on the grid of 16 x 16 tiles, one entry a line:
//   columns N                                   tiles per row of the sheet
//   auto <Kind> at <col> <row> setId=<id> [key=value...] frames <frame>...
//        an autotile block (32 x 48 frames) per animation frame, side by side to the right;
//        floor=<kind> names what the ground sounds like underfoot (stone, carpet, grass, wood)
//   tile <name> at <col> <row> [solid] [anim <ms>] frames <frame>...
//        plain tiles (16 x 16 frames); several frames make a Tiled animation
// Ids stay put when the sheet grows, so maps keep pointing at the same tiles.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<char> px;  // palette codes, '.' transparent
    char at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    char& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
};

[[noreturn]] void fail(const std::string& msg) {
    std::cerr << "tilesheet: " << msg << "\n";
    std::exit(1);
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> out;
    std::string w;
    // A comment starts a line or follows a lone "#" ("#RRGGBB" colours are words).
    while (ss >> w) {
        if (w == "#" || (out.empty() && w[0] == '#' && w.size() != 7)) break;
        out.push_back(w);
    }
    return out;
}

std::map<char, uint32_t> readPalette(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::map<char, uint32_t> pal;
    std::string line;
    while (std::getline(in, line)) {
        auto w = words(line);
        if (w.size() < 2 || w[0].size() != 1 || w[1].size() != 7 || w[1][0] != '#') continue;
        uint32_t rgb = static_cast<uint32_t>(std::stoul(w[1].substr(1), nullptr, 16));
        pal[w[0][0]] = rgb;
    }
    return pal;
}

// Reads the frames (drawn and composed) of the art files.
class Art {
public:
    explicit Art(const std::map<char, uint32_t>& pal) : _pal(pal) {}

    void read(const std::string& path) {
        std::ifstream in(path);
        if (!in) fail("cannot read " + path);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            auto w = words(line);
            if (w.empty()) continue;
            std::string where = path + ":" + std::to_string(n);
            if (w[0] == "frame" && w.size() >= 2) {
                Image img;
                int start = n;
                while (std::getline(in, line)) {
                    ++n;
                    if (line.rfind("end", 0) == 0) break;
                    if (line.empty() || line[0] == '#') continue;
                    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                    if (img.w == 0) img.w = static_cast<int>(line.size());
                    if (static_cast<int>(line.size()) != img.w) fail(path + ":" + std::to_string(n) + ": row width differs in frame " + w[1]);
                    for (char c : line)
                        if (c != '.' && !_pal.count(c)) fail(path + ":" + std::to_string(n) + ": colour '" + std::string(1, c) + "' is not in the palette");
                    img.px.insert(img.px.end(), line.begin(), line.end());
                    ++img.h;
                }
                if (img.h == 0) fail(path + ":" + std::to_string(start) + ": frame " + w[1] + " is empty");
                _frames[w[1]] = std::move(img);
            } else if (w[0] == "compose" && w.size() >= 2) {
                Image img;
                while (std::getline(in, line)) {
                    ++n;
                    auto c = words(line);
                    if (c.empty()) continue;
                    std::string cw = path + ":" + std::to_string(n);
                    if (c[0] == "end") break;
                    if (c[0] == "base") img = get(c.at(1), cw);
                    else if (c[0] == "canvas") img = Image{std::stoi(c.at(1)), std::stoi(c.at(2)), std::vector<char>(std::stoi(c.at(1)) * std::stoi(c.at(2)), '.')};
                    else if (c[0] == "over" || c[0] == "under") {
                        Image layer = get(c.at(1), cw);
                        int ox = c.size() > 2 ? std::stoi(c[2]) : 0, oy = c.size() > 3 ? std::stoi(c[3]) : 0;
                        if (c.size() > 4 && c[4] == "swap") swap(layer, {c.begin() + 5, c.end()});
                        paste(img, layer, ox, oy, c[0] == "under");
                    } else if (c[0] == "swap") swap(img, {c.begin() + 1, c.end()});
                    else if (c[0] == "flipx") flip(img, true);
                    else if (c[0] == "flipy") flip(img, false);
                    else if (c[0] == "shift") img = shifted(img, std::stoi(c.at(1)), std::stoi(c.at(2)));
                    else if (c[0] == "pivot") {
                    } else fail(cw + ": unknown step " + c[0]);
                }
                _frames[w[1]] = std::move(img);
            } else if (w[0] == "character") {
                while (std::getline(in, line) && line.rfind("end", 0) != 0) ++n;
                ++n;
            }
            // `anim` and `default` lines are for the sprite sheets, not for tiles.
        }
    }

    const Image& get(const std::string& name, const std::string& where) const {
        auto it = _frames.find(name);
        if (it == _frames.end()) fail(where + ": no frame " + name);
        return it->second;
    }

private:
    static void paste(Image& dst, const Image& src, int ox, int oy, bool under) {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x) {
                int dx = x + ox, dy = y + oy;
                if (dx < 0 || dy < 0 || dx >= dst.w || dy >= dst.h || src.at(x, y) == '.') continue;
                if (under && dst.at(dx, dy) != '.') continue;
                dst.at(dx, dy) = src.at(x, y);
            }
    }
    static void swap(Image& img, const std::vector<std::string>& pairs) {
        std::map<char, char> m;
        for (auto& p : pairs)
            if (p.size() == 3 && p[1] == '>') m[p[0]] = p[2];
        for (char& c : img.px)
            if (m.count(c)) c = m[c];
    }
    static void flip(Image& img, bool x) {
        Image o = img;
        for (int y = 0; y < img.h; ++y)
            for (int i = 0; i < img.w; ++i) img.at(i, y) = x ? o.at(img.w - 1 - i, y) : o.at(i, img.h - 1 - y);
    }
    static Image shifted(const Image& img, int dx, int dy) {
        Image o{img.w, img.h, std::vector<char>(img.px.size(), '.')};
        paste(o, img, dx, dy, false);
        return o;
    }

    const std::map<char, uint32_t>& _pal;
    std::map<std::string, Image> _frames;
};

std::string jsonString(const std::string& s) {
    std::string o = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') o += '\\';
        o += c;
    }
    return o + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) fail("usage: tilesheet <palette.txt> <layout.sheet> <out.png> <out.tsj> <art.spr>...");
    auto pal = readPalette(argv[1]);
    Art art(pal);
    for (int i = 5; i < argc; ++i) art.read(argv[i]);

    std::ifstream layout(argv[2]);
    if (!layout) fail(std::string("cannot read ") + argv[2]);
    int columns = 16;
    struct Placed {
        int col, row;
        const Image* img;
    };
    std::vector<Placed> placed;
    struct TileJson {
        std::vector<std::string> props;  // JSON objects
        std::vector<std::pair<int, int>> anim;
    };
    std::map<int, TileJson> tiles;
    std::map<std::string, int> idOf;  // plain tile names and frame names -> tile id
    std::vector<std::pair<int, std::string>> variantRefs;  // kind tile id, names (resolved at the end)
    int rows = 0;
    std::string line;
    int n = 0;
    while (std::getline(layout, line)) {
        ++n;
        auto w = words(line);
        if (w.empty()) continue;
        std::string where = std::string(argv[2]) + ":" + std::to_string(n);
        if (w[0] == "columns") {
            columns = std::stoi(w.at(1));
            continue;
        }
        if ((w[0] != "auto" && w[0] != "tile") || w.size() < 6 || w[2] != "at") fail(where + ": expected `auto|tile <name> at <col> <row> ... frames ...`");
        int col = std::stoi(w[3]), row = std::stoi(w[4]);
        size_t f = std::find(w.begin(), w.end(), "frames") - w.begin();
        if (f >= w.size() - 1) fail(where + ": no frames");
        std::vector<std::string> opts(w.begin() + 5, w.begin() + f), frames(w.begin() + f + 1, w.end());
        int id = row * columns + col;
        bool isAuto = w[0] == "auto";
        int fw = isAuto ? 2 : 1, fh = isAuto ? 3 : 1;
        for (size_t k = 0; k < frames.size(); ++k) {
            const Image& img = art.get(frames[k], where);
            if (img.w != fw * 16 || img.h != fh * 16)
                fail(where + ": frame " + frames[k] + " is " + std::to_string(img.w) + "x" + std::to_string(img.h) + ", needs " +
                     std::to_string(fw * 16) + "x" + std::to_string(fh * 16));
            int c = col + static_cast<int>(k) * fw;
            if (c + fw > columns) fail(where + ": runs past the sheet's right edge");
            for (auto& p : placed)
                for (int yy = 0; yy < fh; ++yy)
                    for (int xx = 0; xx < fw; ++xx) {
                        int pw = p.img->w / 16, ph = p.img->h / 16;
                        int tx = c + xx, ty = row + yy;
                        if (tx >= p.col && tx < p.col + pw && ty >= p.row && ty < p.row + ph) fail(where + ": overlaps another entry");
                    }
            placed.push_back({c, row, &img});
            idOf[frames[k]] = row * columns + c;
            rows = std::max(rows, row + fh);
        }
        TileJson& t = tiles[id];
        if (isAuto) {
            t.props.push_back("{\"name\":\"autotile\",\"type\":\"string\",\"value\":" + jsonString(w[1]) + "}");
            bool water = w[1].find("Water") != std::string::npos;
            if (water) {
                t.props.push_back("{\"name\":\"frames\",\"type\":\"int\",\"value\":" + std::to_string(frames.size()) + "}");
            }
            double frameTime = 0.25;
            for (auto& o : opts) {
                auto eq = o.find('=');
                if (eq == std::string::npos) fail(where + ": option " + o + " needs a value");
                std::string k = o.substr(0, eq), v = o.substr(eq + 1);
                if (k == "setId") t.props.push_back("{\"name\":\"setId\",\"type\":\"string\",\"value\":" + jsonString(v) + "}");
                else if (k == "frameTime" || k == "speed" || k == "startTime") {
                    t.props.push_back("{\"name\":" + jsonString(k) + ",\"type\":\"float\",\"value\":" + v + "}");
                    if (k == "frameTime") frameTime = std::stod(v);
                } else if (k == "variants") variantRefs.push_back({id, v});
                else if (k == "solid") t.props.push_back("{\"name\":\"solid\",\"type\":\"bool\",\"value\":" + v + "}");
                else if (k == "floor") t.props.push_back("{\"name\":\"floor\",\"type\":\"string\",\"value\":" + jsonString(v) + "}");
                else fail(where + ": unknown option " + k);
            }
            if (water && frames.size() > 1)
                for (size_t k = 0; k < frames.size(); ++k) t.anim.push_back({id + 2 * static_cast<int>(k), static_cast<int>(frameTime * 1000 + 0.5)});
        } else {
            idOf[w[1]] = id;
            int ms = 0;
            for (size_t i = 0; i < opts.size(); ++i) {
                if (opts[i] == "solid") t.props.push_back("{\"name\":\"solid\",\"type\":\"bool\",\"value\":true}");
                else if (opts[i] == "anim" && i + 1 < opts.size()) ms = std::stoi(opts[++i]);
                else fail(where + ": unknown option " + opts[i]);
            }
            if (frames.size() > 1) {
                if (ms <= 0) fail(where + ": an animated tile needs `anim <ms>`");
                for (size_t k = 0; k < frames.size(); ++k) t.anim.push_back({id + static_cast<int>(k), ms});
            }
            if (t.props.empty() && t.anim.empty()) tiles.erase(id);
        }
    }
    for (auto& [id, names] : variantRefs) {
        std::string ids, item;
        std::istringstream ss(names);
        while (std::getline(ss, item, ',')) {
            if (!idOf.count(item)) fail(std::string(argv[2]) + ": variant " + item + " is not a tile of the sheet");
            ids += (ids.empty() ? "" : ",") + std::to_string(idOf[item]);
        }
        tiles[id].props.push_back("{\"name\":\"variants\",\"type\":\"string\",\"value\":" + jsonString(ids) + "}");
    }

    const int W = columns * 16, H = rows * 16;
    std::vector<uint8_t> rgba(static_cast<size_t>(W) * H * 4, 0);
    for (auto& p : placed)
        for (int y = 0; y < p.img->h; ++y)
            for (int x = 0; x < p.img->w; ++x) {
                char c = p.img->at(x, y);
                if (c == '.') continue;
                uint32_t rgb = pal.at(c);
                size_t o = (static_cast<size_t>(p.row * 16 + y) * W + p.col * 16 + x) * 4;
                rgba[o] = (rgb >> 16) & 0xFF, rgba[o + 1] = (rgb >> 8) & 0xFF, rgba[o + 2] = rgb & 0xFF, rgba[o + 3] = 255;
            }
    if (!stbi_write_png(argv[3], W, H, 4, rgba.data(), W * 4)) fail(std::string("cannot write ") + argv[3]);
    // TILESHEET_PREVIEW=<file.png> also writes the sheet four times larger on a grey check, for review.
    if (const char* preview = std::getenv("TILESHEET_PREVIEW")) {
        const int S = 4;
        std::vector<uint8_t> big(static_cast<size_t>(W) * S * H * S * 4);
        for (int y = 0; y < H * S; ++y)
            for (int x = 0; x < W * S; ++x) {
                const uint8_t* s = &rgba[(static_cast<size_t>(y / S) * W + x / S) * 4];
                uint8_t* d = &big[(static_cast<size_t>(y) * W * S + x) * 4];
                uint8_t bg = ((x / 8 + y / 8) % 2) ? 90 : 120;
                for (int c = 0; c < 3; ++c) d[c] = s[3] ? s[c] : bg;
                d[3] = 255;
            }
        stbi_write_png(preview, W * S, H * S, 4, big.data(), W * S * 4);
    }

    std::string image = argv[3];
    image = image.substr(image.find_last_of('/') + 1);
    std::string name = image.substr(0, image.rfind('.'));
    std::ostringstream js;
    js << "{ \"type\": \"tileset\", \"version\": \"1.8\", \"tiledversion\": \"1.8.2\",\n"
       << "  \"name\": " << jsonString(name) << ", \"tilewidth\": 16, \"tileheight\": 16, \"spacing\": 0, \"margin\": 0,\n"
       << "  \"columns\": " << columns << ", \"tilecount\": " << columns * rows << ",\n"
       << "  \"image\": " << jsonString(image) << ", \"imagewidth\": " << W << ", \"imageheight\": " << H << ",\n"
       << "  \"tiles\": [";
    bool first = true;
    for (auto& [id, t] : tiles) {
        js << (first ? "\n" : ",\n") << "    { \"id\": " << id;
        first = false;
        if (!t.props.empty()) {
            js << ", \"properties\": [";
            for (size_t i = 0; i < t.props.size(); ++i) js << (i ? ", " : "") << t.props[i];
            js << "]";
        }
        if (!t.anim.empty()) {
            js << ", \"animation\": [";
            for (size_t i = 0; i < t.anim.size(); ++i)
                js << (i ? ", " : "") << "{\"tileid\": " << t.anim[i].first << ", \"duration\": " << t.anim[i].second << "}";
            js << "]";
        }
        js << " }";
    }
    js << "\n  ]\n}\n";
    std::ofstream out(argv[4]);
    out << js.str();
    if (!out) fail(std::string("cannot write ") + argv[4]);
    return 0;
}
