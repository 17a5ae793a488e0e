// The game's clips as built: every one decodes, is audible, and every music track loops without a
// click or a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <tuple>

#include <unistd.h>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Log.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace {

double rms(const std::vector<int16_t>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(count, 1))) / 32768.0;
}

// The music file as stored: the whole decoded stream and its loop points.
struct Stored {
    std::vector<int16_t> all;
    int64_t loopStart = -1, loopLength = -1;
};
Stored readStored(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), {});
    Stored st;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data.data(), int(data.size()), &error, nullptr);
    if (!v) return st;
    stb_vorbis_comment c = stb_vorbis_get_comment(v);
    for (int i = 0; i < c.comment_list_length; ++i) {
        std::string kv = c.comment_list[i];
        if (kv.rfind("LOOPSTART=", 0) == 0) st.loopStart = std::stoll(kv.substr(10));
        if (kv.rfind("LOOPLENGTH=", 0) == 0) st.loopLength = std::stoll(kv.substr(11));
    }
    int channels = stb_vorbis_get_info(v).channels;
    st.all.resize(size_t(stb_vorbis_stream_length_in_samples(v)) * size_t(channels));
    int got = stb_vorbis_get_samples_short_interleaved(v, channels, st.all.data(), int(st.all.size()));
    st.all.resize(size_t(std::max(got, 0)) * size_t(channels));
    stb_vorbis_close(v);
    return st;
}

// Relative difference of two stretches of samples (0 = the same sound).
double difference(const int16_t* a, const int16_t* b, size_t n) {
    double err = 0, ref = 0;
    for (size_t i = 0; i < n; ++i) {
        err += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        ref += double(b[i]) * b[i];
    }
    return std::sqrt(err / std::max(ref, 1.0));
}

std::map<std::string, ke::ClipRef> folder(const char* name) {
    ke::setAudioAssetRoots({KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE});
    return ke::loadAudioFolder(name);
}

TEST(AudioClips, EveryClipDecodesAndIsAudible) {
    auto bgm = folder("Audio/BGM");
    auto se = folder("Audio/SE");
    EXPECT_EQ(bgm.size(), 7u);
    EXPECT_EQ(se.size(), 65u);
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

// Every clip swings around zero (an offset wastes headroom and clicks at the start and end of a
// sound) and peaks near its level: music and effects just under full scale, the few soft ticks of
// the interface lower on purpose.
TEST(AudioClips, EveryClipIsCentredAndPeaksNearItsLevel) {
    struct Level {
        const char* folder;
        const char* name;  // the clip, or the start of the names of a family; nullptr: every other clip
        double lowDb, highDb;
    };
    const Level levels[] = {
        {"Audio/BGM", nullptr, -2.5, -0.2},
        {"Audio/SE", nullptr, -4.5, -0.2},
        {"Audio/SE", "step_", -9.0, -5.0},  // footsteps sit under everything else
        {"Audio/SE", "system_text", -9.0, -6.0},
        {"Audio/SE", "system_pi_high", -9.0, -6.0},
        {"Audio/SE", "system_pi_low", -9.0, -6.0},
        {"Audio/SE", "emotion_question", -7.5, -4.5},
        {"Audio/SE", "UI_Back", -7.0, -4.0},
        {"Audio/SE", "system_hp_guage", -7.5, -4.5},
    };
    for (const char* dir : {"Audio/BGM", "Audio/SE"}) {
        for (const auto& [name, clip] : folder(dir)) {
            SCOPED_TRACE(name);
            const Level* level = nullptr;
            for (const auto& l : levels)
                if (std::string(l.folder) == dir && (l.name ? name.rfind(l.name, 0) == 0 : !level)) level = &l;
            ASSERT_TRUE(level);
            const auto& pcm = clip->samples();
            double sum = 0;
            int peak = 0;
            for (int16_t v : pcm) sum += v, peak = std::max(peak, std::abs(int(v)));
            EXPECT_LT(std::abs(sum / double(pcm.size()) / 32768.0), 0.005) << "offset from zero";
            double db = 20 * std::log10(std::max(peak, 1) / 32768.0);
            EXPECT_GE(db, level->lowDb) << "too quiet";
            EXPECT_LE(db, level->highDb) << "too loud";
        }
    }
}

// Each music file holds a little of the track's end before its loop and of its start after it,
// as the music was composed to run on. The loop joins end to start when what follows the end is
// the start (and what precedes the start is the end), with no silence at the joint. The file is
// lossy: two encodings of the same music differ by about a tenth; unrelated music by more than one.
// Every track (the rooms', the title's, the battle's, the ending's: each heard for a minute or more)
// runs at least a minute and a half before it comes round, and spreads its accompaniment to the sides.
TEST(AudioClips, MusicLoopsLongEnoughAndJoinsItsStart) {
    const auto bgm = folder("Audio/BGM");
    EXPECT_EQ(bgm.size(), 7u) << "the seven tracks of the game";
    for (const auto& [name, clip] : bgm) {
        SCOPED_TRACE(name);
        EXPECT_GE(clip->length(), 90.0);
        ASSERT_EQ(clip->channels(), 2);
        const size_t ch = size_t(clip->channels());
        const auto& loop = clip->samples();
        Stored st = readStored(clip->file());
        ASSERT_GT(st.loopStart, 1000);
        ASSERT_EQ(st.loopLength, clip->frames());
        ASSERT_GE(int64_t(st.all.size()), (st.loopStart * 2 + st.loopLength) * int64_t(ch));
        const int16_t* inFile = st.all.data() + st.loopStart * int64_t(ch);
        ASSERT_TRUE(std::equal(loop.begin(), loop.end(), inFile)) << "the clip is exactly the loop";

        size_t roll = size_t(st.loopStart) * ch, n = loop.size();
        EXPECT_LT(difference(inFile + n, loop.data(), roll), 0.3) << "after the end comes the start";
        EXPECT_LT(difference(inFile - roll, loop.data() + n - roll, roll), 0.3) << "before the start comes the end";
        size_t window = size_t(clip->sampleRate() / 50);
        double whole = rms(loop, 0, n);
        EXPECT_GT(rms(loop, n - window, window), 0.05 * whole) << "no gap at the end";
        EXPECT_GT(rms(loop, 0, window), 0.05 * whole) << "no gap at the start";
        if (ch == 2) {  // the sides really differ, and neither is near silent
            std::vector<int16_t> left(n / 2), right(n / 2);
            for (size_t k = 0; k < n / 2; ++k) left[k] = loop[2 * k], right[k] = loop[2 * k + 1];
            EXPECT_GT(difference(left.data(), right.data(), left.size()), 0.05);  // 0 for a mono track copied twice
            EXPECT_GT(rms(left, 0, left.size()), 0.5 * rms(right, 0, right.size()));
            EXPECT_GT(rms(right, 0, right.size()), 0.5 * rms(left, 0, left.size()));
        }
    }
}

// One clip looked up by name is the same file the folder listing finds, in either format.
TEST(AudioClips, OneClipIsFoundByNameAsTheFolderFindsIt) {
    auto se = folder("Audio/SE");
    auto bgm = folder("Audio/BGM");
    for (auto [dir, name, all] : {std::tuple{"Audio/SE", "system_text", &se}, std::tuple{"Audio/BGM", "Castle", &bgm}}) {
        SCOPED_TRACE(name);
        auto one = ke::findAudioClip(dir, name);
        ASSERT_TRUE(one);
        EXPECT_EQ(one->file(), all->at(name)->file());
        EXPECT_EQ(one->frames(), all->at(name)->frames());
    }
    EXPECT_FALSE(ke::findAudioClip("Audio/SE", "no_such_sound"));
    EXPECT_FALSE(ke::findAudioClip("Audio/SE", "Castle")) << "a name is looked up in its own folder only";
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

    // A WAV whose samples come after a long chunk of notes: found past the first bytes read.
    {
        auto le = [](std::string& s, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
        };
        std::string notes(10000, 'n'), wav = "RIFF";
        le(wav, uint32_t(4 + 24 + 8 + notes.size() + 8 + 800), 4);
        wav += "WAVEfmt ";
        le(wav, 16, 4), le(wav, 1, 2), le(wav, 1, 2), le(wav, 8000, 4), le(wav, 16000, 4), le(wav, 2, 2), le(wav, 16, 2);
        wav += "LIST";
        le(wav, uint32_t(notes.size()), 4);
        wav += notes + "data";
        le(wav, 800, 4);
        for (int i = 0; i < 400; ++i) le(wav, uint32_t(int16_t(i * 50)), 2);
        std::ofstream(dir / "noted.wav", std::ios::binary) << wav;
        auto clip = ke::AudioClip::open(dir / "noted.wav");
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frames(), 400);
        ASSERT_EQ(clip->samples().size(), 400u);
        EXPECT_EQ(clip->samples()[399], int16_t(399 * 50));
    }
    std::filesystem::remove_all(dir);
}

// A music file is opened from its headers alone; one whose headers are damaged is refused, naming
// the file, and the same file intact opens as the shipped one does.
TEST(AudioClips, DamagedMusicHeadersAreRefused) {
    auto castle = folder("Audio/BGM").at("Castle");
    std::ifstream in(castle->file(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto dir = std::filesystem::temp_directory_path() / ("kestrune_ogg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ke::Log::setQuiet(true);
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
        bool opens;
    };
    size_t id = bytes.find("\x01vorbis");
    ASSERT_NE(id, std::string::npos);
    const Case cases[] = {
        {"intact", [](std::string&) {}, true},
        {"not vorbis", [&](std::string& b) { b[id + 6] = 'z'; }, false},
        {"three channels", [&](std::string& b) { b[id + 11] = 3; }, false},
        {"cut inside the first page", [](std::string& b) { b.resize(40); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string b = bytes;
        c.damage(b);
        auto file = dir / "damaged.ogg";
        std::ofstream(file, std::ios::binary) << b;
        int errors = ke::Log::errorCount();
        auto clip = ke::AudioClip::open(file);
        EXPECT_EQ(bool(clip), c.opens);
        EXPECT_EQ(ke::Log::errorCount(), errors + (c.opens ? 0 : 1));
        if (clip) {
            EXPECT_EQ(clip->frames(), castle->frames());
            EXPECT_EQ(clip->sampleRate(), castle->sampleRate());
            EXPECT_EQ(clip->channels(), castle->channels());
        }
    }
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
