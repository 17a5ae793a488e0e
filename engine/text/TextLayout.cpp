#include "engine/text/TextLayout.hpp"

#include <algorithm>

#include "engine/text/BitmapFont.hpp"
#include "engine/text/Utf8.hpp"

namespace ke {

namespace {

constexpr std::u32string_view kNoStart =
    U"。、，．・：；？！゛゜ヽヾゝゞ々ー）］｝」』〉》】〕’”〟"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ"
    U"〜～‐゠"
    U"｡､｣･ｰﾞﾟｧｨｩｪｫｬｭｮｯ"
    U")]},.!?:;%";
constexpr std::u32string_view kNoEnd = U"（［｛「『〈《【〔‘“〝｢([{";
constexpr std::u32string_view kInseparable = U"…‥―—";

bool isSpace(char32_t cp) { return cp == U' ' || cp == U'\t'; }

}  // namespace

bool cannotStartLine(char32_t cp) { return kNoStart.find(cp) != std::u32string_view::npos; }
bool cannotEndLine(char32_t cp) { return kNoEnd.find(cp) != std::u32string_view::npos; }

bool isWordCharacter(char32_t cp) {
    if (cp > 0x20 && cp < 0x7F) return true;
    if (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) return true;    // accented Latin
    if ((cp >= U'０' && cp <= U'９') || (cp >= U'Ａ' && cp <= U'Ｚ') || (cp >= U'ａ' && cp <= U'ｚ')) return true;
    return false;
}

bool canBreakBetween(char32_t a, char32_t b) {
    if (isSpace(b)) return false;  // spaces stay at the end of the line before the break
    if (isSpace(a)) return true;
    if (cannotStartLine(b) || cannotEndLine(a)) return false;
    if (isWordCharacter(a) && isWordCharacter(b)) return false;
    if (a == b && kInseparable.find(a) != std::u32string_view::npos) return false;
    return true;
}

TextLayout layoutText(std::u32string_view text, const std::function<int(char32_t)>& advance, int maxWidth) {
    TextLayout out;
    out.glyphs.reserve(text.size());

    LaidLine line;
    int pen = 0;
    auto endLine = [&] {
        // Width without trailing spaces.
        int w = 0;
        for (int i = line.first + line.count - 1; i >= line.first; --i)
            if (!isSpace(out.glyphs[static_cast<size_t>(i)].cp)) {
                w = out.glyphs[static_cast<size_t>(i)].x + advance(out.glyphs[static_cast<size_t>(i)].cp);
                break;
            }
        line.width = w;
        out.width = std::max(out.width, w);
        out.lines.push_back(line);
        line = LaidLine{static_cast<int>(out.glyphs.size()), 0, 0};
        pen = 0;
    };
    auto place = [&](char32_t cp) {
        out.glyphs.push_back({cp, pen, static_cast<int>(out.lines.size())});
        ++line.count;
        pen += advance(cp);
    };

    size_t i = 0, n = text.size();
    while (i <= n) {
        if (i == n || text[i] == U'\n') {
            endLine();
            ++i;
            if (i > n) break;
            continue;
        }
        if (text[i] == U'\r') {
            ++i;
            continue;
        }
        // One unbreakable segment: characters up to the next break opportunity, then its spaces.
        size_t j = i + 1;
        while (j < n && text[j] != U'\n' && text[j] != U'\r' && !canBreakBetween(text[j - 1], text[j])) ++j;
        // Width of the segment up to its last non-space character.
        int inkWidth = 0;
        for (size_t k = i, w = 0; k < j; ++k) {
            w += static_cast<size_t>(advance(text[k]));
            if (!isSpace(text[k])) inkWidth = static_cast<int>(w);
        }
        bool wraps = maxWidth > 0;
        // Spaces only ever end a segment (or open a paragraph), so a wrapped line never starts
        // with the spaces it was broken at, and every character stays a glyph.
        if (wraps && line.count > 0 && pen + inkWidth > maxWidth) endLine();
        if (wraps && pen + inkWidth > maxWidth) {
            // Longer than a whole line: split it where it has to be, at least one character a line.
            for (size_t k = i; k < j; ++k) {
                int a = advance(text[k]);
                if (line.count > 0 && !isSpace(text[k]) && pen + a > maxWidth) endLine();
                place(text[k]);
            }
        } else {
            for (size_t k = i; k < j; ++k) place(text[k]);
        }
        i = j;
    }
    return out;
}

TextLayout layoutText(const BitmapFont& font, std::string_view utf8, int maxWidth) {
    std::u32string text = utf8::decode(utf8);
    return layoutText(text, [&font](char32_t cp) { return font.advance(cp); }, maxWidth);
}

int glyphCount(std::string_view utf8) {
    int n = 0;
    for (char32_t c : utf8::decode(utf8))
        if (c != U'\n' && c != U'\r') ++n;
    return n;
}

std::vector<std::string> TextLayout::lineTexts() const {
    std::vector<std::string> out;
    for (const LaidLine& l : lines) {
        std::u32string s;
        for (int i = l.first; i < l.first + l.count; ++i) s.push_back(glyphs[static_cast<size_t>(i)].cp);
        while (!s.empty() && isSpace(s.back())) s.pop_back();
        out.push_back(utf8::encode(s));
    }
    return out;
}

}  // namespace ke
