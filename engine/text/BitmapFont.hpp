#pragma once
// A baked bitmap font: the 1-bit glyph atlas and the metrics written by tools/fontbake.
// Pixels are kept on the CPU; text blocks are composed from them into small textures.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ke {

struct Glyph {
    uint16_t x = 0, y = 0;  // rectangle in the atlas
    uint8_t w = 0, h = 0;
    int8_t left = 0;        // from the pen position to the bitmap's left edge
    int8_t top = 0;         // from the top of the line to the bitmap's top edge
    uint8_t advance = 0;
};

class BitmapFont {
public:
    // Reads NAME.txt and the atlas it names from the same folder. Null (and an error logged) on failure.
    static std::shared_ptr<BitmapFont> load(const std::string& metricsPath);
    // The line height a font file declares on its header line, without reading the glyphs; 0 (and
    // an error logged) when the file cannot be read or has no header.
    static int readPixelSize(const std::string& metricsPath);

    const std::string& name() const { return _name; }
    int pixelSize() const { return _size; }  // line height in font pixels (ascent + descent)
    int ascent() const { return _ascent; }
    int glyphCount() const { return static_cast<int>(_glyphs.size()); }

    // Null when the font has no glyph for the code point.
    const Glyph* find(char32_t cp) const {
        if (cp < _index.size()) {
            uint16_t i = _index[cp];
            return i != NO_GLYPH ? &_glyphs[i] : nullptr;
        }
        return nullptr;
    }
    bool has(char32_t cp) const { return find(cp) != nullptr; }
    // Advance in font pixels; a missing glyph takes a full cell (half for the Latin range).
    int advance(char32_t cp) const;
    // Atlas pixel: true where the glyph is inked.
    bool inked(int x, int y) const {
        return (_atlas[static_cast<size_t>(y) * _rowBytes + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) != 0;
    }

private:
    std::string _name;
    int _size = 0, _ascent = 0;
    int _atlasW = 0, _atlasH = 0, _rowBytes = 0;
    std::vector<uint8_t> _atlas;    // one bit a pixel, rows of _rowBytes, the leftmost pixel in the top bit
    std::vector<Glyph> _glyphs;
    static constexpr uint16_t NO_GLYPH = 0xFFFF;
    std::vector<uint16_t> _index;   // code point -> glyph (the Basic Multilingual Plane)
};

// Code points that are not drawn at all (line breaks, carriage returns, zero-width marks).
inline bool isInvisibleControl(char32_t cp) {
    return cp == U'\r' || cp == U'\n' || cp == 0x200B || cp == 0xFEFF || cp == 0x200D;
}

}  // namespace ke
