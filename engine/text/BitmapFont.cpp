#include "engine/text/BitmapFont.hpp"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace ke {

namespace {

// A number at the start of `s` (after spaces), in base 10 (an optional minus) or 16; a few
// instructions a digit, as the metrics of thousands of glyphs are read when a font is first used.
bool readNumber(std::string_view& s, long& out, int base = 10) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = base == 10 && i < s.size() && s[i] == '-';
    if (negative) ++i;
    size_t first = i;
    long v = 0;
    for (; i < s.size() && i - first < 12; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : base == 16 && (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10 : -1;
        if (d < 0) break;
        v = v * base + d;
    }
    if (i == first || (i < s.size() && s[i] != ' ' && s[i] != '\r')) return false;
    out = negative ? -v : v;
    s.remove_prefix(i);
    return true;
}

// The first line that is not a comment: `font NAME size N ascent N descent N atlas FILE W H glyphs N`.
struct FontHeader {
    std::string name, atlas;
    int size = 0, ascent = 0, descent = 0, atlasW = 0, atlasH = 0, glyphs = 0;
};

// True for a font header with a size.
bool parseHeader(std::string_view line, FontHeader& h) {
    std::istringstream in{std::string(line)};
    std::string word, key;
    in >> word >> h.name;
    while (in >> key) {
        if (key == "size") in >> h.size;
        else if (key == "ascent") in >> h.ascent;
        else if (key == "descent") in >> h.descent;
        else if (key == "atlas") in >> h.atlas >> h.atlasW >> h.atlasH;
        else if (key == "glyphs") in >> h.glyphs;
    }
    return word == "font" && h.size > 0;
}

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto size = in.tellg();
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(out.data(), size));
}

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A one-bit greyscale PNG (as the font baker writes them) straight into packed rows, without
// widening every pixel to a byte. False when the file is some other kind of PNG.
bool readOneBitPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rows) {
    std::string file;
    if (!readWholeFile(path, file)) return false;
    const auto* d = reinterpret_cast<const unsigned char*>(file.data());
    if (file.size() < 33 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0 || std::memcmp(d + 12, "IHDR", 4) != 0) return false;
    w = static_cast<int>(be32(d + 16));
    h = static_cast<int>(be32(d + 20));
    if (w <= 0 || h <= 0 || w > 1 << 15 || h > 1 << 15 || d[24] != 1 || d[25] != 0 || d[28] != 0) return false;
    std::string z;
    for (size_t pos = 8; pos + 12 <= file.size();) {
        size_t len = be32(d + pos);
        if (len > file.size() - pos - 12) return false;
        if (std::memcmp(d + pos + 4, "IDAT", 4) == 0) z.append(file, pos + 8, len);
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) break;
        pos += 12 + len;
    }
    const size_t rowBytes = static_cast<size_t>(w + 7) / 8, stride = rowBytes + 1;
    int outLen = 0;
    char* raw = stbi_zlib_decode_malloc_guesssize(z.data(), static_cast<int>(z.size()), static_cast<int>(stride * h), &outLen);
    if (!raw) return false;
    bool ok = static_cast<size_t>(outLen) >= stride * h;
    rows.assign(rowBytes * h, 0);
    const auto* src = reinterpret_cast<const uint8_t*>(raw);
    for (int y = 0; ok && y < h; ++y) {
        const uint8_t* line = src + y * stride;
        uint8_t* out = rows.data() + y * rowBytes;
        const uint8_t* up = y > 0 ? out - rowBytes : nullptr;
        uint8_t filter = line[0];
        if (filter == 0) {  // what the baker writes: the row as it is
            std::memcpy(out, line + 1, rowBytes);
            continue;
        }
        for (size_t i = 0; i < rowBytes; ++i) {
            int a = i > 0 ? out[i - 1] : 0, b = up ? up[i] : 0, c = (i > 0 && up) ? up[i - 1] : 0, x = line[1 + i];
            switch (filter) {
                case 1: x += a; break;
                case 2: x += b; break;
                case 3: x += (a + b) / 2; break;
                case 4: {
                    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    x += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                    break;
                }
                default: ok = false;
            }
            out[i] = static_cast<uint8_t>(x);
        }
    }
    std::free(raw);  // stb_image allocates with malloc
    return ok;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& metricsPath) {
    std::string text;
    if (!readWholeFile(metricsPath, text)) {
        Log::error("font: cannot open " + metricsPath);
        return nullptr;
    }
    auto font = std::make_shared<BitmapFont>();
    std::string atlasName;
    int lineNo = 0;
    bool header = false;
    auto fail = [&](const std::string& what) {
        Log::error("font: " + metricsPath + ":" + std::to_string(lineNo) + ": " + what);
        return nullptr;
    };
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            FontHeader h;
            if (!parseHeader(line, h) || h.atlas.empty()) return fail("bad header");
            font->_name = h.name;
            font->_size = h.size;
            font->_ascent = h.ascent;
            font->_atlasW = h.atlasW;
            font->_atlasH = h.atlasH;
            atlasName = h.atlas;
            font->_glyphs.reserve(static_cast<size_t>(std::max(0, h.glyphs)));
            font->_index.assign(0x10000, NO_GLYPH);
            header = true;
            continue;
        }
        std::string_view s = line;
        long v[8];
        if (!readNumber(s, v[0], 16)) return fail("bad glyph line");
        for (int i = 1; i < 8; ++i)
            if (!readNumber(s, v[i])) return fail("bad glyph line");
        if (v[0] < 0 || v[0] >= 0x10000) continue;  // beyond the BMP: none in the baked fonts
        if (v[1] < 0 || v[2] < 0 || v[1] + v[3] > font->_atlasW || v[2] + v[4] > font->_atlasH)
            return fail("glyph outside the atlas");
        Glyph g;
        g.x = static_cast<uint16_t>(v[1]), g.y = static_cast<uint16_t>(v[2]);
        g.w = static_cast<uint8_t>(v[3]), g.h = static_cast<uint8_t>(v[4]);
        g.left = static_cast<int8_t>(v[5]), g.top = static_cast<int8_t>(v[6]);
        g.advance = static_cast<uint8_t>(v[7]);
        if (font->_glyphs.size() >= NO_GLYPH) return fail("more glyphs than a font can hold");
        font->_index[static_cast<size_t>(v[0])] = static_cast<uint16_t>(font->_glyphs.size());
        font->_glyphs.push_back(g);
    }
    if (!header) return fail("no header");

    std::string dir = metricsPath.substr(0, metricsPath.find_last_of('/') + 1);
    std::string atlasPath = dir + atlasName;
    int w = 0, h = 0;
    font->_rowBytes = (font->_atlasW + 7) / 8;
    if (!readOneBitPng(atlasPath, w, h, font->_atlas)) {
        // Any other PNG: read as grey and packed here, inked where at least half bright.
        int n = 0;
        unsigned char* px = stbi_load(atlasPath.c_str(), &w, &h, &n, 1);
        if (!px) {
            Log::error("font: cannot read " + atlasPath);
            return nullptr;
        }
        if (w == font->_atlasW && h == font->_atlasH) {
            font->_atlas.assign(static_cast<size_t>(font->_rowBytes) * h, 0);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (px[static_cast<size_t>(y) * w + x] >= 128)
                        font->_atlas[static_cast<size_t>(y) * font->_rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
        stbi_image_free(px);
    }
    if (w != font->_atlasW || h != font->_atlasH) {
        Log::error("font: " + atlasPath + " is not the size its metrics say");
        return nullptr;
    }
    return font;
}

int BitmapFont::readPixelSize(const std::string& metricsPath) {
    std::ifstream in(metricsPath, std::ios::binary);
    if (!in) {
        Log::error("font: cannot open " + metricsPath);
        return 0;
    }
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        FontHeader h;
        if (parseHeader(line, h)) return h.size;
        break;
    }
    Log::error("font: " + metricsPath + ":" + std::to_string(lineNo) + ": bad header");
    return 0;
}

int BitmapFont::advance(char32_t cp) const {
    if (const Glyph* g = find(cp)) return g->advance;
    if (isInvisibleControl(cp)) return 0;
    return cp < 0x1100 ? (_size + 1) / 2 : _size;
}

}  // namespace ke
