// The game's own lines, cut into phrases at build time (dialogue/phrases.txt of the built assets),
// laid out as the say dialog lays them out.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/text/Phrases.hpp"
#include "engine/text/Utf8.hpp"
#include "TextTestSupport.hpp"

using namespace ke;

namespace {

constexpr int FULL = 16;

const PhraseTable& builtTable() {
    static PhraseTable table = [] {
        PhraseTable t;
        EXPECT_TRUE(t.load(KESTRUNE_ASSETS_BUILD "/dialogue/phrases.txt")) << "no phrase table in the build";
        return t;
    }();
    return table;
}

class PhraseBreak : public TextWindowTest {
protected:
    static void SetUpTestSuite() {
        TextWindowTest::SetUpTestSuite();
        ASSERT_TRUE(TextSystem::instance().loadPhrases(KESTRUNE_ASSETS_BUILD "/dialogue/phrases.txt"));
    }
};

}  // namespace

// Lines of the game where the character rules alone cut a word ("お|礼", "だ|ろう", "ご|加護") break
// between phrases instead, the same on a small and a tall phone, with no line of one or two
// characters.
TEST_F(PhraseBreak, GameLinesBreakBetweenPhrasesOnEveryScreen) {
    struct Case {
        const char* text;
        std::vector<std::string> byRules;   // the character rules alone, at the say dialog's wrap
        std::vector<std::string> byPhrase;  // with the built phrases
    };
    const Case cases[] = {
        {"ありがとうよ、おまえさん。何かお礼をせねばのう。",
         {"ありがとうよ、おまえさん。何かお", "礼をせねばのう。"},
         {"ありがとうよ、おまえさん。何か", "お礼をせねばのう。"}},
        {"はあ……。どうしてこんなことになっちゃったんだろう。",
         {"はあ……。", "どうしてこんなことになっちゃったんだ", "ろう。"},
         {"はあ……。どうしてこんなことに", "なっちゃったんだろう。"}},
        {"さては、わたくしをからかっておられますなーっ！！",
         {"さては、", "わたくしをからかっておられます", "なーっ！！"},
         {"さては、わたくしをからかって", "おられますなーっ！！"}},
        {"あなたに、神のご加護がありますように。",
         {"あなたに、神のご", "加護がありますように。"},
         {"あなたに、神のご加護が", "ありますように。"}},
        {"『世界の料理大全』『野菜スープの作り方』……料理の本ばかりだ。",
         {"『世界の料理大全』『野菜スープの作り", "方』……料理の本ばかりだ。"},
         {"『世界の料理大全』『野菜スープの", "作り方』……料理の本ばかりだ。"}},
        {"ただし、魔物をたおす力まではありません。どうか、お気をつけて。",
         {"ただし、魔物をたおす", "力まではありません。どうか、お", "気をつけて。"},
         {"ただし、魔物をたおす力までは", "ありません。どうか、お気をつけて。"}},
    };
    // The say dialog's text: 52 reference pixels beside the portrait, 888 wide.
    TextStyle s;
    s.size = 52;
    const float width = 888;
    const BitmapFont& font = bakedFont(16);
    Renderer& r = Renderer::instance();
    for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 2400}}) {
        SDL_SetWindowSize(window, w, h);
        r.beginFrame(false);
        r.endWorldPass();
        r.present();
        for (const Case& c : cases) {
            ASSERT_NE(builtTable().find(utf8::decode(c.text)), nullptr) << c.text << " is not in the phrase table";
            // The base layout's wrap: 888 reference pixels are 296 pixels of the 16 px font.
            EXPECT_EQ(layoutText(font, c.text, 296).lineTexts(), c.byRules) << c.text;
            std::vector<std::string> lines = TextSystem::instance().layout(c.text, s, width, r).lineTexts();
            EXPECT_EQ(lines, c.byPhrase) << c.text << " on " << w << " x " << h;
            for (const std::string& line : lines) EXPECT_GT(utf8::decode(line).size(), 2u) << line << " alone on a line";
        }
    }
    SDL_SetWindowSize(window, 640, 960);
}

// Every paragraph of the table at widths from a narrow window to a wide one: nothing is lost, the
// character rules hold on every line, a line breaks inside a phrase only where that phrase is too
// wide for it, and no line is broken before the next phrase had to go down.
TEST(PhraseTableLayout, EveryBuiltParagraphBreaksOnlyBetweenPhrases) {
    const PhraseTable& table = builtTable();
    ASSERT_GT(table.size(), 500u);  // every line of the dialogue and the hints
    std::string contents;
    {
        FILE* f = std::fopen(KESTRUNE_ASSETS_BUILD "/dialogue/phrases.txt", "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) contents.append(buf, n);
        std::fclose(f);
    }
    const BitmapFont& font = bakedFont(16);
    int checked = 0;
    size_t from = 0;
    while (from < contents.size()) {
        size_t end = contents.find('\n', from);
        std::string line = contents.substr(from, end - from);
        from = end + 1;
        // The phrase each code point belongs to, and each phrase's width.
        std::u32string text;
        std::vector<int> phraseOf, phraseWidth;
        for (size_t a = 0; a <= line.size();) {
            size_t b = std::min(line.find('\t', a), line.size());
            std::u32string p = utf8::decode(std::string_view(line).substr(a, b - a));
            int width = 0;
            for (char32_t c : p) width += font.advance(c);
            phraseWidth.push_back(width);
            phraseOf.insert(phraseOf.end(), p.size(), static_cast<int>(phraseWidth.size()) - 1);
            text += p;
            a = b + 1;
        }
        const std::vector<int>* starts = table.find(text);
        ASSERT_NE(starts, nullptr) << line;
        for (int cells : {8, 12, 16, 18, 22}) {
            const int width = cells * FULL;
            TextLayout l = layoutText(font, utf8::encode(text), width, &table);
            ASSERT_EQ(l.glyphs.size(), text.size()) << line;
            for (size_t li = 0; li + 1 < l.lines.size(); ++li) {
                const LaidLine& ln = l.lines[li];
                EXPECT_LE(ln.width, width) << line;
                const size_t next = static_cast<size_t>(ln.first + ln.count);
                const char32_t last = text[next - 1], first = text[next];
                EXPECT_FALSE(cannotEndLine(last)) << l.lineTexts()[li] << " at " << cells;
                EXPECT_FALSE(cannotStartLine(first)) << l.lineTexts()[li + 1] << " at " << cells;
                const bool between = phraseOf[next] != phraseOf[next - 1] || last == U' ';
                if (!between) {
                    // (the layout wraps up to a third narrower to save a short last line)
                    EXPECT_GT(phraseWidth[static_cast<size_t>(phraseOf[next])], width * 2 / 3)
                        << "\"" << l.lineTexts()[li] << "\" ends inside a phrase that fits a line, at " << cells;
                } else {
                    // The phrase that starts the next line did not fit on this one (wrapped at
                    // least two thirds as wide, where a narrower wrap saves a short last line).
                    const int pen = l.glyphs[next - 1].x + font.advance(last);
                    EXPECT_GT(pen + phraseWidth[static_cast<size_t>(phraseOf[next])], width * 2 / 3)
                        << "\"" << l.lineTexts()[li] << "\" broke early at " << cells;
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 2500);
}
