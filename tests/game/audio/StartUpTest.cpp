// The real start-up with audio registered: the manager is in the master scene, initialised with
// the stored volumes before the title, and the state dump reports it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/audio/Audio.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/core/StateDump.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/save/ConfigData.hpp"
#include "game/save/DataDirectory.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

TEST(AudioStartUp, TheMasterSceneInitialisesAudioWithTheStoredVolumes) {
    fs::path dir = fs::temp_directory_path() / ("kestrune-audio-startup-" + std::to_string(::getpid()));
    RegisterAudio();
    RegisterAudio();  // a second registration changes nothing
    ke::Audio::open({.backend = ke::Audio::Backend::Recording});
    ke::Log::setQuiet(true);
    int errors = ke::Log::errorCount();
    harness::StartGame(dir);  // a fresh data folder; the master scene loads on the next frame
    ConfigData stored;
    stored.SetBgmVolume(0.3f);
    stored.SetSeVolume(0.7f);
    ASSERT_TRUE(stored.Save());
    ASSERT_TRUE(harness::Until([] {
        auto* t = TitleSceneManager::InstanceIfPresent();
        return t && t->Revealed();
    }));
    auto* am = AudioManager::InstanceIfPresent();
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(ke::SceneManager::instance().findObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_FLOAT_EQ(am->BgmVolume, 0.3f);
    EXPECT_FLOAT_EQ(am->SeVolume, 0.7f);
    EXPECT_EQ(am->SeAudioSources().size(), 5u);
    EXPECT_TRUE(am->HasBgm(AUDIO::BGM_TITLE_A));

    am->PlayBGM(AUDIO::BGM_TITLE_A);
    am->PlaySE(AUDIO::SE_UI_SELECT);
    harness::Frames(90);  // the frame loop runs the fades and advances the back end
    EXPECT_FALSE(am->IsPlaySE()) << "the short effect has ended";
    auto dump = StateDump::Get().Build().at("audio");
    EXPECT_EQ(dump.at("backend"), "recording");
    EXPECT_EQ(dump.at("bgm").at(size_t(dump.at("current").get<int>())).at("clip"), "Title_a");
    EXPECT_FLOAT_EQ(dump.at("bgm").at(0).at("volume").get<float>(), 0.3f);
    EXPECT_TRUE(dump.at("se").empty()) << "the effect started more than a second ago";
    am->PlaySE(AUDIO::SE_SYSTEM_PI_HIGH);
    harness::Frames(1);
    dump = StateDump::Get().Build().at("audio");
    ASSERT_EQ(dump.at("se").size(), 1u);
    EXPECT_EQ(dump.at("se").at(0).at("clip"), "system_pi_high");
    EXPECT_FLOAT_EQ(dump.at("se").at(0).at("volume").get<float>(), 0.7f);
    EXPECT_EQ(ke::Log::errorCount(), errors);

    ke::SceneManager::instance().clearAll();
    ke::Audio::close();
    fs::remove_all(dir);
}
