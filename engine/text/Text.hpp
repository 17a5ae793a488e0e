#pragma once
// Text in the screen pass. The baked bitmap fonts (Shinonome 12, 14 and 16 px; Misaki 8 px on
// request) are drawn at a whole number of window pixels per font pixel, so every glyph is crisp:
// the font and multiple are picked to come closest to the wanted size in reference pixels at the
// renderer's current scale.
//
//   ke::TextStyle style;                       // white, left aligned
//   style.size = 56;                           // wanted line height in reference pixels
//   ke::drawText(r, "「牢屋のカギ」を手に入れた！", {80, 1500, 1120, 0}, style);   // wraps at 1120
//   ke::drawText(r, line, box, style, typed);  // typing: only the first `typed` glyphs
//   int total = ke::glyphCount(line);          // what `typed` counts up to
//
// Layouts and the small textures of each line are cached per text, font and wrap width, so a
// label or a typing line costs one or two texture copies a line per frame.
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/text/BitmapFont.hpp"
#include "engine/text/Phrases.hpp"
#include "engine/text/TextLayout.hpp"

namespace ke {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Middle, Bottom };
enum class TextEffect { None, Shadow, Outline };

struct TextStyle {
    float size = 48;             // wanted line height in reference pixels
    int fontPixels = 0;          // 0: pick among the 12, 14 and 16 px fonts by size; else always that
                                 // font (8: the Misaki 8 px font, only ever on request)
    Color color = Color::white();
    TextEffect effect = TextEffect::None;  // a one-font-pixel drop shadow (down right) or outline
    Color effectColor = Color::black();
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;  // within the box's height, when it has one
    float lineSpacing = 0.25f;   // extra gap between lines, in line heights (rounded to font pixels)
};

// The font and the whole multiple a style is drawn with.
struct TextScale {
    const BitmapFont* font = nullptr;
    int multiple = 1;           // window pixels per font pixel
    float referencePixel = 1;   // reference pixels per font pixel
};

class TextSystem {
public:
    static TextSystem& instance();
    // Smaller fonts (Misaki 8 px) are never picked by size, only asked for by fontPixels.
    static constexpr int MIN_AUTO_FONT_PIXELS = 12;

    // Finds the baked fonts in the folder (*.font) by the line height their headers declare; each
    // font file is mapped the first time text needs that font. Without a call, the first use
    // finds the fonts of the build tree.
    bool loadFonts(const std::string& directory);
    // The font of that pixel size, or null.
    const BitmapFont* font(int pixelSize);
    // The phrase boundaries wrapped text breaks at (Phrases.hpp), read from the file; without a
    // call, the first wrapped text reads the build tree's. False when the file cannot be read
    // (text then breaks by the character rules alone).
    bool loadPhrases(const std::string& path);
    const PhraseTable& phrases();
    std::vector<int> fontSizes();

    // The font and multiple for a wanted line height in reference pixels at a reference scale
    // (Renderer::referenceScale(): window pixels per reference pixel). The closest whole multiple
    // of a font's height wins; on a tie the bigger font (more detailed kanji).
    // maxHeight > 0 (reference pixels) leaves out every choice taller than that, if any fits.
    TextScale pickScale(float sizeReference, float referenceScale, int fontPixels = 0, float maxHeight = 0);

    // The cached layout of a text wrapped at maxWidth reference pixels (0: no wrapping), at the
    // scale the style gets on that renderer. Valid until the next call. A wrapped text is broken
    // into lines once, at the base layout's own size (a 1280 x 1920 window), so it breaks the same
    // on every screen; it is drawn with the font and multiple nearest the wanted size that are no
    // larger than those, so the lines still fit.
    const TextLayout& layout(std::string_view utf8, const TextStyle& style, float maxWidth, const Renderer& r);
    // Width and height in reference pixels of the text as drawn.
    Vec2 measure(std::string_view utf8, const TextStyle& style, float maxWidth, const Renderer& r);

    // Draws in the screen pass. box.x/y is the top-left corner; with box.w > 0 the text wraps at
    // that width and aligns inside it, with box.w == 0 it does not wrap and x is the left edge,
    // centre or right edge by the alignment. box.h > 0 aligns vertically by valign.
    // visibleGlyphs >= 0 draws only the first glyphs of the layout (typing), which stays as it is.
    void draw(Renderer& r, std::string_view utf8, Rect box, const TextStyle& style, int visibleGlyphs = -1);

    // Where glyph `index` of the text drawn so starts (top-left, reference pixels); the index of
    // the glyph count gives the end of the last line (for a "more" marker after typed text).
    Vec2 caretPosition(const Renderer& r, std::string_view utf8, Rect box, const TextStyle& style, int index);

    // Drops every cached layout and texture (for example when the renderer is created again).
    void clearCache();
    size_t cacheSize() const { return _entries.size(); }
    // Bytes of line textures held; past the budget the least recently drawn texts give theirs up
    // (their layouts stay).
    size_t textureBytes() const { return _textureBytes; }
    static constexpr size_t TEXTURE_BUDGET = 24u << 20;
    // Code points asked for that the fonts lack (each is logged once).
    const std::unordered_set<char32_t>& missingGlyphs() const { return _missing; }

private:
    struct LineTexture {
        TexturePtr mask, outline;
        int x0 = 0, y0 = 0;  // texture origin from the line origin, font pixels
        int multiple = 0;    // window pixels per font pixel the texture was made for
    };
    struct Entry {
        std::string text;
        const BitmapFont* font = nullptr;
        int wrap = 0;
        TextLayout layout;
        std::vector<LineTexture> lines;
        // The line being typed: its first `partialCount` glyphs.
        int partialLine = -1, partialCount = -1;
        LineTexture partial;
        size_t textureBytes = 0;
        std::list<Entry*>::iterator lru;
    };
    Entry& entry(std::string_view utf8, const BitmapFont* font, int wrap);
    void ensureFonts();
    // Where a text's lines go on the window for a box and style (window pixels).
    struct Placement {
        Entry* entry = nullptr;
        TextScale scale;
        int k = 1, fontH = 0, gap = 0, x = 0, y = 0, boxW = 0;
        TextAlign align = TextAlign::Left;
        std::pair<int, int> lineOrigin(int line) const;
    };
    Placement place(const Renderer& r, std::string_view utf8, Rect box, const TextStyle& style);
    struct Fitted {
        TextScale scale;
        Entry* entry = nullptr;
    };
    Fitted fitted(std::string_view utf8, const TextStyle& style, float maxWidth, float referenceScale);
    void releaseTextures(Entry& e);
    LineTexture buildLine(Renderer& r, const Entry& e, int line, int count, bool outline, int multiple);

    struct FontFile {
        int pixelSize = 0;
        std::string path;
        std::shared_ptr<BitmapFont> font;  // mapped on first use
        bool failed = false;
    };
    // The font of a file, read now if it has not been; null when it cannot be read.
    const BitmapFont* fontOf(FontFile& f);
    std::vector<FontFile> _fonts;  // by pixel size, small to large
    // The fonts of a folder by their headers (none read yet); false, and logged, when there are none.
    static bool findFonts(const std::string& directory, std::vector<FontFile>& fonts);
    std::unordered_map<std::string, std::unique_ptr<Entry>> _entries;
    std::list<Entry*> _lru;  // most recently used first
    std::unordered_set<char32_t> _missing;
    SDL_Renderer* _texturesOf = nullptr;
    size_t _textureBytes = 0;
    bool _triedDefault = false;
    PhraseTable _phrases;
    bool _triedPhrases = false;
};

// Shorthands on the process-wide text system.
inline void drawText(Renderer& r, std::string_view utf8, Rect box, const TextStyle& style, int visibleGlyphs = -1) {
    TextSystem::instance().draw(r, utf8, box, style, visibleGlyphs);
}
inline Vec2 measureText(const Renderer& r, std::string_view utf8, const TextStyle& style, float maxWidth = 0) {
    return TextSystem::instance().measure(utf8, style, maxWidth, r);
}

}  // namespace ke
