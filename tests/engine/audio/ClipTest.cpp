// The game's clips as built: every one decodes, is audible, and every music track loops without a
// click or a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"

namespace {

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(count, 1))) / 32768.0;
}

// How far the first sample lies from where the end was heading (a second difference across the
// loop point), against the same measure inside the clip. A loop whose end does not join its start
// makes a jump far bigger than anything the music itself does.
struct Joint {
    double jump;     // across the loop point
    double typical;  // 99.9th percentile inside the clip
};
Joint loopJoint(const std::vector<int16_t>& s) {
    size_t n = s.size();
    std::vector<double> d;
    d.reserve(n);
    for (size_t i = 2; i < n; ++i) d.push_back(std::abs(double(s[i]) - 2.0 * s[i - 1] + s[i - 2]));
    std::nth_element(d.begin(), d.begin() + ptrdiff_t(d.size() * 999 / 1000), d.end());
    double typical = d[d.size() * 999 / 1000];
    double jump = std::max(std::abs(double(s[0]) - 2.0 * s[n - 1] + s[n - 2]),
                           std::abs(double(s[1]) - 2.0 * s[0] + s[n - 1]));
    return {jump, typical};
}

bool joinsSeamlessly(const std::vector<int16_t>& s, int rate) {
    Joint j = loopJoint(s);
    size_t window = size_t(rate / 50);  // 20 ms either side: no gap of silence at the loop point
    double whole = rms(s, 0, s.size());
    return j.jump <= std::max(j.typical * 1.5, 64.0) && rms(s, s.size() - window, window) > 0.05 * whole &&
           rms(s, 0, window) > 0.05 * whole;
}

std::map<std::string, ke::ClipRef> folder(const char* name) {
    ke::setAudioAssetRoots({KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE});
    return ke::loadAudioFolder(name);
}

TEST(AudioClips, EveryClipDecodesAndIsAudible) {
    auto bgm = folder("Audio/BGM");
    auto se = folder("Audio/SE");
    EXPECT_EQ(bgm.size(), 7u);
    EXPECT_EQ(se.size(), 61u);
    for (auto* group : {&bgm, &se}) {
        for (const auto& [name, clip] : *group) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(clip);
            const auto& pcm = clip->samples();
            ASSERT_EQ(int64_t(pcm.size()), clip->frames() * clip->channels());
            EXPECT_GT(clip->length(), 0.02);
            EXPECT_GT(rms(pcm, 0, pcm.size()), 0.02) << "too quiet to hear";
            int16_t peak = 0;
            for (int16_t v : pcm) peak = std::max<int16_t>(peak, int16_t(std::abs(int(v))));
            EXPECT_LT(peak, 32767) << "clipped";
        }
    }
}

TEST(AudioClips, MusicLoopsAtLeastFortySecondsAndJoinsItsStart) {
    for (const auto& [name, clip] : folder("Audio/BGM")) {
        SCOPED_TRACE(name);
        EXPECT_GE(clip->length(), 40.0);
        const auto& pcm = clip->samples();
        ASSERT_GT(pcm.size(), 1000u);
        Joint j = loopJoint(pcm);
        EXPECT_TRUE(joinsSeamlessly(pcm, clip->sampleRate())) << "jump " << j.jump << " vs " << j.typical;
    }
}

TEST(AudioClips, TheJointCheckCatchesABadLoop) {
    // A tone cut in the middle of a cycle clicks at the loop point; one cut on a whole cycle does not.
    auto tone = [](double cycles, size_t n) {
        std::vector<int16_t> s(n);
        for (size_t i = 0; i < n; ++i) s[i] = int16_t(12000 * std::sin(2 * M_PI * cycles * double(i) / double(n)));
        return s;
    };
    EXPECT_TRUE(joinsSeamlessly(tone(200, 32000), 32000));
    EXPECT_FALSE(joinsSeamlessly(tone(200.5, 32000), 32000));
    // A loop that ends in silence has a gap.
    auto gap = tone(200, 32000);
    std::fill(gap.end() - 2000, gap.end(), int16_t(0));
    EXPECT_FALSE(joinsSeamlessly(gap, 32000));
}

TEST(AudioClips, OpeningReadsOnlyTheHeaderAndUnreadableFilesAreRefused) {
    auto bgm = folder("Audio/BGM");
    ASSERT_TRUE(bgm.count("Castle"));
    EXPECT_FALSE(bgm.at("Castle")->decoded());
    EXPECT_EQ(bgm.at("Castle")->sampleRate(), 32000);

    ke::Log::setQuiet(true);
    int errors = ke::Log::errorCount();
    auto dir = std::filesystem::temp_directory_path() / "kestrune_audio_test";
    std::filesystem::create_directories(dir);
    for (const char* bad : {"broken.wav", "broken.ogg"}) {
        std::FILE* f = std::fopen((dir / bad).string().c_str(), "wb");
        std::fputs("not audio at all", f);
        std::fclose(f);
        EXPECT_EQ(ke::AudioClip::open(dir / bad), nullptr);
    }
    EXPECT_EQ(ke::AudioClip::open(dir / "missing.wav"), nullptr);
    EXPECT_EQ(ke::Log::errorCount(), errors + 3);
    std::filesystem::remove_all(dir);
}

TEST(AudioClips, ShippedAudioStaysWithinEightMegabytes) {
    uintmax_t total = 0;
    for (const char* sub : {"Audio/BGM", "Audio/SE"})
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(KESTRUNE_ASSETS_BUILD) / sub))
            total += e.file_size();
    EXPECT_LE(total, 8u * 1024 * 1024);
}

}  // namespace
