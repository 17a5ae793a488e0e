/*
 * Turns UTF-8 text into line textures and draws them at whole multiples of a bitmap font's pixels.
 * A call passes through fitted(), which picks font and multiple and breaks the lines, then
 * entry(), which finds or builds the cached layout; place() adds window positions, and draw()
 * builds the textures a line lacks. Measuring and caret queries take the same path but create no
 * textures. Entries are shared through one map and one recency list, and a later lookup may evict
 * an entry, so references to them are short-lived. Fonts and the phrase table load on first need,
 * and replacing either empties the cache.
 */
#include "engine/text/Text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/text/Utf8.hpp"

#ifndef KESTRUNE_FONT_DIR
// Used when the build defines no folder; being relative, it resolves against the working
// directory.
#define KESTRUNE_FONT_DIR "assets/fonts"
#endif

namespace ke {

namespace {
// Counts entries, not bytes. A wrapped text can take two: one for the base layout that decides its
// lines and one for the layout drawn.
constexpr size_t kCacheCapacity = 192;
// Textures hold plain white and the colour is passed in when drawing, so a change of colour needs
// no rebuild.
constexpr uint32_t kInk = 0xFFFFFFFFu;
// Four bytes a pixel: a 60 x 54 texture counts 12960. Null counts zero, so a line without an
// outline can be summed the same way.
size_t bytesOf(const TexturePtr& t) { return t ? static_cast<size_t>(t->width()) * t->height() * 4 : 0; }
}  // namespace

TextSystem& TextSystem::instance() {
    static TextSystem t;
    return t;
}

bool TextSystem::findFonts(const std::string& directory, std::vector<FontFile>& fonts) {
    namespace fs = std::filesystem;
    // With an error code, a folder that cannot be opened gives an empty range instead of an
    // exception, and ends in the "no fonts" error below.
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(directory, ec))
        if (f.path().extension() == ".font") files.push_back(f.path());
    // Directory order is unspecified. Sorting the paths makes the same file win on every run when
    // two declare the same size.
    std::sort(files.begin(), files.end());
    fonts.clear();
    for (const auto& p : files)
        if (int size = BitmapFont::readPixelSize(p.string())) {
            // One font per size is a rule the cache leans on: entry() puts only the pixel size in
            // its key, not the font.
            bool dup = std::any_of(fonts.begin(), fonts.end(), [&](auto& o) { return o.pixelSize == size; });
            if (!dup) fonts.push_back(FontFile{size, p.string()});
        }
    if (fonts.empty()) {
        Log::error("text: no fonts in " + directory);
        return false;
    }
    std::sort(fonts.begin(), fonts.end(), [](auto& a, auto& b) { return a.pixelSize < b.pixelSize; });
    return true;
}

bool TextSystem::loadFonts(const std::string& directory) {
    std::vector<FontFile> fonts;
    if (!findFonts(directory, fonts)) return false;
    // Entries hold raw pointers to the fonts that _fonts owns, so they have to go before the list
    // is replaced. A failed search returns earlier and leaves the old fonts and cache in place.
    clearCache();
    _fonts = std::move(fonts);
    return true;
}

// The failed flag makes a bad file cost one attempt and one log message instead of one per draw,
// and pickScale() uses it to pass over that file.
const BitmapFont* TextSystem::fontOf(FontFile& f) {
    if (!f.font && !f.failed) {
        f.font = BitmapFont::load(f.path);  // logs what is wrong
        f.failed = !f.font;
    }
    return f.font.get();
}

void TextSystem::ensureFonts() {
    // The flag is set whatever the outcome, so a missing folder is not searched again on every
    // call. Fonts loaded explicitly beforehand keep the default from being looked for at all.
    if (_fonts.empty() && !_triedDefault) {
        _triedDefault = true;
        loadFonts(KESTRUNE_FONT_DIR);
    }
}

bool TextSystem::loadPhrases(const std::string& path) {
    // Set even if the load fails, so phrases() does not read the default file afterwards.
    _triedPhrases = true;
    clearCache();  // layouts made without the table
    if (_phrases.load(path)) return true;
    Log::line("text: no phrase table at " + path + "; text breaks by the character rules");
    return false;
}

const PhraseTable& TextSystem::phrases() {
    // entry() comes here halfway through building a wrapped layout, so the cache must not be
    // cleared at this point. Entries already cached are unwrapped and do not depend on the table.
    if (!_triedPhrases) {
        // Read before the first layout is cached (nothing to drop yet).
        _triedPhrases = true;
        if (!_phrases.load(KESTRUNE_PHRASE_FILE))
            Log::line("text: no phrase table at " KESTRUNE_PHRASE_FILE "; text breaks by the character rules");
    }
    return _phrases;
}

// Matches the exact size; null also when the file exists but could not be read.
const BitmapFont* TextSystem::font(int pixelSize) {
    ensureFonts();
    for (auto& f : _fonts)
        if (f.pixelSize == pixelSize) return fontOf(f);
    return nullptr;
}

// Sizes come out in ascending order. A font not read yet is listed too, so font() may still return
// null for one of them.
std::vector<int> TextSystem::fontSizes() {
    ensureFonts();
    std::vector<int> out;
    for (auto& f : _fonts)
        if (!f.failed) out.push_back(f.pixelSize);
    return out;
}

// Example with fonts of 12, 14 and 16 px at scale 1: size 56 gives 14 x 4 = 56 exactly. Size 48 is
// met by both 12 x 4 and 16 x 3, and the tie goes to 16 x 3.
TextScale TextSystem::pickScale(float sizeReference, float referenceScale, int fontPixels, float maxHeight) {
    ensureFonts();
    TextScale best;
    FontFile* bestFile = nullptr;
    float bestErr = 1e30f;
    float wanted = std::max(1.0f, sizeReference * referenceScale);  // window pixels
    for (auto& f : _fonts) {
        if (f.failed) continue;
        // An explicit fontPixels must match exactly, with no fallback to another size; otherwise
        // fonts under the automatic minimum are skipped.
        if (fontPixels > 0 ? f.pixelSize != fontPixels : f.pixelSize < MIN_AUTO_FONT_PIXELS) continue;
        int px = f.pixelSize;
        int k0 = std::max(1, static_cast<int>(std::lround(wanted / px)));
        // The neighbours of the nearest multiple are tried as well, because maxHeight may rule out
        // the nearest one while the next smaller still fits.
        for (int k = std::max(1, k0 - 1); k <= k0 + 1; ++k) {
            if (maxHeight > 0 && referenceScale > 0 && px * k / referenceScale > maxHeight + 1e-3f) continue;
            float err = std::fabs(static_cast<float>(px * k) - wanted);
            // Fonts are visited small to large; an equal error goes to the bigger font.
            if (err < bestErr - 1e-3f || (std::fabs(err - bestErr) <= 1e-3f && bestFile && px > bestFile->pixelSize)) {
                bestErr = err;
                bestFile = &f;
                best.multiple = k;
            }
        }
    }
    // Only the chosen font is read; one that cannot be is left out and the choice made again.
    if (!bestFile && maxHeight > 0) return pickScale(sizeReference, referenceScale, fontPixels);
    // The recursion ends because fontOf() has just marked this file as failed, so each round has
    // one candidate fewer. With none left, the result carries a null font, which callers check.
    if (bestFile && !(best.font = fontOf(*bestFile))) return pickScale(sizeReference, referenceScale, fontPixels, maxHeight);
    best.referencePixel = referenceScale > 0 ? best.multiple / referenceScale : static_cast<float>(best.multiple);
    return best;
}

TextSystem::Entry& TextSystem::entry(std::string_view utf8, const BitmapFont* font, int wrap) {
    // The key is text, a zero byte, pixel size, a colon and wrap width, so "Hi" in the 16 px font
    // at wrap 373 ends in "16:373". The eviction below rebuilds the same key from the entry's
    // fields; change both together.
    std::string key(utf8);
    key.push_back('\0');
    key += std::to_string(font->pixelSize());
    key.push_back(':');
    key += std::to_string(wrap);
    auto it = _entries.find(key);
    if (it != _entries.end()) {
        Entry* e = it->second.get();
        // Splicing moves the list node without invalidating iterators, so e->lru stays correct.
        if (e->lru != _lru.begin()) _lru.splice(_lru.begin(), _lru, e->lru);
        return *e;
    }
    // Room is made before the new entry is added, so the map never grows past its capacity. Any
    // Entry reference from an earlier call may die here.
    while (_entries.size() >= kCacheCapacity && !_lru.empty()) {
        Entry* old = _lru.back();
        _lru.pop_back();
        std::string oldKey(old->text);
        oldKey.push_back('\0');
        oldKey += std::to_string(old->font->pixelSize());
        oldKey.push_back(':');
        oldKey += std::to_string(old->wrap);
        // Goes before the erase, so that the entry's share is taken off the _textureBytes total.
        releaseTextures(*old);
        _entries.erase(oldKey);
    }
    auto e = std::make_unique<Entry>();
    e->text = std::string(utf8);
    e->font = font;
    e->wrap = wrap;
    // Wrap 0 passes no phrase table, so text that does not wrap never causes the phrase file to be
    // read.
    e->layout = layoutText(*font, utf8, wrap, wrap > 0 ? &phrases() : nullptr);
    // One empty texture slot per line, filled by draw() when the line is first shown whole.
    e->lines.resize(e->layout.lines.size());
    for (const LaidGlyph& g : e->layout.glyphs)
        if (!font->has(g.cp) && !isInvisibleControl(g.cp) && _missing.insert(g.cp).second) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(g.cp));
            std::string ch;
            utf8::append(ch, g.cp);
            Log::error(std::string("text: the font has no glyph for ") + buf + " '" + ch + "' (in \"" + e->text + "\")");
        }
    // The list keeps a raw pointer to the heap object, which stays put when the unique_ptr moves
    // into the map.
    _lru.push_front(e.get());
    e->lru = _lru.begin();
    Entry& ref = *e;
    _entries.emplace(std::move(key), std::move(e));
    return ref;
}

void TextSystem::releaseTextures(Entry& e) {
    for (auto& l : e.lines) l = LineTexture{};
    e.partial = LineTexture{};
    // With these at -1, draw() rebuilds the partial line; it does not test that texture's mask for
    // null.
    e.partialLine = e.partialCount = -1;
    _textureBytes -= std::min(_textureBytes, e.textureBytes);
    e.textureBytes = 0;
}

// References handed out by layout() are dead after this. The fonts and the record of missing
// glyphs are kept.
void TextSystem::clearCache() {
    _entries.clear();
    _lru.clear();
    _textureBytes = 0;
    _texturesOf = nullptr;
}

TextSystem::Fitted TextSystem::fitted(std::string_view utf8, const TextStyle& style, float maxWidth, float s) {
    Fitted f;
    if (maxWidth <= 0) {
        f.scale = pickScale(style.size, s, style.fontPixels);
        if (f.scale.font) f.entry = &entry(utf8, f.scale.font, 0);
        return f;
    }
    // The lines as they break in the base layout's own window (one window pixel a reference pixel).
    TextScale base = pickScale(style.size, 1.0f, style.fontPixels);
    if (!base.font) return f;
    // Reference pixels become font pixels: 1120 at multiple 3 gives 373. The small addition keeps
    // rounding error from losing a pixel in floor, and the minimum of 1 avoids 0, which would mean
    // no wrapping.
    int baseWrap = std::max(1, static_cast<int>(std::floor(maxWidth / base.multiple + 1e-3f)));
    std::u32string broken;
    {
        // The text is copied out within this block because the entry() call further down may evict
        // this layout.
        const TextLayout& l = entry(utf8, base.font, baseWrap).layout;
        for (size_t li = 0; li < l.lines.size(); ++li) {
            if (li > 0) broken.push_back(U'\n');
            const LaidLine& line = l.lines[li];
            // Trailing spaces are glyphs too and are copied, so glyph indices match those of the
            // original text, which typing and caret positions count on.
            for (int i = line.first; i < line.first + line.count; ++i) broken.push_back(l.glyphs[static_cast<size_t>(i)].cp);
        }
    }
    // The limit is the base height. Example: base 16 x 3 = 48 at scale 1.1 wants 52.8 window
    // pixels; 14 x 4 = 56 is nearest but too tall, so 16 x 3 is chosen again.
    f.scale = pickScale(style.size, s, style.fontPixels, static_cast<float>(base.font->pixelSize() * base.multiple));
    if (!f.scale.font) return f;
    // Drawn no larger than laid out, each line fits; the wrap only guards a font of other shapes.
    int wrap = std::max(1, static_cast<int>(std::floor(maxWidth * s / f.scale.multiple + 1e-3f)));
    f.entry = &entry(utf8::encode(broken), f.scale.font, wrap);
    return f;
}

const TextLayout& TextSystem::layout(std::string_view utf8, const TextStyle& style, float maxWidth, const Renderer& r) {
    // Gives callers a valid reference to return when no font could be loaded.
    static const TextLayout empty;
    Fitted f = fitted(utf8, style, maxWidth, r.referenceScale());
    return f.entry ? f.entry->layout : empty;
}

Vec2 TextSystem::measure(std::string_view utf8, const TextStyle& style, float maxWidth, const Renderer& r) {
    Fitted f = fitted(utf8, style, maxWidth, r.referenceScale());
    if (!f.entry) return {};
    TextScale sc = f.scale;
    const TextLayout& l = f.entry->layout;
    int h = sc.font->pixelSize();
    int gap = static_cast<int>(std::lround(style.lineSpacing * h));
    int lines = static_cast<int>(l.lines.size());
    // Two lines of a 16 px font at spacing 0.25 are 2 x 16 + 4 = 36 font pixels, or 108 reference
    // pixels at 3 each. Empty text still lays out as one line, so it has a height.
    return {l.width * sc.referencePixel, (lines * h + std::max(0, lines - 1) * gap) * sc.referencePixel};
}

TextSystem::LineTexture TextSystem::buildLine(Renderer& r, const Entry& e, int lineIndex, int count, bool outline, int k) {
    const BitmapFont& f = *e.font;
    const LaidLine& line = e.layout.lines[static_cast<size_t>(lineIndex)];
    const int h = f.pixelSize();
    // Bounds of everything drawn, one pixel of margin all round for the outline.
    int x0 = 0, y0 = 0, x1 = 0, y1 = h;
    // This loop must cover whatever the drawing loop below inks, because set() writes relative to
    // these bounds without checking them.
    for (int i = line.first; i < line.first + count; ++i) {
        const LaidGlyph& g = e.layout.glyphs[static_cast<size_t>(i)];
        if (const Glyph* gl = f.find(g.cp)) {
            x0 = std::min(x0, g.x + gl->left);
            x1 = std::max(x1, g.x + gl->left + gl->w);
            y0 = std::min(y0, static_cast<int>(gl->top));
            y1 = std::max(y1, gl->top + gl->h);
        } else {
            x1 = std::max(x1, g.x + f.advance(g.cp));
        }
    }
    x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
    int w = x1 - x0, th = y1 - y0;
    std::vector<uint32_t> px(static_cast<size_t>(w) * th, 0);
    auto set = [&](int x, int y) { px[static_cast<size_t>(y - y0) * w + (x - x0)] = kInk; };
    for (int i = line.first; i < line.first + count; ++i) {
        const LaidGlyph& g = e.layout.glyphs[static_cast<size_t>(i)];
        if (const Glyph* gl = f.find(g.cp)) {
            for (int gy = 0; gy < gl->h; ++gy)
                for (int gx = 0; gx < gl->w; ++gx)
                    if (f.inked(gl->x + gx, gl->y + gy)) set(g.x + gl->left + gx, gl->top + gy);
        } else if (!isInvisibleControl(g.cp)) {
            // No glyph: an empty box, so the gap is visible on screen.
            int bx0 = g.x + 1, bx1 = g.x + f.advance(g.cp) - 2, by0 = 1, by1 = f.ascent() - 1;
            for (int x = bx0; x <= bx1; ++x) set(x, by0), set(x, by1);
            for (int y = by0; y <= by1; ++y) set(bx0, y), set(bx1, y);
        }
    }
    // Textures hold window pixels (each font pixel k x k), so drawing is a plain copy: no
    // scaling, which is also the fast path of software renderers.
    auto upload = [&](const std::vector<uint32_t>& src) {
        std::vector<uint32_t> big(static_cast<size_t>(w) * k * th * k);
        for (int y = 0; y < th * k; ++y) {
            // Integer division repeats each font pixel: with k = 3, window columns 0 to 2 all read
            // font column 0.
            const uint32_t* row = &src[static_cast<size_t>(y / k) * w];
            uint32_t* dst = &big[static_cast<size_t>(y) * w * k];
            for (int x = 0; x < w * k; ++x) dst[x] = row[x / k];
        }
        return r.createTexture(w * k, th * k, std::move(big));
    };
    LineTexture out;
    out.x0 = x0;
    out.y0 = y0;
    out.multiple = k;
    out.mask = upload(px);
    if (outline) {
        // A pixel is inked if it or one of its eight neighbours is. The result has the mask's size
        // and origin, so draw() places both at the same point.
        std::vector<uint32_t> grown(px.size(), 0);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < w; ++x) {
                bool any = false;
                for (int dy = -1; dy <= 1 && !any; ++dy)
                    for (int dx = -1; dx <= 1 && !any; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        any = sx >= 0 && sy >= 0 && sx < w && sy < th && px[static_cast<size_t>(sy) * w + sx];
                    }
                if (any) grown[static_cast<size_t>(y) * w + x] = kInk;
            }
        out.outline = upload(grown);
    }
    return out;
}

TextSystem::Placement TextSystem::place(const Renderer& r, std::string_view utf8, Rect box, const TextStyle& style) {
    Placement p;
    const float s = r.referenceScale();
    Fitted f = fitted(utf8, style, box.w, s);
    p.scale = f.scale;
    if (!p.scale.font || !f.entry) return p;
    p.k = p.scale.multiple;
    p.entry = f.entry;
    p.fontH = p.scale.font->pixelSize();
    p.gap = static_cast<int>(std::lround(style.lineSpacing * p.fontH));
    const int lines = static_cast<int>(p.entry->layout.lines.size());
    // Computed in font pixels and then multiplied, so every line starts a whole number of font
    // pixels below the first.
    const int blockH = (lines * p.fontH + std::max(0, lines - 1) * p.gap) * p.k;
    const Vec2 origin = r.referenceToWindow({box.x, box.y});
    p.x = static_cast<int>(std::lround(origin.x));
    p.y = static_cast<int>(std::lround(origin.y));
    p.boxW = box.w > 0 ? static_cast<int>(std::lround(box.w * s)) : 0;
    const int boxH = static_cast<int>(std::lround(box.h * s));
    // A block taller than its box gives a negative offset and sticks out about equally above and
    // below.
    if (box.h > 0 && style.valign == TextVAlign::Middle) p.y += (boxH - blockH) / 2;
    if (box.h > 0 && style.valign == TextVAlign::Bottom) p.y += boxH - blockH;
    p.align = style.align;
    return p;
}

std::pair<int, int> TextSystem::Placement::lineOrigin(int li) const {
    int lx = x;
    int lineW = entry->layout.lines[static_cast<size_t>(li)].width * k;
    // A 120-pixel line in a 300-pixel box moves right by 90 when centred and 180 when right
    // aligned. Without a box width the offsets are -60 and -120, measured from x.
    if (align == TextAlign::Center) lx += boxW > 0 ? (boxW - lineW) / 2 : -lineW / 2;
    if (align == TextAlign::Right) lx += boxW > 0 ? boxW - lineW : -lineW;
    return {lx, y + li * (fontH + gap) * k};
}

Vec2 TextSystem::caretPosition(const Renderer& r, std::string_view utf8, Rect box, const TextStyle& style, int glyph) {
    Placement p = place(r, utf8, box, style);
    if (!p.entry) return {box.x, box.y};
    const TextLayout& l = p.entry->layout;
    int n = static_cast<int>(l.glyphs.size());
    glyph = std::clamp(glyph, 0, n);
    int li = 0, fx = 0;
    if (glyph < n) {
        li = l.glyphs[static_cast<size_t>(glyph)].line;
        fx = l.glyphs[static_cast<size_t>(glyph)].x;
    } else if (!l.lines.empty()) {
        li = static_cast<int>(l.lines.size()) - 1;
        // This width leaves out trailing spaces, so the end position sits right after the last
        // visible character.
        fx = l.lines.back().width;
    }
    auto [lx, ly] = p.lineOrigin(li);
    return r.windowToReference({static_cast<float>(lx + fx * p.k), static_cast<float>(ly)});
}

void TextSystem::draw(Renderer& r, std::string_view utf8, Rect box, const TextStyle& style, int visibleGlyphs) {
    if (!r.ready() || style.color.a <= 0 || visibleGlyphs == 0) return;
    // Must come before place(): clearing afterwards would destroy the entry it returned.
    // clearCache() also resets _texturesOf, hence the assignment after it.
    if (r.sdl() != _texturesOf) {
        // Textures belong to one SDL renderer.
        clearCache();
        _texturesOf = r.sdl();
    }
    const Placement p = place(r, utf8, box, style);
    if (!p.entry) return;
    const float s = r.referenceScale();
    const int k = p.k;
    Entry& e = *p.entry;
    const TextLayout& l = e.layout;
    const int lines = static_cast<int>(l.lines.size());

    const bool outline = style.effect == TextEffect::Outline;
    Color effect = style.effectColor;
    // The shadow or outline fades together with the text.
    effect.a *= style.color.a;
    auto blit = [&](const TexturePtr& t, int x, int y, Color c) {
        if (!t) return;
        Vec2 at = r.windowToReference({static_cast<float>(x), static_cast<float>(y)});
        // Dividing the window-pixel size by the scale gives the reference size that lands on the
        // same number of window pixels.
        Rect dst{at.x, at.y, t->width() / s, t->height() / s};
        r.drawScreen(TextureRegion{t, {0, 0, t->width(), t->height()}}, dst, c);
    };

    for (int li = 0; li < lines; ++li) {
        const LaidLine& line = l.lines[static_cast<size_t>(li)];
        int count = line.count;
        if (visibleGlyphs >= 0) {
            if (line.first >= visibleGlyphs) break;
            // With 13 glyphs visible, a line that starts at glyph 10 and has 8 shows 3.
            count = std::min(count, visibleGlyphs - line.first);
        }
        if (count <= 0) continue;
        auto [lx, ly] = p.lineOrigin(li);

        LineTexture* tex;
        // The old size is subtracted before the texture is replaced and the new one added after,
        // keeping both the entry's count and the total right. The min guards against unsigned
        // wraparound.
        auto rebuild = [&](LineTexture& t) {
            size_t old = bytesOf(t.mask) + bytesOf(t.outline);
            e.textureBytes -= std::min(e.textureBytes, old);
            _textureBytes -= std::min(_textureBytes, old);
            t = buildLine(r, e, li, count, outline, k);
            e.textureBytes += bytesOf(t.mask) + bytesOf(t.outline);
            _textureBytes += bytesOf(t.mask) + bytesOf(t.outline);
        };
        if (count == line.count) {
            tex = &e.lines[static_cast<size_t>(li)];
            if (!tex->mask || tex->multiple != k || (outline && !tex->outline)) rebuild(*tex);
        } else {
            // Only one line can be cut by the visible count, so one slot is enough; finished lines
            // keep their own textures while typing goes on.
            tex = &e.partial;
            if (e.partialLine != li || e.partialCount != count || tex->multiple != k || (outline && !tex->outline)) {
                rebuild(*tex);
                e.partialLine = li;
                e.partialCount = count;
            }
        }
        int tx = lx + tex->x0 * k, ty = ly + tex->y0 * k;
        // The effect goes down first so the text covers it; the shadow is offset by k, one font
        // pixel.
        if (style.effect == TextEffect::Shadow) blit(tex->mask, tx + k, ty + k, effect);
        if (outline) blit(tex->outline, tx, ty, effect);
        blit(tex->mask, tx, ty, style.color);
    }
    // Over budget: the texts drawn longest ago give up their textures (rebuilt if drawn again).
    for (auto it = _lru.rbegin(); _textureBytes > TEXTURE_BUDGET && it != _lru.rend(); ++it)
        if (*it != &e) releaseTextures(**it);
}

}  // namespace ke
