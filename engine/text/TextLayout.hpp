#pragma once
// Laying out text in lines: explicit newlines kept, Latin words broken at spaces, Japanese broken
// between phrases (after punctuation and closing brackets, before opening ones, where the kana
// ending a phrase meet the kanji or katakana of the next word). A phrase longer than a line is cut
// by the usual rules (kinsoku), after a particle where it can be: no line starts with closing
// brackets, sentence punctuation, small kana or the prolonged sound mark, none ends with an
// opening bracket, and runs of … or ― stay together. No paragraph ends in a line of one or two
// characters when a slightly narrower wrap in as many lines avoids it. Measures in font pixels.
// A paragraph whose phrases are known ahead (PhraseTable: the built dialogue's) breaks only
// between those phrases and at spaces; a phrase longer than a line is cut by the rules above.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ke {

class BitmapFont;
class PhraseTable;

struct LaidGlyph {
    char32_t cp = 0;
    int x = 0;     // pen position from the line's left edge
    int line = 0;
};

struct LaidLine {
    int first = 0;  // index of the line's first glyph
    int count = 0;  // glyphs on the line (trailing spaces of a wrapped line included)
    int width = 0;  // without trailing spaces
};

struct TextLayout {
    // Every code point of the text except line breaks, in order: glyph i is the i-th visible
    // character, so a typing effect shows glyphs [0, n).
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidLine> lines;
    int width = 0;  // the widest line

    // The lines as UTF-8, trailing spaces trimmed (for tests and logs).
    std::vector<std::string> lineTexts() const;
};

// Character classes for line breaking.
bool cannotStartLine(char32_t cp);
bool cannotEndLine(char32_t cp);
// Latin letters, digits and ASCII symbols (half- and full-width): a run of them is one word.
bool isWordCharacter(char32_t cp);
// May a line break fall between a and b (a phrase boundary)?
bool canBreakBetween(char32_t a, char32_t b);

// maxWidth <= 0: no wrapping (only explicit newlines break). Each paragraph (between newlines)
// found in `phrases` breaks between its phrases.
TextLayout layoutText(std::u32string_view text, const std::function<int(char32_t)>& advance, int maxWidth,
                      const PhraseTable* phrases = nullptr);
TextLayout layoutText(const BitmapFont& font, std::string_view utf8, int maxWidth, const PhraseTable* phrases = nullptr);

// The number of glyphs a text lays out to (what a typing effect counts up to).
int glyphCount(std::string_view utf8);

}  // namespace ke
