// spritec: compiles the text pixel art under assets/art/ into PNG sheets and JSON atlases.
//
//   spritec --art <assets/art> --out <dir> [--contact <dir>] [--scale N] [--list <file.md>]
//
// Every subfolder of the art folder is one sheet (<folder>.png + <folder>.json in the output
// folder). The source format is described in assets/art/README.md. Errors name file and line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& msg) {
    throw SourceError(file + ":" + std::to_string(line) + ": " + msg);
}

// ---------------------------------------------------------------- palette
struct Palette {
    std::map<char, uint32_t> rgba;  // bytes R,G,B,A in memory order
    std::map<char, std::string> names;
};

Palette readPalette(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw SourceError(path.string() + ": cannot open palette");
    Palette p;
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream ss(line);
        std::string code, hex, name;
        if (!(ss >> code) || code[0] == '#') continue;
        ss >> hex >> name;
        if (code.size() != 1 || code == ".") fail(path.string(), no, "a colour code is one character other than '.'");
        if (hex.size() != 7 || hex[0] != '#') fail(path.string(), no, "colour must be #RRGGBB");
        if (p.rgba.count(code[0])) fail(path.string(), no, std::string("colour code '") + code + "' defined twice");
        unsigned v = 0;
        try {
            v = static_cast<unsigned>(std::stoul(hex.substr(1), nullptr, 16));
        } catch (...) {
            fail(path.string(), no, "colour must be #RRGGBB");
        }
        uint8_t r = (v >> 16) & 0xff, g = (v >> 8) & 0xff, b = v & 0xff;
        p.rgba[code[0]] = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | 0xff000000u;
        p.names[code[0]] = name;
    }
    return p;
}

// ---------------------------------------------------------------- images of colour codes
struct Image {
    int w = 0, h = 0;
    int px = 0, py = 0;  // pivot, pixels from the top-left
    std::vector<char> px_;  // colour codes, '.' = transparent

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), px(w_ / 2), py(h_), px_(size_t(w_) * h_, '.') {}
    char at(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? '.' : px_[size_t(y) * w + x]; }
    void set(int x, int y, char c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px_[size_t(y) * w + x] = c;
    }
    bool empty() const { return w == 0 || h == 0; }
};

void paint(Image& dst, const Image& src, int dx, int dy, bool under) {
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            char c = src.at(x, y);
            if (c == '.') continue;
            if (under && dst.at(x + dx, y + dy) != '.') continue;
            dst.set(x + dx, y + dy, c);
        }
}

void applySwap(Image& img, const std::map<char, char>& swap) {
    for (char& c : img.px_) {
        auto it = swap.find(c);
        if (it != swap.end()) c = it->second;
    }
}

Image flipX(const Image& src) {
    Image out = src;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) out.set(src.w - 1 - x, y, src.at(x, y));
    out.px = src.w - src.px;
    return out;
}

Image flipY(const Image& src) {
    Image out = src;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) out.set(x, src.h - 1 - y, src.at(x, y));
    out.py = src.h - src.py;
    return out;
}

Image shifted(const Image& src, int dx, int dy) {
    Image out = src;
    std::fill(out.px_.begin(), out.px_.end(), '.');
    paint(out, src, dx, dy, false);
    return out;
}

// ---------------------------------------------------------------- source model
struct Op {
    std::vector<std::string> args;  // args[0] is the op name
    int line = 0;
};

struct FrameDef {
    std::string name, file, sheet;
    int line = 0;
    bool composed = false;
    std::vector<std::string> rows;
    std::vector<int> rowLines;
    std::optional<std::pair<int, int>> pivot;
    std::optional<std::pair<int, int>> defaultPivot;
    std::vector<Op> ops;
};

struct AnimDef {
    std::string sprite, state, file, sheet;
    int line = 0;
    std::vector<std::string> frames;
    float time = 0.15f;
    bool loop = true;
};

struct CharacterDef {
    std::string name, file, sheet;
    int line = 0;
    std::vector<std::string> layers;
    std::vector<std::pair<std::string, std::map<char, char>>> layerSwaps;  // per layer, optional
    std::map<char, char> swap;
    int bob[3] = {0, 0, 0};
    int w = 16, h = 24;
    std::optional<std::pair<int, int>> pivot;
    float time = 0.15f;
};

struct Project {
    Palette palette;
    std::map<std::string, FrameDef> frames;
    std::vector<std::string> frameOrder;
    std::vector<AnimDef> anims;
    std::vector<CharacterDef> characters;
    std::vector<std::string> sheets;

    std::map<std::string, Image> resolved;
    std::set<std::string> resolving;
};

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream ss(line);
    std::vector<std::string> out;
    std::string t;
    while (ss >> t) {
        if (t[0] == '#') break;
        out.push_back(t);
    }
    return out;
}

int toInt(const std::string& s, const std::string& file, int line) {
    try {
        size_t used = 0;
        int v = std::stoi(s, &used);
        if (used != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (...) {
        fail(file, line, "expected a whole number, got '" + s + "'");
    }
}

float toFloat(const std::string& s, const std::string& file, int line) {
    try {
        size_t used = 0;
        float v = std::stof(s, &used);
        if (used != s.size() || !(v > 0)) throw std::invalid_argument(s);
        return v;
    } catch (...) {
        fail(file, line, "expected a positive number of seconds, got '" + s + "'");
    }
}

std::map<char, char> parseSwaps(const Project& p, const std::vector<std::string>& args, size_t from,
                                const std::string& file, int line) {
    std::map<char, char> m;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() != 3 || a[1] != '>') fail(file, line, "a swap is written a>b, got '" + a + "'");
        for (char c : {a[0], a[2]})
            if (c != '.' && !p.palette.rgba.count(c))
                fail(file, line, std::string("unknown colour code '") + c + "' in swap");
        m[a[0]] = a[2];
    }
    return m;
}

void addFrame(Project& p, FrameDef f) {
    if (p.frames.count(f.name)) {
        const FrameDef& o = p.frames[f.name];
        fail(f.file, f.line, "frame '" + f.name + "' already defined at " + o.file + ":" + std::to_string(o.line));
    }
    p.frameOrder.push_back(f.name);
    p.frames[f.name] = std::move(f);
}

void parseFile(Project& p, const fs::path& path, const std::string& sheet) {
    std::ifstream in(path);
    const std::string file = path.string();
    if (!in) throw SourceError(file + ": cannot open");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        while (!l.empty() && (l.back() == '\r' || l.back() == ' ' || l.back() == '\t')) l.pop_back();
        lines.push_back(l);
    }
    std::optional<std::pair<int, int>> defaultPivot;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int no = int(i) + 1;
        auto t = tokens(lines[i]);
        if (t.empty()) continue;
        const std::string& kw = t[0];
        if (kw == "default") {
            if (t.size() != 4 || t[1] != "pivot") fail(file, no, "expected: default pivot X Y");
            defaultPivot = {toInt(t[2], file, no), toInt(t[3], file, no)};
        } else if (kw == "frame") {
            FrameDef f;
            f.file = file;
            f.line = no;
            f.sheet = sheet;
            f.defaultPivot = defaultPivot;
            if (t.size() != 2 && !(t.size() == 5 && t[2] == "pivot"))
                fail(file, no, "expected: frame NAME [pivot X Y]");
            f.name = t[1];
            if (t.size() == 5) f.pivot = std::pair{toInt(t[3], file, no), toInt(t[4], file, no)};
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                std::string row = lines[j];
                if (row == "end") break;
                if (row.empty()) fail(file, int(j) + 1, "blank line inside frame '" + f.name + "'");
                if (row[0] == '#') continue;
                if (!f.rows.empty() && row.size() != f.rows[0].size())
                    fail(file, int(j) + 1,
                         "row is " + std::to_string(row.size()) + " pixels wide, the frame's first row is " +
                             std::to_string(f.rows[0].size()));
                for (size_t x = 0; x < row.size(); ++x)
                    if (row[x] != '.' && !p.palette.rgba.count(row[x]))
                        fail(file, int(j) + 1,
                             std::string("unknown colour code '") + row[x] + "' at column " + std::to_string(x + 1));
                f.rows.push_back(row);
                f.rowLines.push_back(int(j) + 1);
            }
            if (j == lines.size()) fail(file, no, "frame '" + f.name + "' has no 'end'");
            if (f.rows.empty()) fail(file, no, "frame '" + f.name + "' has no rows");
            i = j;
            addFrame(p, std::move(f));
        } else if (kw == "compose") {
            if (t.size() != 2) fail(file, no, "expected: compose NAME");
            FrameDef f;
            f.composed = true;
            f.file = file;
            f.line = no;
            f.sheet = sheet;
            f.name = t[1];
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                auto ot = tokens(lines[j]);
                if (ot.empty()) continue;
                if (ot[0] == "end") break;
                f.ops.push_back({ot, int(j) + 1});
            }
            if (j == lines.size()) fail(file, no, "compose '" + f.name + "' has no 'end'");
            if (f.ops.empty()) fail(file, no, "compose '" + f.name + "' is empty");
            i = j;
            addFrame(p, std::move(f));
        } else if (kw == "anim") {
            AnimDef a;
            a.file = file;
            a.line = no;
            a.sheet = sheet;
            if (t.size() < 3) fail(file, no, "expected: anim SPRITE STATE time T loop|once frames F...");
            a.sprite = t[1];
            a.state = t[2];
            size_t k = 3;
            for (; k < t.size(); ++k) {
                if (t[k] == "time" && k + 1 < t.size()) {
                    a.time = toFloat(t[++k], file, no);
                } else if (t[k] == "loop") {
                    a.loop = true;
                } else if (t[k] == "once") {
                    a.loop = false;
                } else if (t[k] == "frames") {
                    a.frames.assign(t.begin() + long(k) + 1, t.end());
                    break;
                } else {
                    fail(file, no, "unexpected '" + t[k] + "' in anim");
                }
            }
            if (a.frames.empty()) fail(file, no, "anim " + a.sprite + " " + a.state + " has no frames");
            p.anims.push_back(std::move(a));
        } else if (kw == "character") {
            if (t.size() != 2) fail(file, no, "expected: character NAME");
            CharacterDef c;
            c.name = t[1];
            c.file = file;
            c.line = no;
            c.sheet = sheet;
            size_t j = i + 1;
            for (; j < lines.size(); ++j) {
                auto ct = tokens(lines[j]);
                const int cl = int(j) + 1;
                if (ct.empty()) continue;
                if (ct[0] == "end") break;
                if (ct[0] == "layers") {
                    for (size_t k = 1; k < ct.size(); ++k) c.layers.push_back(ct[k]);
                } else if (ct[0] == "layer") {  // layer FAMILY [swap a>b ...]
                    if (ct.size() < 2) fail(file, cl, "expected: layer FAMILY [swap a>b ...]");
                    c.layers.push_back(ct[1]);
                    if (ct.size() > 2) {
                        if (ct[2] != "swap") fail(file, cl, "expected 'swap' after the layer name");
                        c.layerSwaps.push_back({ct[1], parseSwaps(p, ct, 3, file, cl)});
                    }
                } else if (ct[0] == "swap") {
                    auto m = parseSwaps(p, ct, 1, file, cl);
                    c.swap.insert(m.begin(), m.end());
                } else if (ct[0] == "bob") {
                    if (ct.size() != 4) fail(file, cl, "expected: bob A B C");
                    for (int k = 0; k < 3; ++k) c.bob[k] = toInt(ct[size_t(k) + 1], file, cl);
                } else if (ct[0] == "size") {
                    if (ct.size() != 3) fail(file, cl, "expected: size W H");
                    c.w = toInt(ct[1], file, cl);
                    c.h = toInt(ct[2], file, cl);
                    if (c.w <= 0 || c.h <= 0) fail(file, cl, "size must be positive");
                } else if (ct[0] == "pivot") {
                    if (ct.size() != 3) fail(file, cl, "expected: pivot X Y");
                    c.pivot = std::pair{toInt(ct[1], file, cl), toInt(ct[2], file, cl)};
                } else if (ct[0] == "time") {
                    if (ct.size() != 2) fail(file, cl, "expected: time SECONDS");
                    c.time = toFloat(ct[1], file, cl);
                } else {
                    fail(file, cl, "unknown line '" + ct[0] + "' in character " + c.name);
                }
            }
            if (j == lines.size()) fail(file, no, "character '" + c.name + "' has no 'end'");
            if (c.layers.empty()) fail(file, no, "character '" + c.name + "' has no layers");
            i = j;
            p.characters.push_back(std::move(c));
        } else {
            fail(file, no, "unknown line '" + kw + "' (expected frame, compose, anim, character or default)");
        }
    }
}

const Image& resolve(Project& p, const std::string& name, const std::string& file, int line);

Image build(Project& p, const FrameDef& f) {
    if (!f.composed) {
        Image img(int(f.rows[0].size()), int(f.rows.size()));
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) img.set(x, y, f.rows[size_t(y)][size_t(x)]);
        if (f.defaultPivot) std::tie(img.px, img.py) = *f.defaultPivot;
        if (f.pivot) std::tie(img.px, img.py) = *f.pivot;
        return img;
    }
    Image img;
    for (const Op& op : f.ops) {
        const auto& a = op.args;
        const std::string& kw = a[0];
        auto need = [&](size_t n) {
            if (a.size() < n) fail(f.file, op.line, "'" + kw + "' needs " + std::to_string(n - 1) + " argument(s)");
        };
        auto requireCanvas = [&]() {
            if (img.empty()) fail(f.file, op.line, "'" + kw + "' before 'base' or 'canvas'");
        };
        if (kw == "base") {
            need(2);
            img = resolve(p, a[1], f.file, op.line);
            if (a.size() > 2) {
                if (a[2] != "swap") fail(f.file, op.line, "expected 'swap' after the frame name");
                applySwap(img, parseSwaps(p, a, 3, f.file, op.line));
            }
        } else if (kw == "canvas") {
            need(3);
            img = Image(toInt(a[1], f.file, op.line), toInt(a[2], f.file, op.line));
            if (img.w <= 0 || img.h <= 0) fail(f.file, op.line, "canvas size must be positive");
        } else if (kw == "over" || kw == "under") {
            need(2);
            requireCanvas();
            Image layer = resolve(p, a[1], f.file, op.line);
            int dx = 0, dy = 0;
            size_t k = 2;
            if (a.size() >= 4 && a[2] != "swap") {
                dx = toInt(a[2], f.file, op.line);
                dy = toInt(a[3], f.file, op.line);
                k = 4;
            }
            if (k < a.size()) {
                if (a[k] != "swap") fail(f.file, op.line, "unexpected '" + a[k] + "'");
                applySwap(layer, parseSwaps(p, a, k + 1, f.file, op.line));
            }
            paint(img, layer, dx, dy, kw == "under");
        } else if (kw == "swap") {
            requireCanvas();
            applySwap(img, parseSwaps(p, a, 1, f.file, op.line));
        } else if (kw == "flipx") {
            requireCanvas();
            img = flipX(img);
        } else if (kw == "flipy") {
            requireCanvas();
            img = flipY(img);
        } else if (kw == "shift") {
            need(3);
            requireCanvas();
            img = shifted(img, toInt(a[1], f.file, op.line), toInt(a[2], f.file, op.line));
        } else if (kw == "crop") {
            need(5);
            requireCanvas();
            const int cx = toInt(a[1], f.file, op.line), cy = toInt(a[2], f.file, op.line);
            const int cw = toInt(a[3], f.file, op.line), ch = toInt(a[4], f.file, op.line);
            if (cw <= 0 || ch <= 0) fail(f.file, op.line, "crop size must be positive");
            Image out(cw, ch);
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) out.set(x, y, img.at(cx + x, cy + y));
            out.px = img.px - cx;
            out.py = img.py - cy;
            img = std::move(out);
        } else if (kw == "pivot") {
            need(3);
            requireCanvas();
            img.px = toInt(a[1], f.file, op.line);
            img.py = toInt(a[2], f.file, op.line);
        } else {
            fail(f.file, op.line, "unknown compose step '" + kw + "'");
        }
    }
    if (img.empty()) fail(f.file, f.line, "compose '" + f.name + "' makes no picture");
    return img;
}

const Image& resolve(Project& p, const std::string& name, const std::string& file, int line) {
    auto done = p.resolved.find(name);
    if (done != p.resolved.end()) return done->second;
    auto it = p.frames.find(name);
    if (it == p.frames.end()) fail(file, line, "unknown frame '" + name + "'");
    if (p.resolving.count(name)) fail(file, line, "frame '" + name + "' is made from itself");
    p.resolving.insert(name);
    Image img = build(p, it->second);
    p.resolving.erase(name);
    return p.resolved[name] = std::move(img);
}

// ---------------------------------------------------------------- characters
const char* const DIRS[3] = {"down", "up", "right"};

struct Emitted {
    std::string name;
    Image img;
};

struct SheetOut {
    std::vector<Emitted> frames;
    std::map<std::string, size_t> index;
    // sprite -> state -> anim (ordered by first appearance)
    std::vector<std::string> spriteOrder;
    std::map<std::string, std::vector<AnimDef>> sprites;
};

void emit(SheetOut& s, const std::string& name, Image img, const std::string& file, int line) {
    if (s.index.count(name)) fail(file, line, "frame '" + name + "' emitted twice");
    s.index[name] = s.frames.size();
    s.frames.push_back({name, std::move(img)});
}

void addAnim(SheetOut& s, AnimDef a) {
    auto& list = s.sprites[a.sprite];
    if (list.empty()) s.spriteOrder.push_back(a.sprite);
    for (const auto& o : list)
        if (o.state == a.state)
            fail(a.file, a.line, "sprite " + a.sprite + " already has state " + a.state + " (" + o.file + ":" +
                                     std::to_string(o.line) + ")");
    list.push_back(std::move(a));
}

void expandCharacter(Project& p, SheetOut& s, const CharacterDef& c) {
    std::map<std::string, Image> dirFrames;
    for (int d = 0; d < 3; ++d)
        for (int i = 0; i < 3; ++i) {
            Image img(c.w, c.h);
            if (c.pivot) std::tie(img.px, img.py) = *c.pivot;
            bool any = false;
            for (const std::string& fam : c.layers) {
                std::string exact = fam + "_" + DIRS[d] + "_" + std::to_string(i);
                std::string perDir = fam + "_" + DIRS[d];
                Image layer;
                if (p.frames.count(exact)) {
                    layer = resolve(p, exact, c.file, c.line);
                } else if (p.frames.count(perDir)) {
                    layer = shifted(resolve(p, perDir, c.file, c.line), 0, c.bob[i]);
                } else if (p.frames.count(fam + "_" + std::to_string(i))) {  // the same in every direction
                    layer = resolve(p, fam + "_" + std::to_string(i), c.file, c.line);
                } else if (p.frames.count(fam)) {
                    layer = shifted(resolve(p, fam, c.file, c.line), 0, c.bob[i]);
                } else {
                    continue;
                }
                for (const auto& [lname, sw] : c.layerSwaps)
                    if (lname == fam) applySwap(layer, sw);
                paint(img, layer, 0, 0, false);
                any = true;
            }
            if (!any)
                fail(c.file, c.line,
                     "character " + c.name + ": no layer has a frame for " + DIRS[d] + " " + std::to_string(i));
            applySwap(img, c.swap);
            dirFrames[std::string(DIRS[d]) + std::to_string(i)] = img;
            if (d == 2) dirFrames["left" + std::to_string(i)] = flipX(img);
        }
    for (const char* d : {"down", "up", "right", "left"})
        for (int i = 0; i < 3; ++i) {
            std::string key = std::string(d) + std::to_string(i);
            emit(s, c.name + "/" + key, dirFrames[key], c.file, c.line);
            p.resolved[c.name + "/" + key] = dirFrames[key];  // usable in compositions (portraits)
            p.frames[c.name + "/" + key].name = c.name + "/" + key;
        }
    auto state = [&](const std::string& st, std::vector<std::string> fr, bool loop) {
        AnimDef a;
        a.sprite = c.name;
        a.state = st;
        a.file = c.file;
        a.line = c.line;
        a.sheet = c.sheet;
        a.time = c.time;
        a.loop = loop;
        for (auto& f : fr) a.frames.push_back(c.name + "/" + f);
        addAnim(s, std::move(a));
    };
    state("Default", {"down1"}, true);
    const std::pair<const char*, const char*> dirs[4] = {{"Up", "up"}, {"Right", "right"}, {"Down", "down"}, {"Left", "left"}};
    for (auto [st, d] : dirs) {
        std::string D = d;
        state(std::string("Walk") + st, {D + "0", D + "1", D + "2", D + "1"}, true);
    }
    for (auto [st, d] : dirs) state(std::string("Idle") + st, {std::string(d) + "1"}, true);
}

// ---------------------------------------------------------------- packing and output
struct Placed {
    int x, y;
};

std::vector<Placed> pack(const std::vector<Emitted>& frames, int& outW, int& outH) {
    const int pad = 1;
    long area = 0;
    int maxW = 0;
    for (auto& f : frames) {
        area += long(f.img.w + pad) * (f.img.h + pad);
        maxW = std::max(maxW, f.img.w + pad);
    }
    int w = 128;
    while (long(w) * w < area * 5 / 4 || w < maxW + pad) w *= 2;
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return frames[a].img.h > frames[b].img.h; });
    std::vector<Placed> out(frames.size());
    int x = pad, y = pad, shelf = 0;
    for (size_t i : order) {
        const Image& im = frames[i].img;
        if (x + im.w + pad > w) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        out[i] = {x, y};
        x += im.w + pad;
        shelf = std::max(shelf, im.h);
    }
    outW = w;
    outH = y + shelf + pad;
    return out;
}

void blit(std::vector<uint32_t>& dst, int dw, const Image& img, int ox, int oy, const Palette& pal, int scale = 1) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            char c = img.at(x, y);
            if (c == '.') continue;
            uint32_t v = pal.rgba.at(c);
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) dst[size_t(oy + y * scale + sy) * dw + ox + x * scale + sx] = v;
        }
}

void writePng(const fs::path& path, int w, int h, const std::vector<uint32_t>& px) {
    if (!stbi_write_png(path.string().c_str(), w, h, 4, px.data(), w * 4))
        throw SourceError(path.string() + ": cannot write PNG");
}

void writeSheet(const fs::path& outDir, const std::string& name, const SheetOut& s, const Palette& pal) {
    int w = 0, h = 0;
    auto placed = pack(s.frames, w, h);
    std::vector<uint32_t> px(size_t(w) * h, 0);
    ordered_json j;
    j["image"] = name + ".png";
    j["width"] = w;
    j["height"] = h;
    ordered_json frames = ordered_json::object();
    for (size_t i = 0; i < s.frames.size(); ++i) {
        const Image& im = s.frames[i].img;
        blit(px, w, im, placed[i].x, placed[i].y, pal);
        frames[s.frames[i].name] = {{"x", placed[i].x}, {"y", placed[i].y}, {"w", im.w}, {"h", im.h},
                                    {"px", im.px}, {"py", im.py}};
    }
    j["frames"] = frames;
    ordered_json sprites = ordered_json::object();
    for (const auto& sp : s.spriteOrder) {
        ordered_json states = ordered_json::object();
        for (const auto& a : s.sprites.at(sp))
            states[a.state] = {{"frames", a.frames}, {"frameTime", a.time}, {"loop", a.loop}};
        sprites[sp] = states;
    }
    j["sprites"] = sprites;
    writePng(outDir / (name + ".png"), w, h, px);
    std::ofstream(outDir / (name + ".json")) << j.dump(1) << "\n";
}

// A review picture: every sprite's states in rows (each state's distinct frames), then the loose
// frames, on a checkerboard so transparency shows, scaled up.
void writeContact(const fs::path& path, const SheetOut& s, const Palette& pal, int scale, const std::set<std::string>& only) {
    const int gap = 2, maxRow = 400;
    std::vector<std::vector<size_t>> rows;
    std::set<size_t> used;
    for (const auto& sp : s.spriteOrder) {
        std::vector<size_t> row;
        std::set<size_t> inRow;
        for (const auto& a : s.sprites.at(sp))
            for (const auto& f : a.frames) {
                size_t i = s.index.at(f);
                if (inRow.insert(i).second) row.push_back(i);
                used.insert(i);
            }
        if (only.empty() || only.count(sp)) rows.push_back(row);
    }
    std::vector<size_t> loose;
    for (size_t i = 0; i < s.frames.size(); ++i)
        if (!used.count(i)) loose.push_back(i);
    if (!loose.empty() && (only.empty() || only.count("@loose"))) rows.push_back(loose);  // frames in no animation
    // wrap rows
    struct Cell {
        size_t i;
        int x, y;
    };
    std::vector<Cell> cells;
    int W = 0, y = gap;
    for (auto& row : rows) {
        int x = gap, rh = 0;
        for (size_t i : row) {
            const Image& im = s.frames[i].img;
            if (x + im.w > maxRow && x > gap) {
                y += rh + gap;
                x = gap;
                rh = 0;
            }
            cells.push_back({i, x, y});
            x += im.w + gap;
            rh = std::max(rh, im.h);
            W = std::max(W, x);
        }
        y += rh + gap * 2;
    }
    const int H = y;
    if (cells.empty()) return;  // nothing of this sheet was asked for
    std::vector<uint32_t> px(size_t(W * scale) * H * scale);
    for (int yy = 0; yy < H * scale; ++yy)
        for (int xx = 0; xx < W * scale; ++xx) {
            bool dark = ((xx / (scale * 4)) + (yy / (scale * 4))) % 2;
            px[size_t(yy) * W * scale + xx] = dark ? 0xff5a4e4a : 0xff6e6260;
        }
    for (auto& c : cells) blit(px, W * scale, s.frames[c.i].img, c.x * scale, c.y * scale, pal, scale);
    writePng(path, W * scale, H * scale, px);
}

int run(int argc, char** argv) {
    fs::path art, out, contact, list;
    int scale = 3;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw SourceError("missing value after " + a);
            return argv[++i];
        };
        if (a == "--art") art = next();
        else if (a == "--out") out = next();
        else if (a == "--contact") contact = next();
        else if (a == "--list") list = next();
        else if (a == "--only") {  // contact sheets of these sprites only (comma separated)
            std::stringstream ss(next());
            for (std::string n; std::getline(ss, n, ',');) only.insert(n);
        } else if (a == "--scale") scale = std::max(1, std::atoi(next().c_str()));
        else throw SourceError("usage: spritec --art DIR --out DIR [--contact DIR] [--scale N] [--only A,B] [--list FILE]");
    }
    if (art.empty() || out.empty()) throw SourceError("usage: spritec --art DIR --out DIR [--contact DIR] [--scale N] [--only A,B] [--list FILE]");

    Project p;
    p.palette = readPalette(art / "palette.txt");
    std::vector<fs::path> dirs;
    for (auto& e : fs::directory_iterator(art))
        if (e.is_directory()) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    for (auto& d : dirs) {
        std::vector<fs::path> files;
        for (auto& e : fs::recursive_directory_iterator(d))
            if (e.is_regular_file() && e.path().extension() == ".spr") files.push_back(e.path());
        if (files.empty()) continue;
        std::sort(files.begin(), files.end());
        std::string sheet = d.filename().string();
        p.sheets.push_back(sheet);
        for (auto& f : files) parseFile(p, f, sheet);
    }

    std::map<std::string, SheetOut> sheets;
    for (auto& c : p.characters) expandCharacter(p, sheets[c.sheet], c);
    for (const auto& name : p.frameOrder) {
        const FrameDef& f = p.frames.at(name);
        const Image& img = resolve(p, name, f.file, f.line);
        if (name[0] != '_') emit(sheets[f.sheet], name, img, f.file, f.line);
    }
    for (auto& a : p.anims) {
        SheetOut& s = sheets[a.sheet];
        for (auto& f : a.frames)
            if (!s.index.count(f))
                fail(a.file, a.line, "frame '" + f + "' is not on sheet " + a.sheet + " (unknown or a '_' building block)");
        addAnim(s, a);
    }

    fs::create_directories(out);
    if (!contact.empty()) fs::create_directories(contact);
    std::ofstream md;
    if (!list.empty()) md.open(list);
    for (auto& [name, s] : sheets) {
        if (s.frames.empty()) continue;
        writeSheet(out, name, s, p.palette);
        if (!contact.empty()) writeContact(contact / ("contact_" + name + ".png"), s, p.palette, scale, only);
        if (md) {
            md << "### " << name << "\n\n";
            for (auto& sp : s.spriteOrder) {
                md << "- `" << sp << "`:";
                for (auto& a : s.sprites.at(sp)) md << " " << a.state;
                md << "\n";
            }
            md << "\n";
        }
        std::cout << "spritec: " << name << ": " << s.frames.size() << " frames, " << s.spriteOrder.size()
                  << " sprites\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "spritec: " << e.what() << "\n";
        return 1;
    }
}
