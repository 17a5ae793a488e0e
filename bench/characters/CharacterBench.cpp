// Cost of a busy room in the real game (headless, software renderer): the player walking with 29
// people patrolling on scripted moves among 100 trigger areas. One fixed step (the components'
// fixed updates and the physics step) and one whole frame, as ratios to a bare frame of the same
// run (the frame loop with nothing loaded).
//   bench_characters [--iterations=N] [benchmark flags]
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/BenchSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "game/Game.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/characters/PlayerManager.hpp"

namespace {
constexpr const char* ROOM = "CharacterBench";

class CountingArea : public ke::Component, public ke::TriggerListener {
public:
    int calls = 0;
    void onTriggerEnter2D(ke::Collider2D&) override { ++calls; }
    void onTriggerStay2D(ke::Collider2D&) override { ++calls; }
    void onTriggerExit2D(ke::Collider2D&) override { ++calls; }
};

ke::Task Patrol(Npc& npc, float dx, float dy) {
    ke::Vec2 home = npc.Position();
    for (;;) {
        co_await npc.MoveX(home.x + dx, Character::Speed::NORMAL);
        co_await npc.MoveY(home.y + dy, Character::Speed::FAST);
        co_await npc.MoveX(home.x, Character::Speed::NORMAL);
        co_await npc.MoveY(home.y, Character::Speed::FAST);
    }
}

const char* SPRITES[] = {"Soldier", "OldMan", "Maid", "Merchant", "Chef", "Sister", "Priest", "YoungMan"};

void BuildRoom(ke::Scene& scene) {
    auto& map = scene.createObject("Map");
    std::vector<ke::Rect> walls{{-12, -12, 24, 1}, {-12, 11, 24, 1}, {-12, -12, 1, 24}, {11, -12, 1, 24}};
    ke::addStaticColliders(map, walls, {});
    for (int i = 0; i < 100; ++i) {
        auto& a = scene.createObject("Area" + std::to_string(i));
        a.setPosition({-10.5f + static_cast<float>(i % 10) * 2.1f, -10.5f + static_cast<float>(i / 10) * 2.1f});
        a.addComponent<ke::BoxCollider2D>(ke::Vec2{1, 1}).isTrigger = true;
        a.addComponent<CountingArea>();
    }
    auto& characters = scene.createObject("Characters");
    for (int i = 0; i < 29; ++i) {
        ke::Vec2 at{-9.0f + static_cast<float>(i % 6) * 3.2f, -9.0f + static_cast<float>(i / 6) * 3.6f};
        Npc& npc = CreateNpc(characters, "Npc" + std::to_string(i), SPRITES[i % 8], at);
        npc.startTask(Patrol(npc, 1.5f, 1.2f));
    }
    Player& p = SpawnPlayer(characters, "Hero", {0.5f, 0.5f}, CharacterDirection::DOWN);
    (void)p;
    map.addComponent<CountingArea>();
}

void Frames(int n) {
    for (int i = 0; i < n; ++i) ke::App::instance().runFrame(ke::Time::FIXED_STEP);
}

bool EnterRoom() {
    for (int i = 0; i < 600; ++i) {
        auto* g = GameManager::InstanceIfPresent();
        if (g && g->StartUpFinished()) break;
        Frames(1);
    }
    GameManager::Instance()->PreTransition();
    TransitionManager::Instance()->FadeInTransition(ROOM, 0.25f, 0.1f);
    for (int i = 0; i < 600; ++i) {
        auto* pm = PlayerManager::InstanceIfPresent();
        if (pm && pm->GetPlayer() && !TransitionManager::Instance()->IsFade()) break;
        Frames(1);
    }
    Player* p = PlayerManager::Instance()->GetPlayer();
    if (!p) return false;
    p->Active();
    Frames(30);
    return true;
}

// The player walks left and right with the keys (through the on-screen controller).
void Steer(uint64_t i) {
    auto& in = ke::Input::instance();
    bool right = (i / 90) % 2 == 0;
    in.keyUp(right ? SDLK_LEFT : SDLK_RIGHT);
    in.keyDown(right ? SDLK_RIGHT : SDLK_LEFT);
}

void BM_BareFrame(benchmark::State& state) {
    ke::SceneManager::instance().clearAll();
    for (auto _ : state) ke::App::instance().runFrame(ke::Time::FIXED_STEP);
}

bool g_inRoom = false;
bool EnsureRoom() {
    if (!g_inRoom) {
        ke::SceneManager::instance().loadAdditive(SceneName::MASTER);
        g_inRoom = EnterRoom();
    }
    return g_inRoom;
}

void BM_FixedStepBusyRoom(benchmark::State& state) {
    if (!EnsureRoom()) return state.SkipWithError("the room did not start");
    uint64_t i = 0;
    for (auto _ : state) {
        Steer(i++);
        ke::SceneManager::instance().fixedUpdate();
        ke::PhysicsWorld::instance().step(static_cast<float>(ke::Time::FIXED_STEP));
    }
    state.counters["pairs"] = static_cast<double>(ke::PhysicsWorld::instance().activePairCount());
}

void BM_FrameBusyRoom(benchmark::State& state) {
    if (!EnsureRoom()) return state.SkipWithError("the room did not start");
    uint64_t i = 0;
    for (auto _ : state) {
        Steer(i++);
        ke::App::instance().runFrame(ke::Time::FIXED_STEP);
    }
    Player* p = PlayerManager::Instance()->GetPlayer();
    state.counters["bodies"] = static_cast<double>(ke::PhysicsWorld::instance().bodyCount());
    state.counters["player_x"] = p ? p->Position().x : 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ke::Log::setQuiet(true);
    ke::AppConfig config;
    config.headless = true;
    config.virtualClock = true;
    config.softwareRenderer = true;
    if (!ke::App::instance().init(config)) return 1;
    SceneRegistry::Get().stories[ROOM] = BuildRoom;
    Game::Setup();
    std::string dir = "/tmp/kestrune_bench_characters";
    std::filesystem::create_directories(dir);
    DataDirectory::Set(dir);
    bench::FixedIterations fixed{bench::takeIterationsFlag(argc, argv)};
    fixed(benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame));
    fixed(benchmark::RegisterBenchmark("BM_FixedStepBusyRoom", BM_FixedStepBusyRoom));
    fixed(benchmark::RegisterBenchmark("BM_FrameBusyRoom", BM_FrameBusyRoom));
    bench::runWithRatios(argc, argv, {.nameWidth = 32});
    ke::SceneManager::instance().clearAll();
    ke::App::instance().shutdown();
    return 0;
}
