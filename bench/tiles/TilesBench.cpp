// Cost of the tile maps: a frame drawing the test map, and one drawing a large map (the test map
// repeated 3 x 2 times: 48 x 48 tiles, larger than any room) while the camera scrolls, at the
// base window size 1280 x 1920 (software renderer, dummy video driver); and loading and painting
// the test map. Frame costs are printed as ratios to a bare frame of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bench/common/BenchSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/tiles/Autotiles.hpp"

namespace {

const std::string MAP = std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/TestMap_0.tmj";

std::string readText(const std::string& p) {
    std::ifstream in(p);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The test map repeated `nx` x `ny` times (tile layers only).
std::string repeated(int nx, int ny) {
    nlohmann::json m = nlohmann::json::parse(readText(MAP));
    int w = m["width"], h = m["height"];
    nlohmann::json layers = nlohmann::json::array();
    for (auto& l : m["layers"]) {
        if (l["type"] != "tilelayer") continue;
        nlohmann::json data = nlohmann::json::array();
        for (int y = 0; y < h * ny; ++y)
            for (int x = 0; x < w * nx; ++x) data.push_back(l["data"][(y % h) * w + (x % w)]);
        l["data"] = data;
        l["width"] = w * nx;
        l["height"] = h * ny;
        layers.push_back(l);
    }
    m["layers"] = layers;
    m["width"] = w * nx;
    m["height"] = h * ny;
    return m.dump();
}

std::shared_ptr<ke::TileMapGraphics> graphics(const std::string& text) {
    ke::TileMapLoadOptions opt;
    opt.makeTile = MakeMapTile;
    auto loaded = ke::loadTileMapFromText(text, MAP, opt);
    if (!loaded) {
        std::fprintf(stderr, "%s\n", loaded.error.c_str());
        std::exit(1);
    }
    std::string error;
    auto g = ke::TileMapGraphics::create(std::shared_ptr<const ke::TileMap>(std::move(loaded.map)), ke::Renderer::instance(), error);
    if (!g) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    return g;
}

void frame(const ke::TileMapGraphics* g, ke::Vec2 camera, double time) {
    ke::Renderer& r = ke::Renderer::instance();
    r.camera().position = camera;
    r.beginFrame();
    if (g) {
        g->draw(r, false, time);
        g->draw(r, true, time);
    }
    r.endWorldPass();
    r.present();
}

void BM_BareFrame(benchmark::State& state) {
    for (auto _ : state) frame(nullptr, {0, 0}, 0);
}

void BM_FrameTestMap(benchmark::State& state) {
    auto g = graphics(readText(MAP));
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        frame(g.get(), {0, 8}, tick / 60.0);
    }
}

// The camera crosses the large map slowly (a unit every 60 frames), water animating.
void BM_FrameLargeMap(benchmark::State& state) {
    auto g = graphics(repeated(3, 2));
    int tick = 0;
    int cells = 0;
    for (auto _ : state) {
        ++tick;
        float t = tick / 60.0f;
        frame(g.get(), {std::fmod(t, 30.0f) + 2, 10 + std::fmod(t * 0.5f, 20.0f)}, t);
        cells = ke::Renderer::instance().drawCallsThisFrame();
    }
    state.counters["draws"] = cells;
}

void BM_LoadAndPaintTestMap(benchmark::State& state) {
    std::string text = readText(MAP);
    ke::TileMapLoadOptions opt;
    opt.makeTile = MakeMapTile;
    for (auto _ : state) benchmark::DoNotOptimize(ke::loadTileMapFromText(text, MAP, opt));
}

void registerAll(int iterations) {
    bench::FixedIterations fixed{iterations};
    fixed(benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame));
    fixed(benchmark::RegisterBenchmark("BM_FrameTestMap", BM_FrameTestMap));
    fixed(benchmark::RegisterBenchmark("BM_FrameLargeMap", BM_FrameLargeMap));
    fixed(benchmark::RegisterBenchmark("BM_LoadAndPaintTestMap", BM_LoadAndPaintTestMap));
}

}  // namespace

int main(int argc, char** argv) {
    SDL_Window* window = bench::openHeadlessWindow(1280, 1920);
    if (!window) return 1;
    registerAll(bench::takeIterationsFlag(argc, argv));
    bench::runWithRatios(argc, argv);
    bench::closeHeadlessWindow(window);
    return 0;
}
