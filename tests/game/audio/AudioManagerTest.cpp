// The audio manager on the recording back end: what a person would hear, frame by frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/Scene.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/save/SaveDataManager.hpp"

namespace fs = std::filesystem;
using Kind = ke::AudioEvent::Kind;

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct AudioManagerTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-audio-" + std::to_string(::getpid()));
    AudioManager* am = nullptr;

    void SetUp() override { Start(); }
    // Builds a master scene with the save data and the audio manager, as the game does.
    void Start(float bgm = -1, float se = -1, bool early = false) {
        ke::Log::setQuiet(true);
        ke::Time::reset();
        ke::Audio::open({.backend = ke::Audio::Backend::Recording});
        ke::setAudioAssetRoots({KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE});
        auto& sm = ke::SceneManager::instance();
        sm.clearAll();
        fs::remove_all(dir);
        fs::create_directories(dir);
        DataDirectory::Set(dir);
        if (bgm >= 0) {
            ConfigData c;
            c.SetBgmVolume(bgm);
            c.SetSeVolume(se);
            ASSERT_TRUE(c.Save());
        }
        sm.registerScene("AudioTestMaster", [](ke::Scene& s) {
            s.createObject("SaveDataManager").addComponent<SaveDataManager>();
            s.createObject("AudioManager").addComponent<AudioManager>();
        });
        auto loaded = sm.loadAdditive("AudioTestMaster");
        while (!*loaded) Frames(1);
        if (early) am = AudioManager::Instance();  // asked for before the settings are loaded
        SaveDataManager::Instance()->Initialize();
        am = AudioManager::Instance();
        ASSERT_NE(am, nullptr);
        am->Initialize();
        rec().clearEvents();
    }
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        ke::Audio::close();
        fs::remove_all(dir);
    }

    static void Frames(int n) {
        auto& sm = ke::SceneManager::instance();
        for (int i = 0; i < n; ++i) {
            ke::Time::advanceFrame(FRAME);
            sm.processLoads();
            sm.update();
            sm.lateUpdate();
            sm.endOfFrame();
            ke::Audio::update(FRAME);
        }
    }
    static void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
    static ke::RecordingBackend& rec() { return *ke::Audio::recording(); }
    ke::AudioSource& music(int i) { return *am->BgmAudioSources()[size_t(i)]; }
    static std::string clipOf(const ke::AudioSource& s) { return s.clip() ? s.clip()->name() : ""; }
};

TEST_F(AudioManagerTest, EveryNameOfTheTableIsAClipAndThereAreNoOthers) {
    for (const char* name : AUDIO::ALL_BGM) EXPECT_TRUE(am->HasBgm(name)) << name;
    for (const char* name : AUDIO::ALL_SE) EXPECT_TRUE(am->HasSe(name)) << name;
    EXPECT_EQ(ke::loadAudioFolder(AudioManager::BGM_PATH).size(), AUDIO::ALL_BGM.size());
    EXPECT_EQ(ke::loadAudioFolder(AudioManager::SE_PATH).size(), AUDIO::ALL_SE.size());
    EXPECT_EQ(AUDIO::ALL_SE.size(), 65u);
}

TEST_F(AudioManagerTest, SourcesStartSilentAndTheSameMusicTwiceStartsOnce) {
    ASSERT_EQ(am->BgmAudioSources().size(), 2u);
    ASSERT_EQ(am->SeAudioSources().size(), 5u);
    for (auto& s : am->BgmAudioSources()) {
        EXPECT_TRUE(s->loop());
        EXPECT_FALSE(s->isPlaying());
        EXPECT_EQ(s->volume(), 0.0f);
    }
    for (auto& s : am->SeAudioSources()) EXPECT_FALSE(s->loop());

    am->PlayBGM(AUDIO::BGM_CASTLE);
    Frames(1);
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(2);
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(1);
    EXPECT_EQ(rec().startedClips(), std::vector<std::string>{"Castle"});
    ASSERT_EQ(am->CurrentAudioSource, &music(0));
    EXPECT_TRUE(music(0).isPlaying());
    EXPECT_FLOAT_EQ(music(0).volume(), 1.0f);
}

TEST_F(AudioManagerTest, ChangingMusicCrossFadesOverOneSecond) {
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(2);
    rec().clearEvents();
    double t0 = ke::Time::gameTime();
    am->PlayBGM(AUDIO::BGM_B1);
    EXPECT_EQ(am->CurrentAudioSource, &music(1));
    Frames(1);
    ASSERT_EQ(rec().events().size(), 1u);
    EXPECT_EQ(rec().events()[0].clip, "B1");
    EXPECT_EQ(rec().events()[0].volume, 0.0f) << "the new music comes in from silence";
    struct Sample { double at; float oldVolume, newVolume; };
    for (Sample s : {Sample{0.25, 0.75f, 0.25f}, Sample{0.5, 0.5f, 0.5f}, Sample{0.75, 0.25f, 0.75f}}) {
        while (ke::Time::gameTime() - t0 < s.at - 1e-9) Frames(1);
        SCOPED_TRACE(s.at);
        EXPECT_NEAR(music(0).volume(), s.oldVolume, 0.02);
        EXPECT_NEAR(music(1).volume(), s.newVolume, 0.02);
        EXPECT_TRUE(music(0).isPlaying());
    }
    Seconds(0.3);
    EXPECT_FALSE(music(0).isPlaying());
    EXPECT_EQ(clipOf(music(0)), "") << "the faded music lets go of its clip";
    EXPECT_EQ(clipOf(music(1)), "B1");
    EXPECT_FLOAT_EQ(music(1).volume(), 1.0f);
    EXPECT_FALSE(am->IsFading());

    // And back: the first source is used again.
    am->PlayBGM(AUDIO::BGM_CASTLE);
    EXPECT_EQ(am->CurrentAudioSource, &music(0));
}

TEST_F(AudioManagerTest, CrossFadeRatioDelaysTheNewMusic) {
    am->CrossFadeRatio = 0.5f;
    am->PlayBGM(AUDIO::BGM_TOWN);
    Seconds(0.4);
    EXPECT_TRUE(rec().events().empty());
    Seconds(0.2);
    ASSERT_EQ(rec().startedClips(), std::vector<std::string>{"Town"});
    EXPECT_NEAR(rec().events()[0].time, 0.5, FRAME + 1e-9);
}

TEST_F(AudioManagerTest, StopBGMFadesOverItsTimeKeepsTheSourceAndPlaysAgainOnRequest) {
    for (float T : {1.0f, 3.0f, 5.0f, 8.0f}) {
        SCOPED_TRACE(T);
        am->PlayBGM(AUDIO::BGM_COURTYARD);
        Seconds(1.5);
        ke::AudioSource* current = am->CurrentAudioSource;
        am->StopBGM(T);
        Seconds(T / 2);
        EXPECT_NEAR(current->volume(), 0.5, 0.02);
        EXPECT_TRUE(current->isPlaying());
        Seconds(T / 2 + 0.05);
        EXPECT_FALSE(current->isPlaying());
        EXPECT_EQ(clipOf(*current), "");
        EXPECT_EQ(am->CurrentAudioSource, current);
    }
    // Four stops, each followed by the same music starting again on the same source.
    EXPECT_EQ(rec().startedClips(), std::vector<std::string>(4, "Courtyard"));
    EXPECT_EQ(rec().events()[1].source, rec().events()[0].source);
}

TEST_F(AudioManagerTest, PlayDuringASlowStopCancelsItWithAOneSecondFadeOut) {
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(1.5);
    am->StopBGM(8);
    Seconds(2);
    EXPECT_NEAR(music(0).volume(), 0.75, 0.02);
    am->PlayBGM(AUDIO::BGM_B1);
    Seconds(0.5);
    EXPECT_NEAR(music(0).volume(), 0.375, 0.02) << "from where it was down to silence in one second";
    Seconds(0.55);
    EXPECT_FALSE(music(0).isPlaying());
    EXPECT_FLOAT_EQ(music(1).volume(), 1.0f);
    // The 8-second fade is gone: the first source, used again before it would have ended, keeps
    // its new music.
    am->PlayBGM(AUDIO::BGM_TOWN);
    Seconds(7);
    EXPECT_TRUE(music(0).isPlaying());
    EXPECT_FLOAT_EQ(music(0).volume(), 1.0f);
    EXPECT_EQ(clipOf(music(0)), "Town");
}

TEST_F(AudioManagerTest, TheSameMusicAskedForWhileItFadesOutComesBack) {
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(1.5);
    am->StopBGM(3);
    Seconds(1.5);
    am->PlayBGM(AUDIO::BGM_CASTLE);  // a room that wants the music the last one was fading
    Seconds(4);
    EXPECT_TRUE(music(0).isPlaying());
    EXPECT_FLOAT_EQ(music(0).volume(), 1.0f);
}

TEST_F(AudioManagerTest, StopImmediatelyEndsBothSourcesAndEveryFade) {
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(1.5);
    am->PlayBGM(AUDIO::BGM_B1);
    Seconds(0.5);
    am->StopImmediatelyBGM();
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(music(i).isPlaying());
        EXPECT_EQ(clipOf(music(i)), "");
    }
    float v0 = music(0).volume(), v1 = music(1).volume();
    Seconds(2);
    EXPECT_EQ(music(0).volume(), v0);
    EXPECT_EQ(music(1).volume(), v1);
    EXPECT_FALSE(am->IsFading());
    EXPECT_EQ(rec().startedClips(), (std::vector<std::string>{"Castle", "B1"}));
}

TEST_F(AudioManagerTest, EffectsPlayOnTheNextStepFiveAtATimeAndAfterTheirDelay) {
    const char* six[] = {AUDIO::SE_UI_SELECT, AUDIO::SE_SYSTEM_ITEM_GET, AUDIO::SE_EFFECT_SLASH,
                         AUDIO::SE_EFFECT_PUNCH, AUDIO::SE_EFFECT_BOMB_0, AUDIO::SE_SYSTEM_GAMEOVER};
    for (const char* name : six) am->PlaySE(name);
    EXPECT_TRUE(rec().events().empty()) << "never inside the request";
    EXPECT_FALSE(am->IsPlaySE());
    Frames(1);
    auto started = rec().startedClips();
    EXPECT_EQ(started, std::vector<std::string>(six, six + 5));
    EXPECT_TRUE(am->IsPlaySE());
    Seconds(0.5);
    EXPECT_EQ(rec().startedClips().size(), 5u) << "the sixth is lost, not queued";

    Seconds(8);  // all done
    EXPECT_FALSE(am->IsPlaySE());
    rec().clearEvents();
    double t0 = ke::Time::gameTime();
    am->PlaySE(AUDIO::SE_EFFECT_BLOCK, 1.5f);
    Seconds(1.4);
    EXPECT_TRUE(rec().events().empty());
    Seconds(0.2);
    ASSERT_EQ(rec().startedClips(), std::vector<std::string>{"effect_block"});
    EXPECT_NEAR(rec().events()[0].time - t0, 1.5, FRAME + 1e-9);

    am->PlaySE(AUDIO::SE_SYSTEM_GAMEOVER);
    Frames(1);
    ASSERT_TRUE(am->IsPlaySE());
    am->StopAllSE();
    EXPECT_FALSE(am->IsPlaySE());
}

TEST_F(AudioManagerTest, MutingSilencesMusicWithoutStoppingItAndBlocksRequests) {
    am->PlayBGM(AUDIO::BGM_CASTLE);
    Seconds(0.5);  // mid fade-in
    am->MuteBGM();
    EXPECT_EQ(music(0).volume(), 0.0f);
    Seconds(1);
    EXPECT_EQ(music(0).volume(), 0.0f) << "a running fade-in does not make muted music heard";
    EXPECT_TRUE(music(0).isPlaying());
    am->PlayBGM(AUDIO::BGM_B1);
    Seconds(1.5);
    EXPECT_EQ(rec().startedClips(), std::vector<std::string>{"Castle"});
    am->ChangeBgmVolume(0.7f);
    EXPECT_EQ(music(0).volume(), 0.0f);
    am->UnmuteBGM();
    EXPECT_FLOAT_EQ(music(0).volume(), 0.7f);
    EXPECT_EQ(clipOf(music(0)), "Castle");

    am->PlaySE(AUDIO::SE_SYSTEM_GAMEOVER);
    Frames(1);
    am->MuteSe();
    am->PlaySE(AUDIO::SE_UI_SELECT);
    am->StopAllSE();  // ignored while muted
    Frames(2);
    EXPECT_TRUE(am->IsPlaySE());
    EXPECT_EQ(rec().startedClips(), (std::vector<std::string>{"Castle", "system_gameover"}));
    am->UnmuteSe();
    am->PlaySE(AUDIO::SE_UI_SELECT);
    Frames(1);
    EXPECT_EQ(rec().startedClips().back(), "UI_Select");
}

TEST_F(AudioManagerTest, VolumesApplyAtOnceToTheirSources) {
    am->PlayBGM(AUDIO::BGM_ENDING);
    Seconds(1.5);
    am->ChangeBgmVolume(0.4f);
    EXPECT_FLOAT_EQ(am->CurrentAudioSource->volume(), 0.4f);
    am->ChangeSeVolume(0.3f);
    for (auto& s : am->SeAudioSources()) EXPECT_FLOAT_EQ(s->volume(), 0.3f);
    EXPECT_FLOAT_EQ(am->SeVolume, 0.3f);
    am->PlaySE(AUDIO::SE_SYSTEM_PI_HIGH);
    Frames(1);
    EXPECT_FLOAT_EQ(rec().events().back().volume, 0.3f);
    // The next music fades in to the new music volume.
    am->PlayBGM(AUDIO::BGM_TOWN);
    Seconds(1.5);
    EXPECT_FLOAT_EQ(am->CurrentAudioSource->volume(), 0.4f);

    am->SaveAudioVolume();
    auto& config = SaveDataManager::Instance()->ConfigData();
    EXPECT_FLOAT_EQ(config.BgmVolume, 0.4f);
    EXPECT_FLOAT_EQ(config.SeVolume, 0.3f);
}

TEST_F(AudioManagerTest, PitchStaysWithItsSource) {
    am->PlayBGM(AUDIO::BGM_BOSSBATTLE);
    Seconds(1.5);
    am->ToFastPitchBGM();
    EXPECT_FLOAT_EQ(music(0).pitch(), 1.15f);
    am->PlayBGM(AUDIO::BGM_CASTLE);
    EXPECT_FLOAT_EQ(music(0).pitch(), 1.15f);
    EXPECT_FLOAT_EQ(music(1).pitch(), 1.0f);
    am->ToSlowPitchBGM();
    EXPECT_FLOAT_EQ(music(1).pitch(), 0.85f);
    am->ToNormalPitchBGM();
    EXPECT_FLOAT_EQ(music(1).pitch(), 1.0f);
}

TEST_F(AudioManagerTest, UnknownNamesAreIgnoredQuietly) {
    int errors = ke::Log::errorCount();
    am->PlayBGM("Nope");
    am->PlayBGM(AUDIO::SE_UI_SELECT);  // an effect is not music
    am->PlaySE("Nope");
    am->PlaySE(AUDIO::BGM_CASTLE);  // and music is not an effect
    Seconds(1.5);
    EXPECT_TRUE(rec().events().empty());
    EXPECT_EQ(am->CurrentAudioSource, nullptr);
    am->StopBGM(1);  // nothing playing: nothing to do
    am->ToFastPitchBGM();
    EXPECT_EQ(ke::Log::errorCount(), errors);
}

TEST_F(AudioManagerTest, VolumesComeFromTheSettingsAtStartUp) {
    for (bool early : {false, true}) {
        SCOPED_TRACE(early ? "manager first used before the settings loaded" : "in start-up order");
        TearDown();
        Start(0.6f, 0.4f, early);
        EXPECT_FLOAT_EQ(am->BgmVolume, 0.6f);
        EXPECT_FLOAT_EQ(am->SeVolume, 0.4f);
        for (auto& s : am->SeAudioSources()) EXPECT_FLOAT_EQ(s->volume(), 0.4f);
        am->PlayBGM(AUDIO::BGM_TITLE_A);
        Seconds(1.5);
        EXPECT_FLOAT_EQ(am->CurrentAudioSource->volume(), 0.6f);
    }
}

}  // namespace
