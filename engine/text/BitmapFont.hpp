#pragma once
// A baked bitmap font (tools/fontbake): one file, NAME.font, used where it lies in memory. Its
// glyph tables and one-bit atlas are read straight from the mapping; text blocks are composed
// from them into small textures.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>

namespace ke {

class MappedFile;

struct Glyph {
    uint16_t x = 0, y = 0;  // rectangle in the atlas
    uint8_t w = 0, h = 0;
    int8_t left = 0;        // from the pen position to the bitmap's left edge
    int8_t top = 0;         // from the top of the line to the bitmap's top edge
    uint8_t advance = 0;
    uint8_t unused = 0;
};

// NAME.font, little-endian, each part starting where the one before ends:
//   FontFileHeader
//   uint16 index[256]                 code point >> 8 -> block, NO_GLYPH where the block has none
//   uint16 blocks[blockCount][256]    code point & 0xFF -> glyph, NO_GLYPH where there is none
//   Glyph glyphs[glyphCount]          as laid out above, 10 bytes each
//   atlas: atlasH rows of (atlasW + 7) / 8 bytes, one bit a pixel, the leftmost pixel in the top bit
// Only the Basic Multilingual Plane is indexed.
struct FontFileHeader {
    char magic[8];               // FONT_FILE_MAGIC: the format and its version
    uint16_t pixelSize;          // ascent + descent
    uint16_t ascent, descent;
    uint16_t atlasW, atlasH;
    uint16_t blockCount;
    uint32_t glyphCount;
    char name[40];               // NUL-padded
};
inline constexpr char FONT_FILE_MAGIC[8] = {'K', 'E', 'S', 'F', 'O', 'N', 'T', '1'};
inline constexpr uint16_t NO_GLYPH = 0xFFFF;
static_assert(sizeof(FontFileHeader) == 64 && sizeof(Glyph) == 10 && alignof(Glyph) == 2);
static_assert(std::endian::native == std::endian::little, "font files are used as they lie: little-endian only");

class BitmapFont {
public:
    // Maps NAME.font and checks all of it. Null (and one error logged) when it cannot be read or
    // is not a whole, consistent font file.
    static std::shared_ptr<BitmapFont> load(const std::string& path);
    // The line height a font file's header declares, reading nothing else; 0 (and an error
    // logged) when the file cannot be read or has no valid header.
    static int readPixelSize(const std::string& path);

    const std::string& name() const { return _name; }
    int pixelSize() const { return _size; }  // line height in font pixels (ascent + descent)
    int ascent() const { return _ascent; }
    int glyphCount() const { return _glyphCount; }

    // Null when the font has no glyph for the code point.
    const Glyph* find(char32_t cp) const {
        if (cp > 0xFFFF) return nullptr;
        uint16_t b = _index[cp >> 8];
        if (b == NO_GLYPH) return nullptr;
        uint16_t i = _blocks[static_cast<size_t>(b) << 8 | (cp & 0xFF)];
        return i != NO_GLYPH ? &_glyphs[i] : nullptr;
    }
    bool has(char32_t cp) const { return find(cp) != nullptr; }
    // Advance in font pixels; a missing glyph takes a full cell (half for the Latin range).
    int advance(char32_t cp) const;
    // Atlas pixel: true where the glyph is inked.
    bool inked(int x, int y) const {
        return (_atlas[static_cast<size_t>(y) * _rowBytes + static_cast<size_t>(x >> 3)] & (0x80 >> (x & 7))) != 0;
    }

private:
    std::shared_ptr<const MappedFile> _file;  // everything below points into it
    std::string _name;
    int _size = 0, _ascent = 0, _glyphCount = 0;
    size_t _rowBytes = 0;
    const uint16_t* _index = nullptr;
    const uint16_t* _blocks = nullptr;
    const Glyph* _glyphs = nullptr;
    const uint8_t* _atlas = nullptr;
};

// Code points that are not drawn at all (line breaks, carriage returns, zero-width marks).
inline bool isInvisibleControl(char32_t cp) {
    return cp == U'\r' || cp == U'\n' || cp == 0x200B || cp == 0xFEFF || cp == 0x200D;
}

}  // namespace ke
