// Cost of audio per frame: the audio manager with both music sources fading (a cross-fade that
// never settles) and all five effect sources busy, as a ratio to an idle frame of the same scene
// measured in this run. Also the capture path (OpenAL Soft mixing into a WAV file) when available.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/common/BenchSupport.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/Scene.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/save/SaveDataManager.hpp"

namespace {

constexpr double FRAME = 1.0 / 60.0;

void Frame() {
    auto& sm = ke::SceneManager::instance();
    ke::Time::advanceFrame(FRAME);
    sm.processLoads();
    sm.update();
    sm.lateUpdate();
    sm.endOfFrame();
    ke::Audio::update(FRAME);
}

AudioManager* StartScene(const ke::Audio::Settings& audio) {
    ke::Audio::open(audio);
    auto& sm = ke::SceneManager::instance();
    sm.clearAll();
    ke::Time::reset();
    static bool registered = false;
    if (!registered) {
        sm.registerScene("BenchMaster", [](ke::Scene& s) {
            s.createObject("SaveDataManager").addComponent<SaveDataManager>();
            s.createObject("AudioManager").addComponent<AudioManager>();
            for (int i = 0; i < 50; ++i) s.createObject("Prop" + std::to_string(i));
        });
        registered = true;
    }
    auto loaded = sm.loadAdditive("BenchMaster");
    while (!*loaded) Frame();
    SaveDataManager::Instance()->Initialize();
    AudioManager* am = AudioManager::Instance();
    am->Initialize();
    return am;
}

const char* kEffects[] = {AUDIO::SE_EFFECT_FIRE_4, AUDIO::SE_SYSTEM_GAMEOVER, AUDIO::SE_EFFECT_CHEER,
                          AUDIO::SE_EFFECT_MONSTER_VOICE, AUDIO::SE_EFFECT_MAGIC_THUNDER};

// Keeps a cross-fade running (a new track every 40 frames) and the effect pool full.
void Busy(AudioManager* am, uint64_t frame) {
    static const char* tracks[] = {AUDIO::BGM_CASTLE, AUDIO::BGM_B1};
    if (frame % 40 == 0) am->PlayBGM(tracks[(frame / 40) % 2]);
    if (frame % 30 == 0)
        for (const char* e : kEffects) am->PlaySE(e);
}

void BM_IdleFrame(benchmark::State& state) {
    StartScene({.backend = ke::Audio::Backend::Null});
    for (auto _ : state) Frame();
}

void BM_FadesAndFiveEffects(benchmark::State& state) {
    AudioManager* am = StartScene({.backend = ke::Audio::Backend::Null});
    uint64_t f = 0;
    for (auto _ : state) {
        Busy(am, f++);
        Frame();
    }
    state.counters["effectsPlaying"] = [&] {
        int n = 0;
        for (auto& s : am->SeAudioSources()) n += s->isPlaying();
        return double(n);
    }();
}

void BM_FadesAndFiveEffectsCaptured(benchmark::State& state) {
    auto path = (std::filesystem::temp_directory_path() / "kestrune_bench_capture.wav").string();
    AudioManager* am = StartScene({.captureWav = path});
    if (!ke::Audio::capturing()) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    am->PlayBGM(AUDIO::BGM_CASTLE);
    am->PlayBGM(AUDIO::BGM_B1);
    uint64_t f = 0;
    for (auto _ : state) {
        Busy(am, f++);
        Frame();
    }
    ke::SceneManager::instance().clearAll();
    ke::Audio::close();
    std::filesystem::remove(path);
}

void registerAll(int iterations) {
    bench::FixedIterations fixed{iterations};
    fixed(benchmark::RegisterBenchmark("BM_IdleFrame", BM_IdleFrame));
    fixed(benchmark::RegisterBenchmark("BM_FadesAndFiveEffects", BM_FadesAndFiveEffects));
    fixed(benchmark::RegisterBenchmark("BM_FadesAndFiveEffectsCaptured", BM_FadesAndFiveEffectsCaptured));
}

}  // namespace

int main(int argc, char** argv) {
    ke::Log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / "kestrune-bench-audio";
    std::filesystem::create_directories(dir);
    DataDirectory::Set(dir);
    registerAll(bench::takeIterationsFlag(argc, argv));
    bench::runWithRatios(argc, argv, {.baseline = "BM_IdleFrame", .against = "an idle frame", .nameWidth = 34,
                                      .baselineDecimals = 2, .skipFailed = true});
    ke::SceneManager::instance().clearAll();
    ke::Audio::close();
    std::filesystem::remove_all(dir);
    return 0;
}
