// Dialogue scripts: parse cost against the cost of merely scanning the same bytes (read the
// ratio, not the times), and the cost of one step of a running flowchart.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Flowchart.hpp"
#include "engine/dialogue/Parser.hpp"

using namespace ke::dialogue;

namespace {

// A script the size of a big room several times over: nodes with speakers, inline expressions,
// conditions, nested options, commands and jumps.
const std::string& largeScript() {
    static const std::string source = [] {
        std::string s;
        for (int i = 0; i < 400; ++i) {
            std::string n = std::to_string(i);
            s += "title: 会話_" + n + "\ntags: talk\n---\n";
            if (i == 0) s += "<<declare $所持金 = 0>>\n<<declare $名前 = \"レイン\">>\n";
            s += "兵士: ここは城の地下" + n + "階だ。{$名前}、所持金は{$所持金}ゴールドだな。 #line:l" + n + "\n";
            s += "<<if $所持金 >= 10 and not visited(\"会話_" + n + "\")>>\n";
            s += "    兵士: 通ってよし。\n<<elseif $所持金 > 5>>\n    兵士: もう少しだ。\n<<else>>\n    兵士: 帰れ。\n<<endif>>\n";
            s += "-> 払う <<if $所持金 >= 5>>\n    <<set $所持金 to $所持金 - 5>>\n    <<run お金を払う>>\n";
            s += "-> 話す\n    兵士: 何の用だ？\n    -> 道を聞く\n        兵士: 右だ。\n    -> 何でもない\n";
            s += "-> 去る\n    <<stop>>\n";
            s += "<<set $所持金 += 1>>\n<<wait 0.5>>\n";
            s += "<<jump 会話_" + std::to_string((i + 1) % 400) + ">>\n===\n\n";
        }
        return s;
    }();
    return source;
}

void BM_ScanBytes(benchmark::State& state) {
    const std::string& s = largeScript();
    for (auto _ : state) {
        size_t lines = 0;
        for (char c : s) lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_ScanBytes);

void BM_ParseLargeScript(benchmark::State& state) {
    const std::string& s = largeScript();
    for (auto _ : state) {
        auto result = parse(s, "Large.yarn");
        if (!result) state.SkipWithError(result.errorText().c_str());
        benchmark::DoNotOptimize(result.program);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_ParseLargeScript);

// Every script of the game, when there are any.
void BM_ParseGameScripts(benchmark::State& state) {
    std::vector<std::pair<std::string, std::string>> files;
    std::filesystem::path dir = std::filesystem::path(KESTRUNE_ASSETS_SOURCE) / "dialogue";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".yarn") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        files.emplace_back(entry.path().filename().string(), ss.str());
    }
    if (files.empty()) {
        state.SkipWithError("no scripts in assets/dialogue yet");
        return;
    }
    int64_t bytes = 0;
    for (auto _ : state)
        for (const auto& [name, text] : files) {
            auto result = parse(text, name);
            benchmark::DoNotOptimize(result.program);
            bytes += static_cast<int64_t>(text.size());
        }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ParseGameScripts);

// One host step: take the waiting line or command and go on, choosing the second option at menus.
void BM_FlowchartStep(benchmark::State& state) {
    ke::Log::setQuiet(true);
    auto result = parse(largeScript(), "Large.yarn");
    Flowchart fc(result.program);
    fc.execute("会話_0");
    for (auto _ : state) {
        if (fc.state() == Flowchart::State::Options) fc.choose(1);
        else if (!fc.advance()) fc.execute("会話_0");
        benchmark::DoNotOptimize(fc.state());
    }
}
BENCHMARK(BM_FlowchartStep);

}  // namespace

BENCHMARK_MAIN();
