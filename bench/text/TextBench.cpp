// Cost of text: layout of a long paragraph, and frames (software renderer, dummy video driver)
// with a cached label or a dialogue line typing, each as a ratio to a bare frame of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/text/Text.hpp"

namespace {

const std::string kParagraph =
    "「おじいさん、この手紙を読んでください！」兵士はそう言って、ふるえる手で封筒を差し出した。"
    "中には古い地図と、小さなカギが１本……。ＨＰが３０以下になったら、Press START to continue "
    "（ただし一回だけ）。ぼくは『牢屋のカギ』をポケットにしまい、ゆっくりと立ち上がった――。"
    "見張りの兵士に見つかってしまった。「牢屋のカギ」を手に入れた！これで１回目だ。";
const std::string kLine = "見張りの兵士に見つかってしまった。「牢屋のカギ」を手に入れた！……でも、これで１回目だ。";

ke::Rect dialogueBox() { return {88, 1410, 1104, 0}; }
ke::TextStyle dialogueStyle() {
    ke::TextStyle s;
    s.size = 64;
    return s;
}

void frame(const std::function<void(ke::Renderer&)>& draw) {
    ke::Renderer& r = ke::Renderer::instance();
    r.beginFrame();
    r.endWorldPass();
    draw(r);
    r.present();
}

void BM_BareFrame(benchmark::State& state) {
    for (auto _ : state) frame([](ke::Renderer&) {});
}

void BM_LayoutParagraph(benchmark::State& state) {
    const ke::BitmapFont* font = ke::TextSystem::instance().font(16);
    for (auto _ : state) benchmark::DoNotOptimize(ke::layoutText(*font, kParagraph, 280));
    state.SetItemsProcessed(state.iterations() * ke::glyphCount(kParagraph));
}

// The same paragraph through the cache, as UI code asks for it every frame.
void BM_CachedLayoutLookup(benchmark::State& state) {
    const ke::Renderer& r = ke::Renderer::instance();
    for (auto _ : state) benchmark::DoNotOptimize(ke::TextSystem::instance().layout(kParagraph, dialogueStyle(), 1104, r));
}

void BM_FrameWithLabels(benchmark::State& state) {
    ke::TextStyle label;
    label.size = 48;
    label.effect = ke::TextEffect::Outline;
    for (auto _ : state)
        frame([&](ke::Renderer& r) {
            ke::drawText(r, "ＨＰ ３０／３０", {40, 40, 0, 0}, label);
            ke::drawText(r, "所持金 １２０Ｇ", {40, 120, 0, 0}, label);
            ke::drawText(r, "メニュー", {1240, 40, 0, 0}, [&] { auto s = label; s.align = ke::TextAlign::Right; return s; }());
        });
}

// A dialogue line typing one more glyph every frame (the worst case: each frame rebuilds the
// typing line's small texture), and at a reading pace of one glyph every other frame.
void BM_FrameTypingLine(benchmark::State& state) {
    const int every = static_cast<int>(state.range(0));
    const int total = ke::glyphCount(kLine);
    int tick = 0;
    for (auto _ : state) {
        int shown = (tick++ / every) % (total + 1);
        frame([&](ke::Renderer& r) { ke::drawText(r, kLine, dialogueBox(), dialogueStyle(), shown); });
    }
}

void BM_FrameFullLine(benchmark::State& state) {
    for (auto _ : state) frame([&](ke::Renderer& r) { ke::drawText(r, kLine, dialogueBox(), dialogueStyle()); });
}

// With iterations > 0 every benchmark runs exactly that many times, for instruction counts
// under callgrind (callgrind_annotate --inclusive=yes gives each BM_ function's total).
void registerAll(int iterations) {
    auto fixed = [&](benchmark::internal::Benchmark* b) {
        if (iterations > 0) b->Iterations(iterations);
        return b;
    };
    fixed(benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame));
    fixed(benchmark::RegisterBenchmark("BM_LayoutParagraph", BM_LayoutParagraph));
    fixed(benchmark::RegisterBenchmark("BM_CachedLayoutLookup", BM_CachedLayoutLookup));
    fixed(benchmark::RegisterBenchmark("BM_FrameWithLabels", BM_FrameWithLabels));
    fixed(benchmark::RegisterBenchmark("BM_FrameTypingLine", BM_FrameTypingLine)->Arg(1)->Arg(2));
    fixed(benchmark::RegisterBenchmark("BM_FrameFullLine", BM_FrameFullLine));
}

// Prints each result's CPU time as a ratio to the bare frame measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) _cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto bare = _cpu.find("BM_BareFrame");
        if (bare == _cpu.end() || bare->second <= 0) return;
        std::printf("\nCPU time as a ratio to a bare frame (%.1f us):\n", bare->second / 1000);
        for (auto& [name, t] : _cpu) std::printf("  %-28s %8.3f\n", name.c_str(), t / bare->second);
    }

private:
    std::map<std::string, double> _cpu;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 640, 960, SDL_WINDOW_HIDDEN);
    if (!window || !ke::Renderer::instance().init(window, true)) return 1;
    if (!ke::TextSystem::instance().loadFonts(KESTRUNE_ASSETS_BUILD "/fonts")) return 1;
    int iterations = 0;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--iterations=", 0) == 0) {
            iterations = std::atoi(argv[i] + 13);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    registerAll(iterations);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ke::TextSystem::instance().clearCache();
    ke::Renderer::instance().shutdown();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
