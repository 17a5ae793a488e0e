#include "engine/text/BitmapFont.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/core/Log.hpp"
#include "engine/core/MappedFile.hpp"

namespace ke {

namespace {

constexpr size_t kIndexBytes = 256 * sizeof(uint16_t), kBlockBytes = 256 * sizeof(uint16_t);

// What is wrong with a header, or null.
const char* headerFault(const uint8_t* bytes, size_t size, FontFileHeader& h) {
    if (size < sizeof h) return "too short for a font header";
    std::memcpy(&h, bytes, sizeof h);
    if (std::memcmp(h.magic, FONT_FILE_MAGIC, sizeof h.magic) != 0) return "not a font file of this version";
    if (h.pixelSize == 0 || h.pixelSize != h.ascent + h.descent) return "its pixel size is not ascent + descent";
    if (h.atlasW == 0 || h.atlasH == 0) return "it has no atlas";
    if (h.blockCount > 256) return "more blocks than the index has entries";
    if (h.glyphCount > NO_GLYPH) return "more glyphs than its index can number";
    if (std::memchr(h.name, 0, sizeof h.name) == nullptr) return "its name is not terminated";
    return nullptr;
}

}  // namespace

std::shared_ptr<BitmapFont> BitmapFont::load(const std::string& path) {
    std::string why;
    auto file = MappedFile::open(path, &why);
    auto fail = [&](const std::string& what) {
        Log::error("font: " + path + ": " + what);
        return nullptr;
    };
    if (!file) return fail(why);
    const uint8_t* d = file->data();
    FontFileHeader h;
    if (const char* fault = headerFault(d, file->size(), h)) return fail(fault);

    const size_t rowBytes = (h.atlasW + 7u) / 8u;
    const size_t blocksAt = sizeof h + kIndexBytes, glyphsAt = blocksAt + h.blockCount * kBlockBytes;
    const size_t atlasAt = glyphsAt + size_t{h.glyphCount} * sizeof(Glyph), end = atlasAt + rowBytes * h.atlasH;
    if (file->size() != end)
        return fail(std::to_string(file->size()) + " bytes where its counts make " + std::to_string(end));

    auto font = std::make_shared<BitmapFont>();
    font->_index = reinterpret_cast<const uint16_t*>(d + sizeof h);
    font->_blocks = reinterpret_cast<const uint16_t*>(d + blocksAt);
    font->_glyphs = reinterpret_cast<const Glyph*>(d + glyphsAt);
    font->_atlas = d + atlasAt;
    for (size_t i = 0; i < 256; ++i)
        if (font->_index[i] != NO_GLYPH && font->_index[i] >= h.blockCount)
            return fail("the index names block " + std::to_string(font->_index[i]) + " of " + std::to_string(h.blockCount));
    for (size_t i = 0; i < size_t{h.blockCount} * 256; ++i)
        if (font->_blocks[i] != NO_GLYPH && font->_blocks[i] >= h.glyphCount)
            return fail("a block names glyph " + std::to_string(font->_blocks[i]) + " of " + std::to_string(h.glyphCount));
    for (uint32_t i = 0; i < h.glyphCount; ++i) {
        const Glyph& g = font->_glyphs[i];
        if (g.x + g.w > h.atlasW || g.y + g.h > h.atlasH) return fail("glyph " + std::to_string(i) + " is outside the atlas");
    }
    font->_file = std::move(file);
    font->_name = h.name;
    font->_size = h.pixelSize;
    font->_ascent = h.ascent;
    font->_glyphCount = static_cast<int>(h.glyphCount);
    font->_rowBytes = rowBytes;
    return font;
}

int BitmapFont::readPixelSize(const std::string& path) {
    uint8_t bytes[sizeof(FontFileHeader)];
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        Log::error("font: " + path + ": cannot open: " + std::system_category().message(errno));
        return 0;
    }
    size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    FontFileHeader h;
    if (const char* fault = headerFault(bytes, n, h)) {
        Log::error("font: " + path + ": " + fault);
        return 0;
    }
    return h.pixelSize;
}

int BitmapFont::advance(char32_t cp) const {
    if (const Glyph* g = find(cp)) return g->advance;
    if (isInvisibleControl(cp)) return 0;
    return cp < 0x1100 ? (_size + 1) / 2 : _size;
}

}  // namespace ke
