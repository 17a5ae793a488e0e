// The back ends: the silent one keeps a source's state and play position like a device would, the
// recording one logs what was started where, and opening audio never fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace {

ke::ClipRef tone(const char* name, double seconds, int rate = 22050) {
    std::vector<int16_t> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * double(i) / rate));
    return ke::AudioClip::fromSamples(name, rate, 1, std::move(s));
}

// Advances the clock and the audio by whole frames, as the frame loop does.
void frames(int n) {
    for (int i = 0; i < n; ++i) {
        ke::Time::advanceFrame(1.0 / 60.0);
        ke::Audio::update(1.0 / 60.0);
    }
}

class Backends : public ::testing::Test {
protected:
    void SetUp() override {
        ke::Time::reset();
        ke::Log::setQuiet(true);
    }
    void TearDown() override { ke::Audio::close(); }
};

TEST_F(Backends, NullSourcePlaysForTheClipLengthScaledByPitch) {
    ke::Audio::open({.backend = ke::Audio::Backend::Null});
    auto src = ke::Audio::backend().createSource();
    src->play();
    EXPECT_FALSE(src->isPlaying()) << "no clip, nothing to play";

    src->setClip(tone("beep", 0.5));
    src->setPitch(2.0f);  // twice as fast: half a second of clip lasts a quarter second
    src->play();
    EXPECT_TRUE(src->isPlaying());
    frames(12);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.4, 1e-6);
    frames(4);
    EXPECT_FALSE(src->isPlaying()) << "a one-shot ends by itself";

    src->setLoop(true);
    src->setPitch(1.0f);
    src->play();
    frames(45);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.25, 1e-6) << "a loop wraps round";
    ke::Audio::setPaused(true);  // the app in the background
    frames(30);
    EXPECT_NEAR(src->time(), 0.25, 1e-6);
    ke::Audio::setPaused(false);
    frames(6);
    EXPECT_NEAR(src->time(), 0.35, 1e-6);
    src->setClip(tone("other", 1.0));
    EXPECT_FALSE(src->isPlaying()) << "a new clip stops the source";

    src->setVolume(3.0f);
    EXPECT_EQ(src->volume(), 1.0f);
    src->setVolume(-1.0f);
    EXPECT_EQ(src->volume(), 0.0f);
}

TEST_F(Backends, RecordingLogsEveryStartAndExplicitStop) {
    ke::Audio::open({.backend = ke::Audio::Backend::Recording});
    ASSERT_NE(ke::Audio::recording(), nullptr);
    auto music = ke::Audio::backend().createSource();
    auto effect = ke::Audio::backend().createSource();
    EXPECT_NE(music->id(), effect->id());

    music->setClip(tone("Castle", 2.0));
    music->setLoop(true);
    music->setVolume(0.0f);
    music->setPitch(1.15f);
    music->play();
    frames(30);
    effect->setClip(tone("UI_Select", 0.1));
    effect->setVolume(0.3f);
    effect->play();
    frames(30);      // the effect ends by itself: no stop is logged for it
    effect->stop();  // already stopped: nothing
    music->stop();

    const auto& ev = ke::Audio::recording()->events();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, ke::AudioEvent::Kind::Play);
    EXPECT_EQ(ev[0].clip, "Castle");
    EXPECT_EQ(ev[0].source, music->id());
    EXPECT_FLOAT_EQ(ev[0].pitch, 1.15f);
    EXPECT_TRUE(ev[0].loop);
    EXPECT_DOUBLE_EQ(ev[0].time, 0.0);
    EXPECT_EQ(ev[1].clip, "UI_Select");
    EXPECT_EQ(ev[1].source, effect->id());
    EXPECT_FLOAT_EQ(ev[1].volume, 0.3f);
    EXPECT_NEAR(ev[1].time, 0.5, 1e-9);
    EXPECT_EQ(ev[2].kind, ke::AudioEvent::Kind::Stop);
    EXPECT_EQ(ev[2].clip, "Castle");
    EXPECT_NEAR(ev[2].time, 1.0, 1e-9);
    EXPECT_EQ(ke::Audio::recording()->startedClips(), (std::vector<std::string>{"Castle", "UI_Select"}));
}

TEST_F(Backends, SourcesOutliveTheirBackEndSafely) {
    ke::Audio::open({.backend = ke::Audio::Backend::Recording});
    auto src = ke::Audio::backend().createSource();
    src->setClip(tone("a", 1.0));
    src->play();
    ke::Audio::close();  // the recording goes; the source stays usable and silent
    src->stop();
    src->play();
    frames(2);
    SUCCEED();
}

TEST_F(Backends, OpeningWithoutADeviceFallsBackToSilenceWithOneLine) {
    std::vector<std::string> lines;
    ke::Log::setListener([&](const std::string& l, bool) { lines.push_back(l); });
    ke::Audio::open({});
    ke::Log::setListener(nullptr);
    std::string name = ke::Audio::backend().name();
    EXPECT_TRUE(name == "openal" || name == "null") << name;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("audio"), std::string::npos);
    // Either way the game can go on creating and playing sources.
    auto src = ke::Audio::backend().createSource();
    src->setClip(tone("a", 0.2));
    src->play();
    frames(1);
}

TEST_F(Backends, CaptureWritesTheMixToAWavFile) {
    auto path = (std::filesystem::temp_directory_path() / "kestrune_capture_test.wav").string();
    ke::Audio::open({.captureWav = path});
    if (!ke::Audio::capturing()) GTEST_SKIP() << "OpenAL loopback not available";
    auto src = ke::Audio::backend().createSource();
    src->setClip(tone("a", 0.25));
    src->play();
    frames(60);  // one second: a quarter of tone, then silence
    ke::Audio::close();

    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(data.size(), 44u);
    uint32_t bytes;
    std::memcpy(&bytes, data.data() + 40, 4);
    EXPECT_EQ(bytes, data.size() - 44);
    size_t frames44 = bytes / 4;
    EXPECT_NEAR(double(frames44), 44100.0, 2.0);
    auto* pcm = reinterpret_cast<const int16_t*>(data.data() + 44);
    auto energy = [&](size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i) e += std::abs(double(pcm[2 * i]));
        return e / double(to - from);
    };
    EXPECT_GT(energy(0, 10000), 500.0) << "the tone is in the capture";
    EXPECT_LT(energy(15000, 44000), 5.0) << "and ends with its clip";
    std::filesystem::remove(path);
}

}  // namespace

namespace {

// The real mixer plays a music clip round its loop point without a gap or a slip.
TEST_F(Backends, MusicLoopsThroughTheMixerWithoutAGap) {
    auto path = (std::filesystem::temp_directory_path() / "kestrune_loop_test.wav").string();
    ke::setAudioAssetRoots({KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE});
    auto bgm = ke::loadAudioFolder("Audio/BGM");
    ASSERT_TRUE(bgm.count("Ending"));
    ke::ClipRef clip = bgm.at("Ending");
    // Mixed at the clip's own rate, so one loop is exactly its number of samples.
    ke::Audio::open({.captureWav = path, .captureRate = clip->sampleRate()});
    if (!ke::Audio::capturing()) GTEST_SKIP() << "OpenAL loopback not available";
    auto src = ke::Audio::backend().createSource();
    src->setClip(clip);
    src->setLoop(true);
    src->play();
    int loopFrames = int(clip->length() * 60);
    frames(2 * loopFrames + 90);
    EXPECT_TRUE(src->isPlaying());
    ke::Audio::close();

    // Where the loop comes round, the mixer plays the clip's start again at once: the capture after
    // the loop point is the capture from the beginning.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), {});
    auto* pcm = reinterpret_cast<const int16_t*>(data.data() + 44);
    size_t n = (data.size() - 44) / 4;
    // Round the first and the second loop point the capture is the same: the mixer repeats the
    // clip every clip length exactly, with nothing lost or added where it comes round.
    size_t period = size_t(clip->frames());
    ASSERT_GT(n, 2 * period + 4096);
    double err = 0, ref = 0;
    for (size_t i = period - 4096; i < period + 4096; ++i) {
        double a = pcm[2 * (i + period)], b = pcm[2 * i];
        err += (a - b) * (a - b);
        ref += b * b;
    }
    EXPECT_GT(ref, 0.0);
    EXPECT_LT(std::sqrt(err / ref), 0.02);
    std::filesystem::remove(path);
}

}  // namespace
