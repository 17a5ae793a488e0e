// Cost of the talk dialogs in a whole game frame (update and render of every scene, software
// renderer, virtual clock): a frame with a line typing and a frame with three options shown, as
// ratios to a frame of the same scene with no dialogue, all measured in one run.
//   build-bench/bench/talk/bench_talk [--iterations=N]
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/BenchSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "game/Game.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/Transition.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/dialogue/MenuDialogExtension.hpp"
#include "game/dialogue/SayDialogExtension.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/save/SaveDataManager.hpp"

namespace {
const char* kScript = R"(title: Line
---
大臣: 城の地下にある「動力室」へ向かうのだ。そこには古い機械があって、城じゅうの明かりを支えておる。壊れておらねばよいが……。
===
title: Menu
---
大臣: どうする？
-> 大臣の話を聞く
-> 牢屋のカギを使う
-> 何もしない
===
)";

FlowchartComponent* g_flowchart = nullptr;

void frame() { ke::App::instance().runFrame(ke::Time::FIXED_STEP); }

void BM_FrameNoDialogue(benchmark::State& state) {
    g_flowchart->StopAllBlocks();
    for (int i = 0; i < 30; ++i) frame();  // the say dialog has faded out
    for (auto _ : state) frame();
}

void BM_FrameLineTyping(benchmark::State& state) {
    auto* say = TalkManager::Instance()->SayDialog();
    SaveDataManager::Instance()->ConfigData().TextSpeed = 0;  // slow: typing most of the time
    g_flowchart->ExecuteBlock("Line");
    for (auto _ : state) {
        if (!say->IsTyping()) {
            state.PauseTiming();
            g_flowchart->ExecuteBlock("Line");
            state.ResumeTiming();
        }
        frame();
    }
    g_flowchart->StopAllBlocks();
}

void BM_FrameMenuOpen(benchmark::State& state) {
    auto* say = TalkManager::Instance()->SayDialog();
    g_flowchart->ExecuteBlock("Menu");
    for (int i = 0; i < 600 && !TalkManager::Instance()->IsShowingMenu(); ++i) {
        if (say->HasLine()) say->Tap();
        frame();
    }
    if (!TalkManager::Instance()->IsShowingMenu()) state.SkipWithError("the menu did not open");
    for (auto _ : state) frame();
    g_flowchart->StopAllBlocks();
}

}  // namespace

int main(int argc, char** argv) {
    ke::Log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / "kestrune-bench-talk";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ke::AppConfig config;
    config.headless = true;
    config.virtualClock = true;
    ke::App::instance().init(config);
    Game::Setup();
    DataDirectory::Set(dir);
    auto& sm = ke::SceneManager::instance();
    sm.registerScene("TalkBench", [](ke::Scene& s) {
        g_flowchart = &s.createObject("Flowchart").addComponent<FlowchartComponent>();
        g_flowchart->LoadSource(kScript, "TalkBench.yarn");
    });
    sm.loadAdditive(SceneName::MASTER);
    for (int i = 0; i < 600; ++i) {
        auto* gm = GameManager::InstanceIfPresent();
        if (gm && gm->StartUpFinished() && TalkManager::InstanceIfPresent()) break;
        frame();
    }
    sm.loadAdditive("TalkBench");
    for (int i = 0; i < 120; ++i) frame();  // the title has come up; its frames count in every case
    if (!g_flowchart || !g_flowchart->Loaded()) return 1;

    bench::FixedIterations fixed{bench::takeIterationsFlag(argc, argv)};
    fixed(benchmark::RegisterBenchmark("BM_FrameNoDialogue", BM_FrameNoDialogue));
    fixed(benchmark::RegisterBenchmark("BM_FrameLineTyping", BM_FrameLineTyping));
    fixed(benchmark::RegisterBenchmark("BM_FrameMenuOpen", BM_FrameMenuOpen));
    bench::runWithRatios(argc, argv,
                         {.baseline = "BM_FrameNoDialogue", .against = "a game frame with no dialogue", .nameWidth = 24});
    sm.clearAll();
    std::filesystem::remove_all(dir);
    return 0;
}
