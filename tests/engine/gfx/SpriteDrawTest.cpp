// Sprites and UI images drawn through the real renderer (SDL dummy driver, software renderer),
// compared pixel for pixel with the compiled sheets.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/core/Log.hpp"
#include "engine/gfx/Atlas.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/gfx/Sprites.hpp"
#include "engine/gfx/UiImage.hpp"

using namespace ke;

namespace {

constexpr int WW = 640, WH = 960;

class SpriteDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("sprites", 0, 0, WW, WH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(Renderer::instance().init(window, true));
        Atlases::setDirectory((std::filesystem::path(KESTRUNE_ASSETS_BUILD) / "sprites").string());
        sheet = stbi_load((std::filesystem::path(KESTRUNE_ASSETS_BUILD) / "sprites" / "characters.png").string().c_str(),
                          &sheetW, &sheetH, &sheetN, 4);
        ui = stbi_load((std::filesystem::path(KESTRUNE_ASSETS_BUILD) / "sprites" / "ui.png").string().c_str(), &uiW,
                       &uiH, &sheetN, 4);
    }
    static void TearDownTestSuite() {
        stbi_image_free(sheet);
        stbi_image_free(ui);
        Atlases::clear();
        Renderer::instance().clearTextureCache();
        Renderer::instance().shutdown();
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    // One frame: `world` in the world pass (camera at the origin, 4 window pixels per art pixel:
    // 15 units = 240 art pixels on 960 window pixels), `screen` in the screen pass.
    std::vector<uint8_t> frame(const std::function<void(Renderer&)>& world, const std::function<void(Renderer&)>& screen) {
        Renderer& r = Renderer::instance();
        r.camera().position = {0, 0};
        r.camera().halfHeight = 7.5f;
        r.beginFrame();
        world(r);
        r.endWorldPass();
        screen(r);
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        EXPECT_EQ(w, WW);
        EXPECT_EQ(h, WH);
        r.present();
        return px;
    }
    static uint32_t win(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * WW + x) * 4];
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    static uint32_t art(const unsigned char* img, int w, int x, int y, bool& opaque) {
        const unsigned char* p = img + (size_t(y) * w + x) * 4;
        opaque = p[3] == 255;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
    // Counts window pixels in the k-times blow-up of `f` at window (x0, y0) that differ from the art
    // (transparent art pixels must show black).
    static int mismatches(const std::vector<uint8_t>& px, const unsigned char* img, int imgW, const SpriteFrame& f, int x0,
                          int y0, int k, bool mirrored) {
        int bad = 0;
        for (int y = 0; y < f.height() * k; ++y)
            for (int x = 0; x < f.width() * k; ++x) {
                int ax = x / k;
                if (mirrored) ax = f.width() - 1 - ax;
                bool opaque = false;
                uint32_t want = art(img, imgW, f.region.src.x + ax, f.region.src.y + y / k, opaque);
                if (!opaque) want = 0;
                bad += win(px, x0 + x, y0 + y) != want;
            }
        return bad;
    }

    static inline SDL_Window* window = nullptr;
    static inline unsigned char* sheet = nullptr;
    static inline unsigned char* ui = nullptr;
    static inline int sheetW = 0, sheetH = 0, sheetN = 0, uiW = 0, uiH = 0;
};

TEST_F(SpriteDraw, ASpriteStandsOnItsPivotPixelExactAndFlips) {
    auto chars = Atlases::get("characters");
    ASSERT_TRUE(chars && chars->texture());
    const SpriteFrame* f = chars->frame("Hero/down1");
    const SpriteFrame* right = chars->frame("Hero/right1");
    ASSERT_TRUE(f && right);

    GameObject obj("Hero", nullptr);
    auto& sprite = obj.addComponent<SpriteRenderer>(f);
    obj.setPosition({1.0f, -2.0f});  // one tile right, two down of the centre
    auto px = frame([&](Renderer& r) { sprite.renderWorld(r); }, [](Renderer&) {});
    // The pivot (bottom centre) lands on art pixel (80 + 16, 120 + 32) of the 160x240 view.
    const int x0 = (80 + 16 - 8) * 4, y0 = (120 + 32 - 24) * 4;
    EXPECT_EQ(mismatches(px, sheet, sheetW, *f, x0, y0, 4, false), 0);

    sprite.frame = right;
    sprite.flipX = true;
    px = frame([&](Renderer& r) { sprite.renderWorld(r); }, [](Renderer&) {});
    EXPECT_EQ(mismatches(px, sheet, sheetW, *right, x0, y0, 4, true), 0);

    sprite.setAlpha(0);
    px = frame([&](Renderer& r) { sprite.renderWorld(r); }, [](Renderer&) {});
    int lit = 0;
    for (int y = 0; y < WH; y += 2)
        for (int x = 0; x < WW; x += 2) lit += win(px, x, y) != 0;
    EXPECT_EQ(lit, 0);
}

TEST_F(SpriteDraw, SeeThroughFillsBlendLikeAnyOther) {
    // A fading cover over the whole screen and a small shade: the large one is blended straight
    // into the window's pixels, the small one is a plain fill; both blend the same.
    const Color ground = Color::rgb8(200, 40, 90), cover = Color::rgb8(8, 6, 14);
    for (float alpha : {0.25f, 0.5f, 0.9f}) {
        auto px = frame([&](Renderer& r) { r.fillWorld({-20, -20, 40, 40}, ground); },
                        [&](Renderer& r) {
                            r.fillScreen({0, 0, 1280, 1900}, cover.withAlpha(alpha));  // 950 window rows
                            r.fillScreen({100, 100, 40, 40}, cover.withAlpha(alpha));
                        });
        for (auto [x, y] : {std::pair{320, 480}, std::pair{60, 60}}) {  // under the large fill; under both
            uint32_t got = win(px, x, y);
            float a = (x == 60) ? 1 - (1 - alpha) * (1 - alpha) : alpha;
            int want[3] = {int(std::lround(200 * (1 - a) + 8 * a)), int(std::lround(40 * (1 - a) + 6 * a)),
                           int(std::lround(90 * (1 - a) + 14 * a))};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(int((got >> (8 * c)) & 0xFF), want[c], 3) << "alpha " << alpha << " at " << x << "," << y << " channel " << c;
        }
        // The large fill is one even colour from its top row to its bottom one (no seams, no rows
        // left out) and stops there.
        int uneven = 0;
        for (int y = 0; y < 950; ++y) uneven += win(px, WW - 1, y) != win(px, WW - 1, 0);
        EXPECT_EQ(uneven, 0) << "alpha " << alpha;
        EXPECT_NE(win(px, WW - 1, 955), win(px, WW - 1, 0)) << "alpha " << alpha;
    }
    // Clipped (a window's shade inside its frame): nothing changes outside the clip.
    auto bare = frame([&](Renderer& r) { r.fillWorld({-20, -20, 40, 40}, ground); }, [](Renderer&) {});
    auto px = frame([&](Renderer& r) { r.fillWorld({-20, -20, 40, 40}, ground); },
                    [&](Renderer& r) {
                        r.pushClip({0, 0, 640, 1920});
                        r.fillScreen({0, 0, 1280, 1920}, cover.withAlpha(0.5f));
                        r.popClip();
                    });
    EXPECT_NE(win(px, 100, 480), win(bare, 100, 480));
    EXPECT_EQ(win(px, 500, 480), win(bare, 500, 480));
}

// Pictures decoded ahead on the worker are each handed to the load of their own path; one that
// cannot be read is reported by that load, naming the file, as if it had been read there.
TEST_F(SpriteDraw, PicturesDecodedAheadAreTheOnesLoaded) {
    auto dir = std::filesystem::temp_directory_path() / ("kestrune-prefetch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const uint32_t red = 0xFF0000FFu, blue = 0x80FF0000u;  // RGBA bytes, little-endian
    std::vector<uint32_t> a(6, red), b(6, blue);
    const std::string pa = (dir / "a.png").string(), pb = (dir / "b.png").string(), missing = (dir / "missing.png").string();
    ASSERT_TRUE(stbi_write_png(pa.c_str(), 3, 2, 4, a.data(), 12));
    ASSERT_TRUE(stbi_write_png(pb.c_str(), 2, 3, 4, b.data(), 8));
    Renderer::instance().prefetchImages([=] { return std::vector<std::string>{pa, missing, pb}; });

    std::vector<std::string> errors;
    Log::setListener([&](const std::string& line, bool isError) {
        if (isError) errors.push_back(line);
    });
    auto tb = Renderer::instance().loadTexture(pb);
    auto ta = Renderer::instance().loadTexture(pa);
    auto tm = Renderer::instance().loadTexture(missing);
    Log::setListener(nullptr);
    ASSERT_TRUE(ta && tb);
    EXPECT_EQ(ta->width(), 3);
    EXPECT_EQ(tb->height(), 3);
    EXPECT_EQ(ta->pixels(), std::vector<uint32_t>(6, 0xFFFF0000u)) << "ARGB red";
    EXPECT_EQ(tb->pixels(), std::vector<uint32_t>(6, 0x800000FFu)) << "ARGB half-seen blue";
    EXPECT_TRUE(ta->opaque());
    EXPECT_FALSE(tb->opaque());
    EXPECT_FALSE(tm);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing.png"), std::string::npos) << errors[0];
    std::filesystem::remove_all(dir);
}

// Sheets read ahead on the worker (description and picture) are what their first get() returns,
// with the texture made then; a broken one is reported by that get(), naming its file, once.
TEST_F(SpriteDraw, SheetsReadAheadAreTheOnesGot) {
    auto dir = std::filesystem::temp_directory_path() / ("kestrune-readahead-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<uint32_t> px(4, 0xFF00FF00u);  // RGBA bytes: green
    ASSERT_TRUE(stbi_write_png((dir / "good.png").string().c_str(), 2, 2, 4, px.data(), 8));
    std::ofstream(dir / "good.json") << R"({"image":"good.png","width":2,"height":2,"frames":{"dot":{"x":0,"y":1,"w":2,"h":1}}})";
    std::ofstream(dir / "broken.json") << R"({"image":"good.png","width":2,"height":2,"frames":{"dot":{"x":1,"y":0,"w":2,"h":2}}})";
    const std::string before = Atlases::directory();
    Atlases::clear();
    Atlases::setDirectory(dir.string());
    Atlases::prefetch({"good", "broken"});
    Renderer::instance().finishPrefetch();
    for (const char* f : {"good.json", "good.png", "broken.json"}) std::filesystem::remove(dir / f);  // read already
    std::vector<std::string> errors;
    Log::setListener([&](const std::string& line, bool isError) {
        if (isError) errors.push_back(line);
    });
    auto good = Atlases::get("good");
    auto broken = Atlases::get("broken");
    EXPECT_EQ(Atlases::get("broken"), nullptr);
    Log::setListener(nullptr);
    ASSERT_TRUE(good && good->texture());
    const SpriteFrame* dot = good->frame("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->region.texture, good->texture()) << "the frame draws from the texture made on the main thread";
    EXPECT_EQ(dot->region.src.y, 1);
    EXPECT_EQ(good->texture()->pixels(), std::vector<uint32_t>(4, 0xFF00FF00u));
    EXPECT_EQ(broken, nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.json"), std::string::npos) << errors[0];
    Atlases::setDirectory(before);
    std::filesystem::remove_all(dir);
}

// The title reads the rooms' sheets in a second batch after the start-up one: each batch's sheets
// are found by their first get(), none is read twice, and takeReadAhead makes the textures of all
// that is read without a get() asking (the files are gone by then).
TEST_F(SpriteDraw, ALaterBatchOfSheetsIsTakenOverWhole) {
    auto dir = std::filesystem::temp_directory_path() / ("kestrune-batches-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<uint32_t> px(4, 0xFF0000FFu);
    ASSERT_TRUE(stbi_write_png((dir / "sheet.png").string().c_str(), 2, 2, 4, px.data(), 8));
    for (const char* name : {"first", "second", "third"})
        std::ofstream(dir / (std::string(name) + ".json")) << R"({"image":"sheet.png","width":2,"height":2,"frames":{")" << name
                                                            << R"(":{"x":0,"y":0,"w":2,"h":2}}})";
    const std::string before = Atlases::directory();
    Atlases::clear();
    Atlases::setDirectory(dir.string());
    Atlases::prefetch({"first"});
    auto first = Atlases::get("first");
    Atlases::prefetch({"first", "second", "third"});  // "first" is loaded: not read again
    while (!Atlases::takeReadAhead()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const char* f : {"first.json", "second.json", "third.json", "sheet.png"}) std::filesystem::remove(dir / f);
    std::vector<std::string> errors;
    Log::setListener([&](const std::string& line, bool isError) {
        if (isError) errors.push_back(line);
    });
    for (const char* name : {"first", "second", "third"}) {
        auto a = Atlases::get(name);
        ASSERT_TRUE(a && a->texture()) << name;
        EXPECT_NE(a->frame(name), nullptr) << name;
    }
    Log::setListener(nullptr);
    EXPECT_EQ(Atlases::get("first"), first);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_TRUE(Atlases::takeReadAhead()) << "nothing is left to take";
    Atlases::setDirectory(before);
    std::filesystem::remove_all(dir);
}

// Every frame starts from black, whether the window is cleared or painted over: nothing of the
// frame before shows, in the view or in the letterbox bars of a window wider than 2:3.
TEST_F(SpriteDraw, NothingOfTheFrameBeforeShows) {
    Renderer& r = Renderer::instance();
    const Color red = Color::rgb8(220, 30, 30), blue = Color::rgb8(20, 40, 200);
    const uint32_t redPx = 220 | 30 << 8 | 30 << 16, bluePx = 20 | 40 << 8 | 200 << 16;
    auto draw = [&](bool world, const std::function<void()>& screen) {
        r.beginFrame(world);
        r.endWorldPass();
        screen();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        r.present();
        return px;
    };
    auto paintAll = [&] { r.fillScreen({-400, -400, 2080, 2720}, red); };  // over the bars too
    for (int width : {WW, WW + 120}) {
        SDL_SetWindowSize(window, width, WH);
        // The base layout's box on the window: the world fills the window, the screen art this box.
        const IRect v = [&] {
            r.beginFrame(false);
            Vec2 a = r.referenceToWindow({0, 0}), b = r.referenceToWindow({1280, 1920});
            return IRect{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x), static_cast<int>(b.y - a.y)};
        }();
        ASSERT_EQ(r.viewport().w, width) << "the world across the whole window";
        ASSERT_EQ(v.w, WW) << "a 640 x 960 base layout";
        auto at = [&](const std::vector<uint8_t>& px, int x, int y) {
            const uint8_t* p = &px[(size_t(y) * width + x) * 4];
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        };
        // Counts pixels of the window that are not `inView` inside the view or not `inBars` outside it.
        auto wrong = [&](const std::vector<uint8_t>& px, const std::function<uint32_t(int, int)>& inView, uint32_t inBars) {
            int n = 0;
            for (int y = 0; y < WH; y += 3)
                for (int x = 0; x < width; ++x) {
                    bool view = x >= v.x && x < v.x + v.w && y >= v.y && y < v.y + v.h;
                    n += at(px, x, y) != (view ? inView(x, y) : inBars);
                }
            return n;
        };
        struct Case {
            const char* what;
            bool world;
            std::function<void()> screen;
            std::function<uint32_t(int, int)> inView;
        };
        const Case cases[] = {
            {"a cover over the view", false, [&] { r.fillScreen({0, 0, 1280, 1920}, blue); }, [&](int, int) { return bluePx; }},
            {"a cover not on whole pixels", false, [&] { r.fillScreen({0.2f, 0.4f, 1279.5f, 1919.2f}, blue); },
             [&](int, int) { return bluePx; }},
            {"half the view filled", false, [&] { r.fillScreen({0, 0, 640, 1920}, blue); },
             [&](int x, int) { return x < v.x + v.w / 2 ? bluePx : 0u; }},
            {"a see-through cover", false, [&] { r.fillScreen({0, 0, 1280, 1920}, blue.withAlpha(0.5f)); },
             [&](int, int) { return 10u | 20u << 8 | 100u << 16; }},
            {"a cover drawn clipped", false,
             [&] {
                 r.pushClip({0, 0, 1280, 960});
                 r.fillScreen({0, 0, 1280, 1920}, blue);
                 r.popClip();
             },
             [&](int, int y) { return y < v.y + v.h / 2 ? bluePx : 0u; }},
            {"nothing drawn", false, [] {}, [](int, int) { return 0u; }},
            {"the world, empty", true, [] {}, [](int, int) { return 0u; }},
        };
        for (const Case& c : cases) {
            // Off whole pixels, only a cover of the whole window takes the place of the clear and
            // is rounded outwards; on the wider window the base box is an ordinary fill.
            if (width != WW && std::string(c.what) == "a cover not on whole pixels") continue;
            auto before = draw(false, paintAll);
            ASSERT_EQ(wrong(before, [&](int, int) { return redPx; }, redPx), 0) << width;
            auto px = draw(c.world, c.screen);
            EXPECT_EQ(wrong(px, c.inView, 0), 0) << c.what << ", window " << width << " wide";
        }
    }
    SDL_SetWindowSize(window, WW, WH);
    r.beginFrame();
    r.endWorldPass();
    r.present();
}

TEST_F(SpriteDraw, UiImagesAreWholePixelBlowUps) {
    const SpriteFrame* icon = Atlases::findFrame("icon_items");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(uiSize(*icon, 6).x, 96.0f);
    // Reference pixels are half a window pixel here (640 / 1280): scale 6 = 3 window pixels.
    auto px = frame([](Renderer&) {}, [&](Renderer& r) { drawUiImage(r, *icon, {200, 300}, 6); });
    EXPECT_EQ(mismatches(px, ui, uiW, *icon, 100, 150, 3, false), 0);
    px = frame([](Renderer&) {}, [&](Renderer& r) { drawUiImageCentered(r, *icon, {248, 348}, 6); });
    EXPECT_EQ(mismatches(px, ui, uiW, *icon, 100, 150, 3, false), 0);
    // Mirrored, and drawn a second time from the kept blow-up: the same pixels.
    for (int pass = 0; pass < 2; ++pass) {
        px = frame([](Renderer&) {}, [&](Renderer& r) {
            r.drawScreen(icon->region, {200, 300, icon->width() * 6.0f, icon->height() * 6.0f}, Color::white(), true);
        });
        EXPECT_EQ(mismatches(px, ui, uiW, *icon, 100, 150, 3, true), 0) << "pass " << pass;
    }
}

// Opaque art on the screen is copied into the window pixel for pixel as its blow-up would show it:
// scaled (by a whole factor and not), mirrored, cut by the clip, and drawn over what is under it.
TEST_F(SpriteDraw, OpaqueScreenArtIsCopiedAsItsBlowUp) {
    const int TW = 8, TH = 6;
    std::vector<uint32_t> rgba(TW * TH);
    for (int i = 0; i < TW * TH; ++i) rgba[size_t(i)] = 0xFF000000u | uint32_t(i * 5) << 16 | uint32_t(255 - i * 3) << 8 | uint32_t(i * 7);
    auto tex = Renderer::instance().createTexture(TW, TH, rgba);
    ASSERT_TRUE(tex && tex->opaque());
    TextureRegion region{tex, {0, 0, TW, TH}};
    auto texel = [&](int x, int y) { return rgba[size_t(y) * TW + x] & 0xFFFFFFu; };  // bytes R, G, B
    struct Case {
        const char* name;
        int w, h;  // window pixels
        bool mirrored;
        bool clipped;  // to the left half of the picture
    };
    for (const Case& c : {Case{"three times", 24, 18, false, false}, Case{"mirrored", 24, 18, true, false},
                          Case{"not a whole factor", 21, 13, false, false}, Case{"clipped", 24, 18, true, true}}) {
        SCOPED_TRACE(c.name);
        const int x0 = 100, y0 = 150;
        auto px = frame([](Renderer&) {}, [&](Renderer& r) {
            r.fillScreen({0, 0, 1280, 1920}, Color::rgb8(9, 9, 9));
            if (c.clipped) r.pushClip({x0 * 2.0f, y0 * 2.0f, c.w * 1.0f, c.h * 2.0f});
            r.drawScreen(region, {x0 * 2.0f, y0 * 2.0f, c.w * 2.0f, c.h * 2.0f}, Color::white(), c.mirrored);
            if (c.clipped) r.popClip();
        });
        int bad = 0;
        for (int y = -1; y <= c.h; ++y)
            for (int x = -1; x <= c.w; ++x) {
                bool inside = x >= 0 && y >= 0 && x < c.w && y < c.h && (!c.clipped || x < c.w / 2);
                int sx = (2 * x + 1) * TW / (2 * c.w), sy = (2 * y + 1) * TH / (2 * c.h);
                uint32_t want = inside ? texel(c.mirrored ? TW - 1 - sx : sx, sy) : 0x090909u;
                bad += win(px, x0 + x, y0 + y) != want;
            }
        EXPECT_EQ(bad, 0);
    }
}

// See-through screen art laid straight into the window blends as SDL's own blitter lays its
// blow-up over the same ground: every kind of alpha, from none to full. SDL's blitters round
// their own ways (by build and processor), so a channel may differ by 2 where art is partly seen;
// where it is not seen at all, or fully, the pixel is exact.
TEST_F(SpriteDraw, SeeThroughScreenArtBlendsAsSdlBlendsItsBlowUp) {
    const int TW = 12, TH = 3, K = 3;
    const uint8_t alphas[TW] = {0, 1, 2, 63, 64, 127, 128, 129, 200, 253, 254, 255};
    std::vector<uint32_t> rgba(TW * TH);  // bytes R, G, B, A
    for (int y = 0; y < TH; ++y)
        for (int x = 0; x < TW; ++x)
            rgba[size_t(y) * TW + x] = uint32_t(alphas[x]) << 24 | uint32_t(40 + 70 * y) << 16 | uint32_t(250 - 20 * x) << 8 | uint32_t(17 * x);
    auto tex = Renderer::instance().createTexture(TW, TH, rgba);
    ASSERT_TRUE(tex && !tex->opaque());
    const int x0 = 100, y0 = 150;
    auto px = frame([](Renderer&) {}, [&](Renderer& r) {
        r.fillScreen({0, 0, 1280, 1920}, Color::rgb8(30, 120, 200));
        r.drawScreen({tex, {0, 0, TW, TH}}, {x0 * 2.0f, y0 * 2.0f, TW * K * 2.0f, TH * K * 2.0f});
    });
    SDL_Surface* ground = SDL_CreateRGBSurfaceWithFormat(0, TW * K, TH * K, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, TW * K, TH * K, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(ground && art);
    SDL_FillRect(ground, nullptr, SDL_MapRGB(ground->format, 30, 120, 200));
    for (int y = 0; y < TH * K; ++y)
        for (int x = 0; x < TW * K; ++x) {
            uint32_t p = rgba[size_t(y / K) * TW + x / K];
            static_cast<uint32_t*>(art->pixels)[size_t(y) * (art->pitch / 4) + x] =
                SDL_MapRGBA(art->format, p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF, p >> 24);
        }
    SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_BlitSurface(art, nullptr, ground, nullptr), 0);
    int bad = 0, changed = 0;
    for (int y = 0; y < TH * K; ++y)
        for (int x = 0; x < TW * K; ++x) {
            uint8_t want[3];
            SDL_GetRGB(static_cast<uint32_t*>(ground->pixels)[size_t(y) * (ground->pitch / 4) + x], ground->format, &want[0], &want[1], &want[2]);
            const uint32_t got = win(px, x0 + x, y0 + y);
            const uint8_t a = alphas[x / K];
            const int slack = (a == 0 || a == 255) ? 0 : 2;
            for (int c = 0; c < 3; ++c) bad += std::abs(int((got >> (8 * c)) & 0xFF) - int(want[c])) > slack;
            changed += got != (30u | 120u << 8 | 200u << 16);
        }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(changed, TW * K * TH * K / 2) << "the art shows";
    SDL_FreeSurface(art);
    SDL_FreeSurface(ground);
}

// A framed button or window stretched by a scale that is not whole: the pieces of the frame meet
// on the same window pixel, so nothing of what lies under it shows between them as a line.
TEST_F(SpriteDraw, FramesHaveNoSeamsAtAnyScreenScale) {
    Renderer& r = Renderer::instance();
    const uint32_t underPx = 255u | 255u << 16;
    struct Frame {
        const char* name;
        int border;
        int in[4];  // art pixels from the left, top, right and bottom edge to the art's one-colour inside
    };
    // The button's inside crosses the pieces' edges; the window's is its middle piece.
    const Frame frames[] = {{"button_normal", 5, {2, 2, 2, 3}}, {"window_dark", 5, {5, 5, 5, 5}}};
    const Rect places[] = {{868, 351, 148, 148}, {120, 1310, 500, 148}, {120.5f, 333.3f, 1040, 1561}, {7, 9, 173, 97}};
    for (auto [w, h] : {std::pair{1080, 2400}, {1080, 2340}, {1536, 2048}, {640, 960}}) {
        SDL_SetWindowSize(window, w, h);
        for (const Frame& f : frames) {
            const SpriteFrame* art = Atlases::findFrame(f.name);
            ASSERT_NE(art, nullptr) << f.name;
            for (const Rect& place : places) {
                r.beginFrame(false);
                r.endWorldPass();
                r.fillScreen({-400, -400, 2080, 2720}, Color::rgb8(255, 0, 255));
                r.drawScreenNineSlice(art->region, place, f.border, 8, Color::white());
                std::vector<uint8_t> px;
                int pw = 0, ph = 0;
                ASSERT_TRUE(r.readPixels(px, pw, ph));
                r.present();
                ASSERT_EQ(pw, w);
                auto at = [&](int x, int y) {
                    const uint8_t* p = &px[(size_t(y) * w + x) * 4];
                    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
                };
                // Window pixels from `l`, `t`, `rt`, `b` art pixels in from the frame's edges, one
                // window pixel further in where an art pixel's edge falls inside a window pixel.
                auto inside = [&](float l, float t, float rt, float b) {
                    Vec2 a = r.referenceToWindow({place.x + l * 8, place.y + t * 8});
                    Vec2 z = r.referenceToWindow({place.x + place.w - rt * 8, place.y + place.h - b * 8});
                    return IRect{int(std::ceil(a.x)), int(std::ceil(a.y)), int(z.x) - int(std::ceil(a.x)),
                                 int(z.y) - int(std::ceil(a.y))};
                };
                auto count = [&](IRect box, const std::function<bool(uint32_t)>& bad) {
                    int n = 0;
                    for (int y = box.y; y < box.y + box.h; ++y)
                        for (int x = box.x; x < box.x + box.w; ++x) n += bad(at(x, y));
                    return n;
                };
                std::string where = std::string(f.name) + " at " + std::to_string(place.x) + "," + std::to_string(place.y) +
                                    " on " + std::to_string(w) + "x" + std::to_string(h);
                // Less its outermost art pixel (the rounded corners), the frame covers all it spans.
                IRect body = inside(1, 1, 1, 1);
                EXPECT_EQ(count(body, [&](uint32_t c) { return c == underPx; }), 0) << where;
                IRect middle = inside(f.in[0], f.in[1], f.in[2], f.in[3]);
                middle = {middle.x + 1, middle.y + 1, middle.w - 2, middle.h - 2};
                ASSERT_GT(middle.w, 0) << where;
                const uint32_t one = at(middle.x, middle.y);
                EXPECT_EQ(count(middle, [&](uint32_t c) { return c != one; }), 0) << where << ": the inside is one colour";
            }
        }
    }
    SDL_SetWindowSize(window, WW, WH);
    r.beginFrame();
    r.endWorldPass();
    r.present();
}

TEST_F(SpriteDraw, AnimatedPropsStartInTheirFirstStateAndPlayOthers) {
    GameObject chest("Chest", nullptr);
    Animator* anim = addAnimatedSprite(chest, "Chest", SortingLayer::Default);
    ASSERT_NE(anim, nullptr);
    auto* sprite = chest.getComponent<SpriteRenderer>();
    EXPECT_EQ(anim->currentStateName(), "Closed");
    EXPECT_EQ(sprite->frame, Atlases::findFrame("chest_closed"));
    anim->play("Open");
    anim->advance(1.0f);
    EXPECT_TRUE(anim->finished());
    EXPECT_EQ(sprite->frame, Atlases::findFrame("chest_open"));

    Log::setQuiet(true);
    const int errors = Log::errorCount();
    GameObject nothing("Nothing", nullptr);
    EXPECT_EQ(addAnimatedSprite(nothing, "NoSuchSprite"), nullptr);
    EXPECT_EQ(addSpriteFrame(nothing, "no_such_frame"), nullptr);
    EXPECT_EQ(Log::errorCount(), errors + 2);
}

}  // namespace
