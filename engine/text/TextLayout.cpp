#include "engine/text/TextLayout.hpp"

#include <algorithm>

#include "engine/text/BitmapFont.hpp"
#include "engine/text/Phrases.hpp"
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

// Japanese script classes for phrase breaking.
bool isHiragana(char32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }
bool isKatakana(char32_t cp) { return (cp >= 0x30A0 && cp <= 0x30FF) || (cp >= 0xFF66 && cp <= 0xFF9F); }
bool isKanji(char32_t cp) { return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || cp == U'々' || cp == U'〆'; }
bool isJapanese(char32_t cp) { return isHiragana(cp) || isKatakana(cp) || isKanji(cp); }
// Particles that often end a phrase; a cut a long kana run needs is made after one if it can.
bool isParticle(char32_t cp) { return std::u32string_view(U"はがをにへでともや").find(cp) != std::u32string_view::npos; }
// After these a new phrase begins: sentence punctuation, closing brackets, the ellipsis and dash.
constexpr std::u32string_view kPhraseEnd = U"、。，．！？!?」』）］｝〉》】〕”’…‥―—～〜";

}  // namespace

bool cannotStartLine(char32_t cp) { return kNoStart.find(cp) != std::u32string_view::npos; }
bool cannotEndLine(char32_t cp) { return kNoEnd.find(cp) != std::u32string_view::npos; }

bool isWordCharacter(char32_t cp) {
    if (cp > 0x20 && cp < 0x7F) return true;
    if (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) return true;    // accented Latin
    if ((cp >= U'０' && cp <= U'９') || (cp >= U'Ａ' && cp <= U'Ｚ') || (cp >= U'ａ' && cp <= U'ｚ')) return true;
    return false;
}

namespace {
// The rules between any two characters (kinsoku, words, runs), phrases aside: where a phrase
// longer than a line is cut.
bool canCutBetween(char32_t a, char32_t b) {
    if (isSpace(b)) return false;  // spaces stay at the end of the line before the break
    if (isSpace(a)) return true;
    if (cannotStartLine(b) || cannotEndLine(a)) return false;
    if (isWordCharacter(a) && isWordCharacter(b)) return false;
    if (a == b && kInseparable.find(a) != std::u32string_view::npos) return false;
    return true;
}
}  // namespace

bool canBreakBetween(char32_t a, char32_t b) {
    if (!canCutBetween(a, b)) return false;
    if (isSpace(a)) return true;
    // Japanese breaks between phrases, not inside words: after punctuation and closing brackets,
    // before an opening bracket, and where a run of kana ending a phrase (its particle or ending)
    // meets the kanji or katakana of the next word. A phrase longer than a line is still cut.
    if (kPhraseEnd.find(a) != std::u32string_view::npos || cannotEndLine(b)) return true;
    if (isJapanese(a) && isJapanese(b)) return isHiragana(a) && (isKanji(b) || isKatakana(b));
    return true;
}

namespace {
// Where a line may break: breakBefore[j] for a break between text[j - 1] and text[j]. A paragraph
// of the phrase table breaks at its phrase starts and after spaces, any other by the rules.
std::vector<uint8_t> breakOpportunities(std::u32string_view text, const PhraseTable* phrases) {
    std::vector<uint8_t> out(text.size() + 1, 0);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos) end = text.size();
        const std::vector<int>* starts = nullptr;
        if (phrases && end > start) starts = phrases->find(std::u32string(text.substr(start, end - start)));
        if (starts) {
            for (size_t j = start + 1; j < end; ++j) out[j] = isSpace(text[j - 1]) && canCutBetween(text[j - 1], text[j]);
            for (int s : *starts) {
                size_t j = start + static_cast<size_t>(s);
                if (j > start && j < end && canCutBetween(text[j - 1], text[j])) out[j] = 1;
            }
        } else {
            for (size_t j = start + 1; j < end; ++j) out[j] = canBreakBetween(text[j - 1], text[j]);
        }
        start = end + 1;
    }
    return out;
}

// Lays out greedily; paragraph n (between explicit newlines) wraps at widths[n] when given.
TextLayout greedyLayout(std::u32string_view text, const std::function<int(char32_t)>& advance, int maxWidth,
                        const std::vector<int>& widths, const uint8_t* breakBefore);

// Glyphs on the last line, not counting spaces.
int lastLineInk(const TextLayout& l) {
    if (l.lines.empty()) return 0;
    const LaidLine& line = l.lines.back();
    int n = 0;
    for (int i = line.first; i < line.first + line.count; ++i) n += !isSpace(l.glyphs[static_cast<size_t>(i)].cp);
    return n;
}

// Lines of a paragraph that end where no break was allowed (a phrase longer than the line, cut):
// a narrower wrap that saves a short last line had better not cut more of them.
int cutsInside(const TextLayout& l, const uint8_t* breakBefore) {
    int n = 0;
    for (size_t li = 0; li + 1 < l.lines.size(); ++li) n += !breakBefore[l.lines[li].first + l.lines[li].count];
    return n;
}
}  // namespace

TextLayout layoutText(std::u32string_view text, const std::function<int(char32_t)>& advance, int maxWidth,
                      const PhraseTable* phrases) {
    const std::vector<uint8_t> breaks = breakOpportunities(text, phrases);
    if (maxWidth <= 0) return greedyLayout(text, advance, maxWidth, {}, breaks.data());
    // No paragraph ends in a line of one or two characters: where one would, the paragraph is
    // wrapped a little narrower, in as many lines, so its last line takes a phrase down with it.
    std::vector<int> widths;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos) end = text.size();
        std::u32string_view paragraph = text.substr(start, end - start);
        int width = maxWidth;
        const uint8_t* paragraphBreaks = breaks.data() + start;
        TextLayout l = greedyLayout(paragraph, advance, maxWidth, {}, paragraphBreaks);
        if (l.lines.size() >= 2 && lastLineInk(l) <= 2) {
            // The widest such wrap that cuts no more phrases than the full width does; failing
            // that, the widest at all (a phrase cut is better than a lone character or two).
            const int cuts = cutsInside(l, paragraphBreaks);
            int anyWidth = 0;
            for (int w = maxWidth - 1; w >= maxWidth * 2 / 3; --w) {
                TextLayout narrower = greedyLayout(paragraph, advance, w, {}, paragraphBreaks);
                if (narrower.lines.size() != l.lines.size()) break;
                if (lastLineInk(narrower) <= 2) continue;
                if (cutsInside(narrower, paragraphBreaks) <= cuts) {
                    anyWidth = w;
                    break;
                }
                if (!anyWidth) anyWidth = w;
            }
            if (anyWidth) width = anyWidth;
        }
        widths.push_back(width);
        start = end + 1;
    }
    return greedyLayout(text, advance, maxWidth, widths, breaks.data());
}

namespace {
TextLayout greedyLayout(std::u32string_view text, const std::function<int(char32_t)>& advance, int maxWidth,
                        const std::vector<int>& widths, const uint8_t* breakBefore) {
    TextLayout out;
    size_t paragraph = 0;
    auto widthNow = [&] { return paragraph < widths.size() ? widths[paragraph] : maxWidth; };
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
            ++paragraph;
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
        while (j < n && text[j] != U'\n' && text[j] != U'\r' && !breakBefore[j]) ++j;
        // Width of the segment up to its last non-space character.
        int inkWidth = 0;
        for (size_t k = i, w = 0; k < j; ++k) {
            w += static_cast<size_t>(advance(text[k]));
            if (!isSpace(text[k])) inkWidth = static_cast<int>(w);
        }
        const int width = widthNow();
        bool wraps = width > 0;
        // Spaces only ever end a segment (or open a paragraph), so a wrapped line never starts
        // with the spaces it was broken at, and every character stays a glyph.
        if (wraps && line.count > 0 && pen + inkWidth > width) endLine();
        if (wraps && pen + inkWidth > width) {
            // Longer than a whole line: split it where it has to be, at least one character a line.
            // Cut where the character rules allow, as late as fits; nowhere allowed, where it must.
            size_t k = i;
            while (k < j) {
                size_t cut = k, fit = k, afterParticle = k;
                int w = pen;
                for (size_t m = k; m < j; ++m) {
                    w += advance(text[m]);
                    if (w > width && !isSpace(text[m])) break;
                    fit = m + 1;
                    if (m + 1 < j && canCutBetween(text[m], text[m + 1])) {
                        cut = m + 1;
                        // After a particle on a kanji or katakana word ("本当に|ありがとう"), a kana word on.
                        if (m > k && isParticle(text[m]) && (isKanji(text[m - 1]) || isKatakana(text[m - 1])) && isHiragana(text[m + 1]))
                            afterParticle = m + 1;
                    }
                }
                // A cut after a particle wins if it keeps at least half the line.
                if (fit < j && afterParticle > k && (afterParticle - k) * 2 >= fit - k) cut = afterParticle;
                if (fit >= j) cut = j;                      // the rest fits on this line
                else if (cut == k) cut = line.count > 0 ? k : std::max(fit, k + 1);  // no cut allowed here
                if (cut == k) {
                    endLine();
                    continue;
                }
                for (size_t m = k; m < cut; ++m) place(text[m]);
                k = cut;
                if (k < j) endLine();
            }
        } else {
            for (size_t k = i; k < j; ++k) place(text[k]);
        }
        i = j;
    }
    return out;
}
}  // namespace

TextLayout layoutText(const BitmapFont& font, std::string_view utf8, int maxWidth, const PhraseTable* phrases) {
    std::u32string text = utf8::decode(utf8);
    return layoutText(text, [&font](char32_t cp) { return font.advance(cp); }, maxWidth, phrases);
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
