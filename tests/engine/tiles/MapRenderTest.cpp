// The test map drawn headless (dummy video, software renderer, 640 x 960) and compared pixel for
// pixel with the reference picture kept beside this test. After a deliberate change of the art or
// the map, run with KESTRUNE_UPDATE_REFERENCE=1 to write a new reference, and look at it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/tiles/Autotiles.hpp"

namespace {

const std::string MAPS = std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/";
const std::string REFERENCE = std::string(KESTRUNE_TEST_DATA) + "/TestMap_0.reference.png";

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("tiles", 0, 0, 640, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(ke::Renderer::instance().init(window, true));
    }
    void TearDown() override {
        ke::Renderer::instance().shutdown();
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // Loads, paints and draws the map with the camera on `centre`, the clock at `time`.
    std::vector<uint8_t> frame(const std::string& mapFile, ke::Vec2 centre, float halfHeight, double time, int& w, int& h) {
        ke::TileMapLoadOptions opt;
        opt.makeTile = MakeMapTile;
        auto loaded = ke::loadTileMap(MAPS + mapFile, opt);
        EXPECT_TRUE(loaded) << loaded.error;
        if (!loaded) return {};
        std::string error;
        auto g = ke::TileMapGraphics::create(std::shared_ptr<const ke::TileMap>(std::move(loaded.map)), ke::Renderer::instance(), error);
        EXPECT_NE(g, nullptr) << error;
        if (!g) return {};
        ke::Renderer& r = ke::Renderer::instance();
        r.camera().position = centre;
        r.camera().halfHeight = halfHeight;
        r.beginFrame();
        g->draw(r, false, time);
        g->draw(r, true, time);
        r.endWorldPass();
        std::vector<uint8_t> px;
        EXPECT_TRUE(r.readPixels(px, w, h));
        for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
        return px;
    }
    SDL_Window* window = nullptr;
};

}  // namespace

TEST_F(Headless, TestMapMatchesItsReferencePicture) {
    int w = 0, h = 0;
    // The whole 16 x 24 map: centre (0, 8) in world units of its origin, 12 units up and down.
    std::vector<uint8_t> px = frame("TestMap_0.tmj", {0, 8}, 12, 0.0, w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 960);
    std::string out = std::string(KESTRUNE_ASSETS_BUILD) + "/TestMap_0.render.png";
    stbi_write_png(out.c_str(), w, h, 4, px.data(), w * 4);
    if (std::getenv("KESTRUNE_UPDATE_REFERENCE")) {
        ASSERT_TRUE(stbi_write_png(REFERENCE.c_str(), w, h, 4, px.data(), w * 4));
        GTEST_SKIP() << "wrote " << REFERENCE;
    }
    int rw = 0, rh = 0, n = 0;
    unsigned char* ref = stbi_load(REFERENCE.c_str(), &rw, &rh, &n, 4);
    ASSERT_NE(ref, nullptr) << "no reference picture " << REFERENCE;
    std::vector<uint8_t> expected(ref, ref + static_cast<size_t>(rw) * rh * 4);
    stbi_image_free(ref);
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    size_t differing = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (std::memcmp(&px[i], &expected[i], 4) != 0) ++differing;
    EXPECT_EQ(differing, 0u) << "pixels differ from the reference; this frame is in " << out;
}

TEST_F(Headless, WaterMovesWithTheClockAndTheRestStaysStill) {
    int w = 0, h = 0;
    auto a = frame("TestMap_0.tmj", {0, 8}, 12, 0.0, w, h);
    auto b = frame("TestMap_0.tmj", {0, 8}, 12, 0.5, w, h);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    // The pond lies in the lower left (map cells 1-6, 15-19); the castle room at the top does not move.
    auto changedIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (std::memcmp(&a[(static_cast<size_t>(y) * w + x) * 4], &b[(static_cast<size_t>(y) * w + x) * 4], 4) != 0) ++n;
        return n;
    };
    EXPECT_GT(changedIn(40, 600, 280, 800), 100);  // the pond
    EXPECT_EQ(changedIn(0, 0, 640, 400), 0);       // the castle room
}
