// The test map drawn headless (dummy video, software renderer, 640 x 960) and compared pixel for
// pixel with the reference picture kept beside this test. After a deliberate change of the terrain
// art or the map, run with KESTRUNE_UPDATE_REFERENCE=1 to write a new reference, and look at it.
// A second frame stands the map's cast and props on it, and a line-up of every character of the
// game on its grass (sprites of the character sheets). It is checked for every figure being drawn
// at its place, and compared pixel for pixel with its own reference picture: after a deliberate
// change of any art, run with KESTRUNE_UPDATE_REFERENCE=1 and look at the new pictures.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/tiles/Autotiles.hpp"
#include "game/tiles/RoomMap.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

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
    // Loads, paints and draws the map with the camera on `centre`, the clock at `time`; `between`
    // draws what stands between the two sides of the map (the characters).
    std::vector<uint8_t> frame(const std::string& mapFile, ke::Vec2 centre, float halfHeight, double time, int& w, int& h,
                               const std::function<void(ke::Renderer&, const ke::TileMap&)>& between = {},
                               bool cellByCell = false) {
        ke::TileMapLoadOptions opt;
        opt.makeTile = MakeMapTile;
        auto loaded = ke::loadTileMap(MAPS + mapFile, opt);
        EXPECT_TRUE(loaded) << loaded.error;
        if (!loaded) return {};
        std::string error;
        auto g = ke::TileMapGraphics::create(std::shared_ptr<const ke::TileMap>(std::move(loaded.map)), ke::Renderer::instance(), error);
        EXPECT_NE(g, nullptr) << error;
        if (!g) return {};
        g->setCellByCell(cellByCell);
        ke::Renderer& r = ke::Renderer::instance();
        r.camera().position = centre;
        r.camera().halfHeight = halfHeight;
        r.beginFrame();
        g->draw(r, false, time);
        if (between) between(r, g->map());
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

namespace {

// A sprite sheet as the sprite compiler writes it: frames with pivots, sprites with states.
struct Sheet {
    ke::TexturePtr texture;
    nlohmann::json atlas;
    bool load(const std::string& base) {
        std::ifstream in(base + ".json");
        if (!in) return false;
        atlas = nlohmann::json::parse(in);
        texture = ke::Renderer::instance().loadTexture(base + ".png");
        return texture != nullptr;
    }
    // The first frame of a sprite's state, with its pivot (0..1 from the bottom-left).
    bool frame(const std::string& sprite, const std::string& state, ke::TextureRegion& region, ke::Vec2& pivot) const {
        if (!atlas["sprites"].contains(sprite) || !atlas["sprites"][sprite].contains(state)) return false;
        const auto& f = atlas["frames"][atlas["sprites"][sprite][state]["frames"][0].get<std::string>()];
        region = {texture, {f["x"], f["y"], f["w"], f["h"]}};
        pivot = {f["px"].get<float>() / f["w"].get<float>(), 1 - f["py"].get<float>() / f["h"].get<float>()};
        return true;
    }
};

}  // namespace

TEST_F(Headless, TestMapWithItsCastDrawsEveryFigure) {
    const std::string sprites = std::string(KESTRUNE_ASSETS_BUILD) + "/sprites/";
    Sheet characters, props;
    ASSERT_TRUE(characters.load(sprites + "characters")) << "no character sheet in " << sprites;
    ASSERT_TRUE(props.load(sprites + "props")) << "no prop sheet in " << sprites;
    LoadedRoom room = LoadRoomMap(MAPS + "TestMap_0.tmj", RoomLookupsFromTables());
    ASSERT_TRUE(room) << room.error;

    struct Figure {
        std::string what;
        ke::TextureRegion region;
        ke::Vec2 pivot, foot;
    };
    std::vector<Figure> figures;
    const char* idle[] = {"IdleDown", "IdleUp", "IdleRight", "IdleLeft"};
    for (const RoomCharacter& c : room.room.characters) {
        Figure f{c.name, {}, {}, c.position};
        ASSERT_TRUE(characters.frame(c.Template, idle[c.direction], f.region, f.pivot)) << c.name << ": no sprite " << c.Template;
        figures.push_back(f);
    }
    for (const RoomProp& p : room.room.props) {
        Figure f{p.name, {}, {}, p.position};
        ASSERT_TRUE(props.frame(p.sprite, p.state, f.region, f.pivot)) << p.name << ": no sprite " << p.sprite;
        figures.push_back(f);
    }
    for (const RoomExit& e : room.room.exits) {
        if (e.sprite.empty()) continue;
        Figure f{e.name, {}, {}, {e.area.x + e.area.w / 2, e.area.y}};
        ASSERT_TRUE(props.frame(e.sprite, "Closed", f.region, f.pivot)) << e.name << ": no sprite " << e.sprite;
        figures.push_back(f);
    }
    // Every character of the game, facing down, in rows on the grass at the bottom of the map.
    int placed = 0;
    for (auto& [name, states] : characters.atlas["sprites"].items()) {
        if (name.rfind("portrait/", 0) == 0 || !states.contains("IdleDown")) continue;
        Figure f{name, {}, {}, {-7.4f + 1.2f * static_cast<float>(placed % 13), -3.6f + 1.3f * static_cast<float>(placed / 13)}};
        ASSERT_TRUE(characters.frame(name, "IdleDown", f.region, f.pivot)) << name;
        figures.push_back(f);
        ++placed;
    }
    EXPECT_GE(placed, 30);  // the whole cast: players, castle, town, monsters
    // Higher on the map is drawn first, so a figure lower down stands in front.
    std::stable_sort(figures.begin(), figures.end(), [](const Figure& a, const Figure& b) { return a.foot.y > b.foot.y; });

    int w = 0, h = 0;
    auto bare = frame("TestMap_0.tmj", {0, 8}, 12, 0.0, w, h);
    auto cast = frame("TestMap_0.tmj", {0, 8}, 12, 0.0, w, h, [&](ke::Renderer& r, const ke::TileMap&) {
        for (const Figure& f : figures) r.drawWorld(f.region, f.foot, f.pivot);
    });
    ASSERT_EQ(bare.size(), cast.size());
    std::string out = std::string(KESTRUNE_ASSETS_BUILD) + "/TestMap_0.cast.png";
    stbi_write_png(out.c_str(), w, h, 4, cast.data(), w * 4);
    const std::string castReference = std::string(KESTRUNE_TEST_DATA) + "/TestMap_0.cast.png";
    if (std::getenv("KESTRUNE_UPDATE_REFERENCE")) {
        ASSERT_TRUE(stbi_write_png(castReference.c_str(), w, h, 4, cast.data(), w * 4));
        GTEST_SKIP() << "wrote " << castReference;
    }
    {
        int rw = 0, rh = 0, n = 0;
        unsigned char* ref = stbi_load(castReference.c_str(), &rw, &rh, &n, 4);
        ASSERT_NE(ref, nullptr) << "no reference picture " << castReference;
        bool same = rw == w && rh == h && std::memcmp(ref, cast.data(), cast.size()) == 0;
        stbi_image_free(ref);
        EXPECT_TRUE(same) << "the cast frame differs from " << castReference << " (see " << out << ")";
    }

    // Each figure changes the picture just above its foot (one art pixel is 2.5 window pixels here:
    // 16 units across 640 pixels... the view is 16 x 24 units on 640 x 960).
    ke::Renderer& r = ke::Renderer::instance();
    for (const Figure& f : figures) {
        ke::Vec2 ref = r.worldToReference({f.foot.x, f.foot.y + 0.3f});
        ke::Vec2 win = r.referenceToWindow(ref);
        int changed = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                int x = static_cast<int>(win.x) + dx, y = static_cast<int>(win.y) + dy;
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                size_t i = (static_cast<size_t>(y) * w + x) * 4;
                changed += std::memcmp(&bare[i], &cast[i], 4) != 0;
            }
        EXPECT_GT(changed, 20) << f.what << " is not drawn at its place";
    }
}

TEST_F(Headless, DrawsOnlyTheCellsInViewAndLayersOfTheirOwnApart) {
    // The test map with its roof layer given an object of its own, as a room would to lift the
    // roof when the player walks into the house.
    std::ifstream in(MAPS + "TestMap_0.tmj");
    nlohmann::json m = nlohmann::json::parse(in);
    for (auto& l : m["layers"])
        if (l["name"] == "Above") l["properties"].push_back({{"name", "object"}, {"type", "string"}, {"value", "_roof"}});
    ke::TileMapLoadOptions opt;
    opt.makeTile = MakeMapTile;
    auto loaded = ke::loadTileMapFromText(m.dump(), MAPS + "TestMap_0.tmj", opt);
    ASSERT_TRUE(loaded) << loaded.error;
    int below = 0, above = 0;
    for (const auto& l : loaded.map->layers)
        for (int y = 0; y < l.grid.height(); ++y)
            for (int x = 0; x < l.grid.width(); ++x)
                if (l.pieceAt(x, y) >= 0) (l.above ? above : below) += 1;
    std::string error;
    auto g = ke::TileMapGraphics::create(std::shared_ptr<const ke::TileMap>(std::move(loaded.map)), ke::Renderer::instance(), error);
    ASSERT_NE(g, nullptr) << error;
    g->setCellByCell(true);  // counting cells, not the put-together chunks

    ke::GameObject owner("Map", nullptr);
    ke::addTileMapRenderers(owner, g);
    std::vector<ke::TileMapRenderer*> sides;
    owner.getComponentsInChildren(sides);
    ASSERT_EQ(sides.size(), 3u);
    ke::GameObject* roof = owner.find("_roof");
    ASSERT_NE(roof, nullptr);
    ke::TileMapRenderer* roofRenderer = roof->getComponent<ke::TileMapRenderer>();
    ASSERT_NE(roofRenderer, nullptr);
    EXPECT_EQ(roofRenderer->sortingLayer, ke::SortingLayer::Above);

    ke::Renderer& r = ke::Renderer::instance();
    auto drawAll = [&](ke::Vec2 centre, float halfHeight) {
        r.camera().position = centre;
        r.camera().halfHeight = halfHeight;
        r.beginFrame();
        for (auto* s : sides) s->renderWorld(r);
        r.endWorldPass();
    };
    drawAll({0, 8}, 12);  // the whole map in view
    EXPECT_EQ(sides[0]->cellsDrawnLastFrame(), below);
    EXPECT_EQ(sides[1]->cellsDrawnLastFrame(), 0);  // the only layer above has its own renderer
    EXPECT_EQ(roofRenderer->cellsDrawnLastFrame(), above);
    drawAll({0, 8}, 9.6f);  // the game's view: 12.8 x 19.2 units
    EXPECT_GT(sides[0]->cellsDrawnLastFrame(), 0);
    EXPECT_LE(sides[0]->cellsDrawnLastFrame(), 4 * (13 + 3) * (20 + 3));  // four layers below, a cell of margin each side
    EXPECT_LT(sides[0]->cellsDrawnLastFrame(), below);
    drawAll({100, 100}, 9.6f);  // far off the map
    EXPECT_EQ(sides[0]->cellsDrawnLastFrame(), 0);
    EXPECT_EQ(roofRenderer->cellsDrawnLastFrame(), 0);
}

TEST_F(Headless, TheWorldIsScaledAsAWholeFactorWithTheRemainderSmoothed) {
    // The software renderer scales the world on the CPU in one pass. SDL's own pipeline does the
    // same in two (nearest-neighbour by the whole factor into a target, then a linear stretch of
    // the visible part onto the window): from the same world picture, the two must agree.
    int w = 0, h = 0;
    auto ours = frame("TestMap_0.tmj", {0.3f, 7.7f}, 9.6f, 0.0, w, h);
    ASSERT_EQ(w, 640);
    ke::Renderer& r = ke::Renderer::instance();
    int worldW = 0;
    const std::vector<uint32_t>& world = r.lastWorldPicture(worldW);
    ASSERT_GT(worldW, 0);
    const int worldH = static_cast<int>(world.size()) / worldW, f = r.zoomFactor();
    EXPECT_EQ(f, 3);  // 19.2 units of 16 pixels on 960: 3.125, so a remainder to smooth
    SDL_Renderer* sdl = r.sdl();
    SDL_Texture* art = SDL_CreateTexture(sdl, r.windowPixelFormat(), SDL_TEXTUREACCESS_STATIC, worldW, worldH);
    SDL_UpdateTexture(art, nullptr, world.data(), worldW * 4);
    SDL_Texture* whole = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, worldW * f, worldH * f);
    SDL_Texture* out = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    for (SDL_Texture* t : {art, whole, out}) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(art, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(whole, SDL_ScaleModeLinear);
    SDL_SetRenderTarget(sdl, whole);
    SDL_RenderCopy(sdl, art, nullptr, nullptr);
    SDL_SetRenderTarget(sdl, out);
    ke::Vec2 view = r.viewSizeWorld();
    float visW = view.x * 16 * f, visH = view.y * 16 * f;
    SDL_Rect src{static_cast<int>(std::lround((worldW * f - visW) / 2)), static_cast<int>(std::lround((worldH * f - visH) / 2)),
                 static_cast<int>(std::lround(visW)), static_cast<int>(std::lround(visH))};
    SDL_RenderCopy(sdl, whole, &src, nullptr);
    std::vector<uint8_t> theirs(static_cast<size_t>(w) * h * 4);
    ASSERT_EQ(SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_ABGR8888, theirs.data(), w * 4), 0);
    SDL_SetRenderTarget(sdl, nullptr);
    for (SDL_Texture* t : {art, whole, out}) SDL_DestroyTexture(t);
    int worst = 0;
    size_t close = 0, pixels = 0;
    for (size_t i = 0; i < ours.size(); i += 4, ++pixels) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(ours[i + c]) - int(theirs[i + c])));
        worst = std::max(worst, d);
        close += d <= 2;
    }
    EXPECT_LE(worst, 8) << "rounding apart, never another art pixel";
    EXPECT_GE(close, pixels * 99 / 100);
}

TEST_F(Headless, PutTogetherLayersLookLikeEveryCellDrawn) {
    // The still layers are drawn from pictures made once; the frame must be the one every cell
    // drawn on its own gives (blending rounds alike to within a step or two), wherever the camera
    // stands against the chunks' edges, the animated water included.
    for (ke::Vec2 centre : {ke::Vec2{0, 8}, ke::Vec2{-1.3f, 5.7f}, ke::Vec2{2.55f, 13.1f}}) {
        int w = 0, h = 0;
        auto baked = frame("TestMap_0.tmj", centre, 9.6f, 0.25, w, h);
        auto cells = frame("TestMap_0.tmj", centre, 9.6f, 0.25, w, h, {}, true);
        ASSERT_EQ(baked.size(), cells.size());
        ASSERT_FALSE(baked.empty());
        int worst = 0;
        size_t differing = 0;
        for (size_t i = 0; i < baked.size(); ++i) {
            int d = std::abs(int(baked[i]) - int(cells[i]));
            worst = std::max(worst, d);
            if (d > 0) ++differing;
        }
        EXPECT_LE(worst, 2) << "camera at " << centre.x << ", " << centre.y;
        EXPECT_LT(differing, baked.size() / 100) << "camera at " << centre.x << ", " << centre.y;
    }
}

TEST_F(Headless, RoomWallsBlockWhereTheMapIsSolid) {
    LoadedRoom room = LoadRoomMap(MAPS + "TestMap_0.tmj", RoomLookupsFromTables());
    ASSERT_TRUE(room) << room.error;
    {
        // As a room is built: the walls of the map as one static collider at the origin.
        ke::GameObject map("Map", nullptr);
        std::vector<ke::Rect> rects;
        std::vector<std::vector<ke::Vec2>> polygons, polylines;
        room.room.walls(rects, polygons, polylines);
        ke::ShapesCollider2D& wall = ke::addStaticColliders(map, rects, polygons, {}, polylines);
        auto& w = ke::PhysicsWorld::instance();
        EXPECT_EQ(w.overlapPoint({-5.5f, 3.5f}), &wall);      // the pond
        EXPECT_EQ(w.overlapPoint({-5.5f, 7.5f}), &wall);      // the waterfall
        // The rocks' polygon and the chest's collider have names: switchable objects of their own
        // (the stage toolkit's test), not part of the walls.
        EXPECT_EQ(w.overlapPoint({-1.5f, 6.6f}), nullptr);
        EXPECT_EQ(w.overlapPoint({-5.5f, 11.5f}), nullptr);
        EXPECT_EQ(w.overlapPoint({5.5f, 18.5f}), &wall);      // the castle's wall face
        EXPECT_EQ(w.overlapPoint({0.5f, 0.5f}), nullptr);     // the path at the origin
        EXPECT_EQ(w.overlapPoint({-2.5f, 13.5f}), nullptr);   // the castle floor by the soldier
        EXPECT_EQ(w.overlapPoint({0.0f, 11.0f}), nullptr);    // the doorway of the castle
    }
    ke::PhysicsWorld::instance().reset();
}
