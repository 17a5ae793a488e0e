// Cost of one fixed physics step in a busy room, of queries, and of frames with the light layer
// (software renderer, dummy video driver), each as a ratio to a bare frame of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <optional>
#include <string>

#include "bench/common/BenchSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/light/Light2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/Scene.hpp"

namespace {

using namespace ke;

class CountingArea : public Component, public TriggerListener {
public:
    int calls = 0;
    void onTriggerEnter2D(Collider2D& o) override { calls += o.compareTag("PlayerHit") ? 1 : 0; }
    void onTriggerStay2D(Collider2D&) override { ++calls; }
    void onTriggerExit2D(Collider2D&) override { ++calls; }
};

struct Room {
    Scene scene{"BenchRoom"};
    std::vector<Rigidbody2D*> walkers;
    // A 24 x 24 room with walls, 40 obstacle tiles, 100 trigger areas and `bodies` walkers, each with
    // a body collider and a hit box child in front.
    explicit Room(int bodies, int areas = 100) {
        PhysicsWorld::instance().reset();
        auto& map = scene.createObject("Map");
        std::vector<Rect> rects{{-12, -12, 24, 1}, {-12, 11, 24, 1}, {-12, -12, 1, 24}, {11, -12, 1, 24}};
        for (int i = 0; i < 40; ++i) rects.push_back({-10.0f + (i * 7 % 20), -10.0f + (i * 11 % 20), 1, 1});
        addStaticColliders(map, rects, {{{2, 2}, {4, 2}, {4, 3}, {3, 3}, {3, 5}, {2, 5}}}, "Wall");
        for (int i = 0; i < areas; ++i) {
            auto& a = scene.createObject("Area" + std::to_string(i));
            a.setPosition({-10.5f + static_cast<float>(i % 10) * 2.1f, -10.5f + static_cast<float>(i / 10) * 2.1f});
            auto& c = a.addComponent<BoxCollider2D>(Vec2{1, 1});
            c.isTrigger = true;
            a.addComponent<CountingArea>();
        }
        for (int i = 0; i < bodies; ++i) {
            auto& o = scene.createObject("Walker" + std::to_string(i));
            o.setPosition({-9.0f + static_cast<float>(i % 6) * 3.2f, -9.0f + static_cast<float>(i / 6) * 3.6f});
            walkers.push_back(&o.addComponent<Rigidbody2D>());
            o.addComponent<CapsuleCollider2D>(Vec2{0.5f, 0.8f}, CapsuleDirection::Vertical).tag = "Player";
            auto& hit = o.addChild("Hit");
            hit.setLocalPosition({0.4f, 0});
            auto& hc = hit.addComponent<BoxCollider2D>(Vec2{0.3f, 0.3f});
            hc.isTrigger = true;
            hc.tag = "PlayerHit";
        }
        for (int s = 0; s < 30; ++s) step(s);  // settle: bodies, fixtures and pairs exist
    }
    ~Room() {
        PhysicsWorld::instance().reset();
        PhysicsWorld::instance().box2d().SetContinuousPhysics(true);
    }
    void step(int s) {
        for (size_t i = 0; i < walkers.size(); ++i) {
            float a = static_cast<float>(s) * 0.02f + static_cast<float>(i);
            walkers[i]->setVelocity({3 * std::cos(a), 3 * std::sin(a * 1.3f)});
        }
        PhysicsWorld::instance().step(static_cast<float>(Time::FIXED_STEP));
    }
};

void BM_BareFrame(benchmark::State& state) {
    Renderer& r = Renderer::instance();
    for (auto _ : state) {
        r.beginFrame();
        r.endWorldPass();
        r.present();
    }
}

void BM_StepBusyRoom(benchmark::State& state) {
    Room room(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    PhysicsWorld::instance().box2d().SetContinuousPhysics(state.range(2) != 0);
    int s = 30;
    for (auto _ : state) room.step(s++);
    state.counters["pairs"] = static_cast<double>(PhysicsWorld::instance().activePairCount());
}

void BM_Raycasts100(benchmark::State& state) {
    Room room(30);
    bool batched = state.range(0) != 0;
    for (auto _ : state) {
        std::optional<PhysicsWorld::QueryBatch> batch;
        if (batched) batch.emplace(PhysicsWorld::instance());
        for (int i = 0; i < 100; ++i) {
            float a = static_cast<float>(i) * 0.0628f;
            benchmark::DoNotOptimize(PhysicsWorld::instance().raycast({0, 0}, {std::cos(a), std::sin(a)}, 15));
        }
    }
}

// A dark room with torches; flickering ones rebuild the layer every frame, still ones reuse it.
void BM_FrameDarkRoom(benchmark::State& state) {
    Scene scene("Dark");
    auto& g = scene.createObject("Lighting").addComponent<GlobalLight2D>();
    g.intensity = 0.15f;
    int torches = static_cast<int>(state.range(0));
    bool flicker = state.range(1) != 0;
    for (int i = 0; i < torches; ++i) {
        auto& t = scene.createObject("Torch" + std::to_string(i));
        t.setPosition({-4.0f + static_cast<float>(i % 3) * 4, -6.0f + static_cast<float>(i / 3) * 5});
        auto& l = t.addComponent<Light2D>();
        l.radius = 3;
        l.flicker = flicker ? 0.25f : 0;
    }
    Renderer& r = Renderer::instance();
    for (auto _ : state) {
        Time::advanceFrame(Time::FIXED_STEP);
        r.beginFrame();
        g.renderWorld(r);
        r.endWorldPass();
        r.present();
    }
}

void registerAll(int iterations) {
    bench::FixedIterations fixed{iterations};
    fixed(benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame));
    fixed(benchmark::RegisterBenchmark("BM_StepBusyRoom", BM_StepBusyRoom)->Args({0, 0, 1})->Args({30, 0, 1})->Args({30, 100, 1})->Args({30, 100, 0}));
    fixed(benchmark::RegisterBenchmark("BM_Raycasts100", BM_Raycasts100)->Arg(0)->Arg(1));
    fixed(benchmark::RegisterBenchmark("BM_FrameDarkRoom", BM_FrameDarkRoom)->Args({0, 0})->Args({6, 0})->Args({6, 1}));
}

}  // namespace

int main(int argc, char** argv) {
    SDL_Window* window = bench::openHeadlessWindow(640, 960);
    if (!window) return 1;
    Log::setQuiet(true);
    registerAll(bench::takeIterationsFlag(argc, argv));
    bench::runWithRatios(argc, argv, {.nameWidth = 32});
    bench::closeHeadlessWindow(window);
    return 0;
}
