// Text drawn through the real renderer on SDL's dummy video driver with the software renderer,
// read back pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/core/Log.hpp"
#include "engine/text/Utf8.hpp"
#include "TextTestSupport.hpp"

using namespace ke;

namespace {

using RGB = std::array<int, 3>;
constexpr RGB BLACK{0, 0, 0}, WHITE{255, 255, 255};

class TextDraw : public TextWindowTest {
protected:
    // One frame on black with `draw` in the screen pass; returns the window's pixels.
    std::vector<uint8_t> frame(const std::function<void(Renderer&)>& draw) {
        Renderer& r = Renderer::instance();
        r.beginFrame();
        r.endWorldPass();
        draw(r);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 960);
        r.present();
        return px;
    }
    static RGB at(const std::vector<uint8_t>& px, int x, int y) {
        size_t i = (static_cast<size_t>(y) * 640 + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Every window pixel of the area [x0, x0 + fw*k) x [y0, y0 + fh*k) is the colour `expected`
    // gives its font pixel: each font pixel is exactly k x k window pixels.
    static void expectFontPixels(const std::vector<uint8_t>& px, int x0, int y0, int fw, int fh, int k,
                                 const std::function<RGB(int, int)>& expected) {
        int bad = 0;
        for (int y = 0; y < fh * k; ++y)
            for (int x = 0; x < fw * k; ++x)
                if (at(px, x0 + x, y0 + y) != expected(x / k, y / k) && bad++ < 5)
                    ADD_FAILURE() << "window pixel " << x0 + x << "," << y0 + y;
        EXPECT_EQ(bad, 0);
    }
    static bool inked(const BitmapFont& f, char32_t c, int x, int y) {
        const Glyph* g = f.find(c);
        x -= g->left;
        y -= g->top;
        return x >= 0 && y >= 0 && x < g->w && y < g->h && f.inked(g->x + x, g->y + y);
    }
};

TextStyle style64() {
    TextStyle s;
    s.size = 64;  // 32 window px on 640 x 960: the 16 px font at 2 window pixels a font pixel
    return s;
}

}  // namespace

TEST_F(TextDraw, EveryFontPixelIsTwoByTwoWindowPixels) {
    const BitmapFont& f = bakedFont(16);
    // (100, 101) reference pixels = (50, 50.5) window pixels: the text snaps to a whole pixel.
    auto px = frame([](Renderer& r) { drawText(r, "あA", {100, 101, 0, 0}, style64()); });
    const int y0 = 51;  // 50.5 rounded
    expectFontPixels(px, 50, y0, 24, 16, 2, [&](int fx, int fy) {
        bool ink = fx < 16 ? inked(f, U'あ', fx, fy) : inked(f, U'A', fx - 16, fy);
        return ink ? WHITE : BLACK;
    });
    // Nothing around it.
    expectFontPixels(px, 40, y0 - 10, 70, 5, 1, [](int, int) { return BLACK; });
    expectFontPixels(px, 40, y0 + 32, 70, 5, 1, [](int, int) { return BLACK; });
}

TEST_F(TextDraw, TypingShowsTheFirstGlyphsWithTheLayoutUnchanged) {
    TextStyle s = style64();
    const char* text = "あいうえおかきくけこ";  // wraps at 3 characters (200 reference px)
    Rect box{100, 100, 200, 0};
    auto full = frame([&](Renderer& r) { drawText(r, text, box, s); });
    for (int typed : {0, 2, 3, 5, 10}) {
        auto part = frame([&](Renderer& r) { drawText(r, text, box, s, typed); });
        // Glyph i sits on line i / 3 at column i % 3 (cells of 32 x 32 window px, lines 40 apart).
        for (int i = 0; i < 10; ++i) {
            int cx = 50 + (i % 3) * 32, cy = 50 + (i / 3) * 40;
            bool shown = i < typed;
            int diff = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    RGB want = shown ? at(full, cx + x, cy + y) : BLACK;
                    diff += at(part, cx + x, cy + y) != want;
                }
            EXPECT_EQ(diff, 0) << "glyph " << i << " with " << typed << " typed";
        }
    }
    EXPECT_EQ(glyphCount(text), 10);
}

TEST_F(TextDraw, OutlineAndShadowAreOneFontPixel) {
    const BitmapFont& f = bakedFont(16);
    const RGB RED{255, 0, 0};
    TextStyle s = style64();
    s.effectColor = Color::rgb8(255, 0, 0);
    s.effect = TextEffect::Outline;
    auto outlined = frame([&](Renderer& r) { drawText(r, "一", {100, 100, 0, 0}, s); });
    auto ink = [&](int fx, int fy) { return fx >= 0 && fy >= 0 && fx < 16 && fy < 16 && inked(f, U'一', fx, fy); };
    // Font pixels from (-2, -2): the outline reaches one font pixel beyond the glyph's ink.
    expectFontPixels(outlined, 50 - 4, 50 - 4, 20, 20, 2, [&](int fx, int fy) {
        fx -= 2, fy -= 2;
        if (ink(fx, fy)) return WHITE;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (ink(fx + dx, fy + dy)) return RED;
        return BLACK;
    });
    s.effect = TextEffect::Shadow;
    auto shadowed = frame([&](Renderer& r) { drawText(r, "一", {100, 100, 0, 0}, s); });
    expectFontPixels(shadowed, 50 - 4, 50 - 4, 20, 20, 2, [&](int fx, int fy) {
        fx -= 2, fy -= 2;
        return ink(fx, fy) ? WHITE : ink(fx - 1, fy - 1) ? RED : BLACK;
    });
}

TEST_F(TextDraw, AlignmentMovesWholeLines) {
    // "あい" is 32 font px = 64 window px wide. Each aligned draw equals a left-aligned one at
    // the position the alignment gives.
    struct Case {
        TextAlign align;
        Rect box;
        float leftX;  // reference pixels
    } cases[] = {
        {TextAlign::Center, {0, 100, 1280, 0}, (1280 - 128) / 2.0f},
        {TextAlign::Right, {0, 100, 1280, 0}, 1280 - 128},
        {TextAlign::Center, {640, 100, 0, 0}, 640 - 64},  // no box width: x is the centre
        {TextAlign::Right, {640, 100, 0, 0}, 640 - 128},  // ... or the right edge
    };
    for (const Case& c : cases) {
        TextStyle s = style64();
        s.align = c.align;
        auto aligned = frame([&](Renderer& r) { drawText(r, "あい", c.box, s); });
        auto left = frame([&](Renderer& r) { drawText(r, "あい", {c.leftX, 100, 0, 0}, style64()); });
        EXPECT_TRUE(aligned == left) << static_cast<int>(c.align) << " at " << c.box.x;
        EXPECT_FALSE(aligned == frame([](Renderer&) {}));
    }
}

TEST_F(TextDraw, MissingGlyphIsABoxAndLoggedOnce) {
    int logged = 0;
    Log::setListener([&](const std::string& line, bool isError) {
        if (isError && line.find("U+1F600") != std::string::npos) ++logged;
    });
    std::vector<uint8_t> px;
    for (int i = 0; i < 2; ++i) px = frame([](Renderer& r) { drawText(r, "A😀B", {100, 100, 0, 0}, style64()); });
    frame([](Renderer& r) { drawText(r, "ほら😀", {100, 300, 0, 0}, style64()); });
    Log::setListener({});
    EXPECT_EQ(logged, 1);
    EXPECT_TRUE(TextSystem::instance().missingGlyphs().count(U'😀'));
    // The box fills the full-width cell after "A" (16 font px = 32 window px from x = 66).
    int inkedPixels = 0;
    for (int y = 50; y < 82; ++y)
        for (int x = 66; x < 98; ++x) inkedPixels += at(px, x, y) != BLACK;
    EXPECT_GT(inkedPixels, 40);
}

TEST_F(TextDraw, CacheStaysWithinItsBudgetAndRebuildsWhatItDropped) {
    TextStyle s = style64();
    Rect box{100, 100, 1000, 0};
    const std::string first = "見張りの兵士に見つかってしまった。「牢屋のカギ」を手に入れた！……でも、これで１回目だ。";
    auto before = frame([&](Renderer& r) { drawText(r, first, box, s); });
    // Two hundred different three-line dialogue texts, a few hundred kilobytes of textures each.
    for (int i = 0; i < 200; ++i) drawText(Renderer::instance(), first + std::to_string(i), box, s);
    EXPECT_LE(TextSystem::instance().textureBytes(), TextSystem::TEXTURE_BUDGET);
    EXPECT_GT(TextSystem::instance().textureBytes(), TextSystem::TEXTURE_BUDGET / 2);
    EXPECT_LE(TextSystem::instance().cacheSize(), 192u);
    auto after = frame([&](Renderer& r) { drawText(r, first, box, s); });
    EXPECT_TRUE(before == after);
}

// Dialogue lines at the say dialog's size and width (beside a portrait) break the same on every
// screen, at phrase boundaries, with no line of one or two characters; up to 18 full-width
// characters go on a line.
TEST_F(TextDraw, SayLinesBreakTheSameOnEveryScreen) {
    TextStyle s;
    s.size = 52;
    const float width = 888;
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"この正面の大扉の先が中庭だ。", {"この正面の大扉の先が中庭だ。"}},
        {"見張りの兵士に見つかってしまった", {"見張りの兵士に見つかってしまった"}},
        {"「おじいさん、この手紙を読んでください！」兵士はそう言って、ふるえる手で封筒を差し出した。",
         {"「おじいさん、この手紙を", "読んでください！」兵士はそう言って、", "ふるえる手で封筒を差し出した。"}},
        {"そなたの勇気には、心から感謝しているぞ。", {"そなたの勇気には、心から", "感謝しているぞ。"}},
        {"牢屋のカギを使って扉を開けることができた。", {"牢屋のカギを使って扉を", "開けることができた。"}},
        {"そんなことはしかたがない。だからもう一度だけ行くんだ。", {"そんなことはしかたがない。だからもう", "一度だけ行くんだ。"}},
    };
    const std::pair<int, int> screens[] = {{640, 960}, {1080, 2400}, {1080, 2340}, {1536, 2048}};
    Renderer& r = Renderer::instance();
    for (auto [w, h] : screens) {
        SDL_SetWindowSize(window, w, h);
        r.beginFrame(false);
        r.endWorldPass();
        r.present();
        for (const Case& c : cases) {
            const TextLayout& l = TextSystem::instance().layout(c.text, s, width, r);
            std::vector<std::string> lines = l.lineTexts();
            EXPECT_EQ(lines, c.lines) << c.text << " on " << w << " x " << h;
            for (const std::string& line : lines)
                if (lines.size() > 1) {
                    EXPECT_GT(utf8::decode(line).size(), 2u) << line << " alone on a line";
                }
            // Drawn within the width on this screen too.
            EXPECT_LE(TextSystem::instance().measure(c.text, s, width, r).x, width + 0.5f) << c.text << " on " << w;
        }
    }
    SDL_SetWindowSize(window, 640, 960);
}
