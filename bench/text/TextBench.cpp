// Cost of text: layout of a long paragraph, and frames (software renderer, dummy video driver)
// with a cached label or a dialogue line typing, each as a ratio to a bare frame of the same run.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "bench/common/BenchSupport.hpp"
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

void registerAll(int iterations) {
    bench::FixedIterations fixed{iterations};
    fixed(benchmark::RegisterBenchmark("BM_BareFrame", BM_BareFrame));
    fixed(benchmark::RegisterBenchmark("BM_LayoutParagraph", BM_LayoutParagraph));
    fixed(benchmark::RegisterBenchmark("BM_CachedLayoutLookup", BM_CachedLayoutLookup));
    fixed(benchmark::RegisterBenchmark("BM_FrameWithLabels", BM_FrameWithLabels));
    fixed(benchmark::RegisterBenchmark("BM_FrameTypingLine", BM_FrameTypingLine)->Arg(1)->Arg(2));
    fixed(benchmark::RegisterBenchmark("BM_FrameFullLine", BM_FrameFullLine));
}

}  // namespace

int main(int argc, char** argv) {
    SDL_Window* window = bench::openHeadlessWindow(640, 960);
    if (!window) return 1;
    if (!ke::TextSystem::instance().loadFonts(KESTRUNE_ASSETS_BUILD "/fonts")) return 1;
    registerAll(bench::takeIterationsFlag(argc, argv));
    bench::runWithRatios(argc, argv);
    ke::TextSystem::instance().clearCache();
    bench::closeHeadlessWindow(window);
    return 0;
}
