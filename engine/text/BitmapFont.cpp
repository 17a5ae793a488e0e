#include "engine/text/BitmapFont.hpp"

#include <stb_image.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.hpp"

namespace ke {

namespace {

bool readNumber(std::string_view& s, long& out, int base = 10) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (ec != std::errc()) return false;
    s.remove_prefix(static_cast<size_t>(p - s.data()));
    return true;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& metricsPath) {
    std::ifstream in(metricsPath, std::ios::binary);
    if (!in) {
        Log::error("font: cannot open " + metricsPath);
        return nullptr;
    }
    auto font = std::make_shared<BitmapFont>();
    std::string line, atlasName;
    int lineNo = 0;
    bool header = false;
    auto fail = [&](const std::string& what) {
        Log::error("font: " + metricsPath + ":" + std::to_string(lineNo) + ": " + what);
        return nullptr;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        if (!header) {
            std::istringstream h(line);
            std::string word, key;
            int descent = 0, count = 0;
            h >> word >> font->_name;
            while (h >> key) {
                if (key == "size") h >> font->_size;
                else if (key == "ascent") h >> font->_ascent;
                else if (key == "descent") h >> descent;
                else if (key == "atlas") h >> atlasName >> font->_atlasW >> font->_atlasH;
                else if (key == "glyphs") h >> count;
            }
            if (word != "font" || font->_size <= 0 || atlasName.empty()) return fail("bad header");
            font->_glyphs.reserve(static_cast<size_t>(count));
            font->_index.assign(0x10000, -1);
            header = true;
            continue;
        }
        std::string_view s(line);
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
        font->_index[static_cast<size_t>(v[0])] = static_cast<int32_t>(font->_glyphs.size());
        font->_glyphs.push_back(g);
    }
    if (!header) return fail("no header");

    std::string dir = metricsPath.substr(0, metricsPath.find_last_of('/') + 1);
    std::string atlasPath = dir + atlasName;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(atlasPath.c_str(), &w, &h, &n, 1);
    if (!px) {
        Log::error("font: cannot read " + atlasPath);
        return nullptr;
    }
    if (w != font->_atlasW || h != font->_atlasH) {
        stbi_image_free(px);
        Log::error("font: " + atlasPath + " is not the size its metrics say");
        return nullptr;
    }
    font->_atlas.assign(px, px + static_cast<size_t>(w) * h);
    stbi_image_free(px);
    for (auto& p : font->_atlas) p = p >= 128;
    return font;
}

int BitmapFont::advance(char32_t cp) const {
    if (const Glyph* g = find(cp)) return g->advance;
    if (isInvisibleControl(cp)) return 0;
    return cp < 0x1100 ? (_size + 1) / 2 : _size;
}

}  // namespace ke
