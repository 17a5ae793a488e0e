// Cost of the talk dialogs in a whole game frame (update and render of every scene, software
// renderer, virtual clock): a frame with a line typing and a frame with three options shown, as
// ratios to a frame of the same scene with no dialogue, all measured in one run.
//   build-bench/bench/talk/bench_talk [--iterations=N]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "game/Game.hpp"
#include "game/core/GameManager.hpp"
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) _cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto bare = _cpu.find("BM_FrameNoDialogue");
        if (bare == _cpu.end() || bare->second <= 0) return;
        std::printf("\nCPU time as a ratio to a game frame with no dialogue (%.1f us):\n", bare->second / 1000);
        for (auto& [name, t] : _cpu) std::printf("  %-24s %8.3f\n", name.c_str(), t / bare->second);
    }

private:
    std::map<std::string, double> _cpu;
};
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

    int iterations = 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--iterations=", 0) == 0) {
            iterations = std::atoi(argv[i] + 13);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    auto fixed = [&](benchmark::internal::Benchmark* b) {
        if (iterations > 0) b->Iterations(iterations);
    };
    fixed(benchmark::RegisterBenchmark("BM_FrameNoDialogue", BM_FrameNoDialogue));
    fixed(benchmark::RegisterBenchmark("BM_FrameLineTyping", BM_FrameLineTyping));
    fixed(benchmark::RegisterBenchmark("BM_FrameMenuOpen", BM_FrameMenuOpen));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    sm.clearAll();
    std::filesystem::remove_all(dir);
    return 0;
}
