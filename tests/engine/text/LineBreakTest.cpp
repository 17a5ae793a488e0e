#include <gtest/gtest.h>

#include "engine/text/TextLayout.hpp"
#include "engine/text/Utf8.hpp"
#include "TextTestSupport.hpp"

using namespace ke;

namespace {

// In the 16 px font a full-width character is 16 px and a half-width one 8 px.
constexpr int FULL = 16, HALF = 8;

struct BreakCase {
    const char* text;
    int width;  // font pixels
    std::vector<std::string> lines;
};

std::string withoutNewlines(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != '\n') out.push_back(c);
    return out;
}

}  // namespace

TEST(LineBreak, JapaneseLinesTable) {
    const BreakCase cases[] = {
        // Japanese breaks between phrases: where a particle or ending meets the next word's kanji
        // or katakana, after punctuation and closing brackets, before opening ones.
        {"見張りの兵士に見つかってしまった", 9 * FULL, {"見張りの兵士に", "見つかってしまった"}},
        {"見張りの兵士に見つかってしまった", 10 * FULL, {"見張りの兵士に", "見つかってしまった"}},
        {"この正面の大扉の先が中庭だ。", 12 * FULL, {"この正面の大扉の先が", "中庭だ。"}},
        {"ああああキャット", 5 * FULL, {"ああああ", "キャット"}},
        {"「牢屋のカギ」を手に入れた！", 7 * FULL, {"「牢屋のカギ」", "を手に入れた！"}},
        {"「牢屋のカギ」を手に入れた！", 6 * FULL, {"「牢屋の", "カギ」を手に", "入れた！"}},
        {"あいうえお「かぎ」", 6 * FULL, {"あいうえお", "「かぎ」"}},
        {"あああ「はい」。", 7 * FULL, {"あああ", "「はい」。"}},
        {"今日は１２３回目です", 5 * FULL, {"今日は", "１２３", "回目です"}},
        // A run of kana longer than the line is cut after a particle rather than inside the word
        // that follows it, and by the character rules: no small kana, prolonged sound mark or
        // punctuation starts a line, "……" stays whole.
        {"本当にありがとう。", 6 * FULL, {"本当に", "ありがとう。"}},
        {"そうか、わかった。", 4 * FULL, {"そうか、", "わかっ", "た。"}},
        // No paragraph ends in one or two characters where the same lines can take more.
        {"あああああー", 5 * FULL, {"あああ", "ああー"}},
        {"ああああ……", 5 * FULL, {"あああ", "あ……"}},
        {"そんなことはしかたがない。", 11 * FULL, {"そんなことはしかたが", "ない。"}},
        {"１回目", 2 * FULL, {"１", "回目"}},
        // Latin words break at spaces; the spaces vanish at the break.
        {"Press the A button to jump", 12 * HALF, {"Press the A", "button to", "jump"}},
        {"HPが0になった", 3 * FULL, {"HPが0", "になっ", "た"}},
        // A word longer than the line is cut where it must be.
        {"abcdefghij", 4 * HALF, {"abcd", "efgh", "ij"}},
        // Explicit newlines are kept, empty lines too; no width means no wrapping.
        {"はい\nいいえ", 0, {"はい", "いいえ"}},
        {"一行目\n\n三行目", 0, {"一行目", "", "三行目"}},
        {"見張りの兵士に見つかってしまった", 0, {"見張りの兵士に見つかってしまった"}},
        {"", 0, {""}},
    };
    const BitmapFont& font = bakedFont(16);
    for (const BreakCase& c : cases) {
        TextLayout l = layoutText(font, c.text, c.width);
        EXPECT_EQ(l.lineTexts(), c.lines) << c.text << " at " << c.width << " px";
        // Every character is a glyph of the layout, in order.
        std::string all;
        for (auto& g : l.glyphs) utf8::append(all, g.cp);
        EXPECT_EQ(all, withoutNewlines(c.text)) << c.text;
        EXPECT_EQ(static_cast<int>(l.glyphs.size()), glyphCount(c.text)) << c.text;
    }
}

// A long real paragraph at every width: the rules hold on every line, nothing is lost, no line
// is wider than asked, and no line is broken earlier than the rules make it.
TEST(LineBreak, RulesHoldAtEveryWidth) {
    const std::string text =
        "「おじいさん、この手紙を読んでください！」兵士はそう言って、ふるえる手で封筒を差し出した。"
        "中には古い地図と、小さなカギが１本……。ＨＰが３０以下になったら、Press START to continue "
        "（ただし一回だけ）。ぼくは『牢屋のカギ』をポケットにしまい、ゆっくりと立ち上がった――。";
    const BitmapFont& font = bakedFont(16);
    std::u32string u = utf8::decode(text);
    for (int cells = 3; cells <= 24; ++cells) {
        int width = cells * FULL;
        TextLayout l = layoutText(font, text, width);
        ASSERT_EQ(l.glyphs.size(), u.size());
        for (size_t li = 0; li < l.lines.size(); ++li) {
            const LaidLine& line = l.lines[li];
            ASSERT_GT(line.count, 0);
            char32_t first = l.glyphs[static_cast<size_t>(line.first)].cp;
            char32_t last = l.glyphs[static_cast<size_t>(line.first + line.count - 1)].cp;
            EXPECT_LE(line.width, width) << "line " << li << " at " << cells;
            if (li > 0) {
                EXPECT_FALSE(cannotStartLine(first)) << l.lineTexts()[li] << " at " << cells;
            }
            if (li + 1 < l.lines.size()) {
                EXPECT_FALSE(cannotEndLine(last)) << l.lineTexts()[li] << " at " << cells;
                // The piece that starts the next line (up to its next break opportunity) did not
                // fit here: the line was not broken earlier than it had to be.
                size_t next = static_cast<size_t>(line.first + line.count);
                int pen = l.glyphs[next - 1].x + font.advance(last), w = 0, ink = 0;
                for (size_t j = next; j < u.size(); ++j) {
                    if (j > next && canBreakBetween(u[j - 1], u[j])) break;
                    w += font.advance(u[j]);
                    if (u[j] != U' ') ink = w;
                }
                EXPECT_TRUE(pen + ink > width) << "line " << li << " broke early at " << cells;
            }
        }
    }
}

TEST(LineBreak, GlyphPositionsFollowAdvances) {
    const BitmapFont& font = bakedFont(16);
    TextLayout l = layoutText(font, "Aあ ｱ１", 0);
    std::vector<int> xs;
    for (auto& g : l.glyphs) xs.push_back(g.x);
    EXPECT_EQ(xs, (std::vector<int>{0, 8, 24, 32, 40}));
    EXPECT_EQ(l.width, 56);
    // Trailing spaces of a wrapped line do not count in its width (alignment ignores them).
    TextLayout w = layoutText(font, "ab cd", 3 * HALF);
    ASSERT_EQ(w.lines.size(), 2u);
    EXPECT_EQ(w.lines[0].width, 2 * HALF);
    EXPECT_EQ(w.lines[0].count, 3);
}

TEST(Utf8, DecodesAndMarksMalformedBytes) {
    EXPECT_EQ(utf8::decode("aあ𠮷"), U"aあ𠮷");
    EXPECT_EQ(utf8::decode("a\xE3\x81z"), U"a\uFFFD\uFFFDz");     // cut short
    EXPECT_EQ(utf8::decode("\xC0\xAF"), U"\uFFFD\uFFFD");          // overlong
    EXPECT_EQ(utf8::decode("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(utf8::encode(U"「カギ」𠮷"), "「カギ」𠮷");
}
