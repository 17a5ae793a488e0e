/*
 * Drives the settings window and the menu around it in the running game, headless and frame by
 * frame, and checks volume steps, saving, controller toggles, menu pages, step sounds and caption
 * layout. Each test starts at the title with its own data directory, and most then go through the
 * menu into the settings. Presses go by button name through the registry and are followed by one
 * frame, while some steps call the manager directly. Expected results are read from the live
 * managers, from a fresh load of the settings file, or from callbacks put into the shared
 * PlayServices.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "game/audio/AudioManager.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/Platform.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/ConfigManager.hpp"
#include "game/ui/MenuController.hpp"
#include "game/core/PlayServices.hpp"
#include "engine/text/Text.hpp"
#include "engine/ui/Widgets.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
struct Settings : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("kestrune-settings-" + std::to_string(::getpid()));
    // Copied while the fixture is built, before SetUp, so a test may replace the callbacks freely.
    PlayServices saved = PlayServices::Get();
    void SetUp() override { Start(); }
    void Start() {
        ASSERT_TRUE(harness::StartAtTitle(dir));
        harness::Frames(2);
    }
    void TearDown() override {
        // Restored before the scenes are cleared: the callbacks a test installs capture its locals
        // by reference, and those are gone by now.
        PlayServices::Get() = saved;
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    ConfigManager& cm() { return *ConfigManager::Instance(); }
    // Returns whether the registry accepted the press, which does not say that a value changed.
    // The frame runs either way.
    bool Press(const std::string& name, const std::string& arg = "") {
        bool ok = ButtonRegistry::Get().Press(name, arg).ok;
        harness::Frames(1);
        return ok;
    }
    void OpenSettings() {
        MenuController::Instance()->PushMenuOpenButton();
        harness::Frames(20);
        ASSERT_TRUE(Press("PushGameSettingButton"));
        harness::Frames(20);
    }
    // Loads into a new ConfigData each time, so it shows what was saved and not what the open
    // window holds.
    static ConfigData OnDisk() {
        ConfigData c;
        c.Load();
        return c;
    }
};
}  // namespace

TEST_F(Settings, TenStepsDownFromOneEndAtExactlyZeroAndTheEleventhDoesNothing) {
    OpenSettings();
    EXPECT_EQ(cm().BgmVolumeValue(), 1.0f);
    // Passes if the press is refused, and also if it is accepted and the volume stays at 1.
    EXPECT_FALSE(Press("IncrementBgmVolume") && cm().BgmVolumeValue() != 1.0f) << "no step above 1";
    EXPECT_EQ(cm().BgmVolumeValue(), 1.0f);
    const char* texts[] = {"9/10", "8/10", "7/10", "6/10", "5/10", "4/10", "3/10", "2/10", "1/10", "0/10"};
    for (const char* t : texts) {
        ASSERT_TRUE(Press("DecrementBgmVolume"));
        EXPECT_EQ(cm()._bgmVolumeValueText->text, t);
    }
    // Compared exactly on purpose. Taking 0.1f from 1.0f ten times in plain float arithmetic
    // leaves a small remainder, which would fail here.
    EXPECT_EQ(cm().BgmVolumeValue(), 0.0f);
    EXPECT_EQ(cm()._bgmVolumeSlider->value(), 0.0f);
    // At the lower end the press is still accepted; only the value and its text stay put.
    ASSERT_TRUE(Press("DecrementBgmVolume"));
    EXPECT_EQ(cm().BgmVolumeValue(), 0.0f);
    EXPECT_EQ(cm()._bgmVolumeValueText->text, "0/10");
    // And back up: ten steps reach exactly 1.
    for (int i = 0; i < 10; ++i) cm().IncrementSeVolume();  // from 1: nothing
    for (int i = 0; i < 10; ++i) cm().DecrementSeVolume();
    EXPECT_EQ(cm().SeVolumeValue(), 0.0f);
    for (int i = 0; i < 10; ++i) cm().IncrementSeVolume();
    EXPECT_EQ(cm().SeVolumeValue(), 1.0f);
    // The results must equal the float literals themselves, so a step has to land on the nearest
    // float to the tenth.
    EXPECT_EQ(ConfigManager::GetDecrementValue(0.3f), 0.2f);
    EXPECT_EQ(ConfigManager::GetIncrementValue(0.7f), 0.8f);
}

TEST_F(Settings, VolumesReachTheSettingsFileOnlyWhenTheScreenCloses) {
    OpenSettings();
    ASSERT_TRUE(Press("DecrementBgmVolume"));
    ASSERT_TRUE(Press("DecrementBgmVolume"));
    ASSERT_TRUE(Press("DecrementSeVolume"));
    ASSERT_TRUE(Press("ChangeTextSpeed", "3"));
    // Four changes are made by now, yet the file still gives the starting values.
    EXPECT_FLOAT_EQ(OnDisk().BgmVolume, 1.0f);
    EXPECT_FLOAT_EQ(OnDisk().SeVolume, 1.0f);
    EXPECT_EQ(OnDisk().TextSpeed, ConfigData::DEFAULT_TEXT_SPEED_VALUE);
    ASSERT_TRUE(Press("PushOptionCloseButton"));
    EXPECT_FALSE(cm().IsShown());
    EXPECT_TRUE(MenuController::Instance()->IsShown()) << "closing the settings leaves the menu open";
    // Two steps down from 1.0 give 0.8 for the music, one step gives 0.9 for the effects.
    EXPECT_FLOAT_EQ(OnDisk().BgmVolume, 0.8f);
    EXPECT_FLOAT_EQ(OnDisk().SeVolume, 0.9f);
    EXPECT_EQ(OnDisk().TextSpeed, 3);
    // The next start shows the saved values.
    ke::SceneManager::instance().clearAll();
    // The same directory again, so the newly loaded managers find the file that was just saved.
    DataDirectory::Set(dir);
    ke::SceneManager::instance().loadAdditive(SceneName::MASTER);
    ASSERT_TRUE(harness::Until([] { return ConfigManager::InstanceIfPresent() && TitleSceneManager::InstanceIfPresent(); }));
    harness::Frames(2);
    EXPECT_TRUE(cm()._textSpeedToggles[3]->isOn());
}

TEST_F(Settings, ToggleChangesDuringInitialisationDoNotChangeTheController) {
    int current = 2, sets = 0, last = -1;
    PlayServices::Get().CurrentController = [&] { return current; };
    PlayServices::Get().SetCurrentController = [&](int c) {
        ++sets;
        last = c;
        current = c;
    };
    // SetUp has already initialised the settings with the earlier callbacks, so the scenes are
    // torn down and started again to read the controller from these.
    ke::SceneManager::instance().clearAll();
    Start();  // the settings are initialised again with the controller at 2
    EXPECT_TRUE(cm()._virtualPadToggle->isOn());
    EXPECT_FALSE(cm()._floatingJoystickToggle->isOn());
    // Lighting the toggle for controller 2 must not come back through SetCurrentController as if
    // the player had chosen it.
    EXPECT_EQ(sets, 0) << "the toggle fired while initialising";
    OpenSettings();
    ASSERT_TRUE(Press("ChangeControllerType", "0"));
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(cm()._fixedJoystickToggle->isOn());
    EXPECT_FALSE(cm()._virtualPadToggle->isOn());
    ASSERT_TRUE(Press("ChangeControllerType", "1"));
    EXPECT_EQ(current, 1);
}

TEST_F(Settings, MenuButtonsOpenTheirPagesAndTheTitleButtonCoversTheScreen) {
    MenuController::Instance()->PushMenuOpenButton();
    harness::Frames(20);
    // The list may already hold entries, so the two new ones are found relative to this count.
    size_t before = Platform::OpenedURLs().size();
    ASSERT_TRUE(Press("PushReviewButton"));
    ASSERT_TRUE(Press("PushContactUsButton"));
    ASSERT_EQ(Platform::OpenedURLs().size(), before + 2);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(Platform::OpenedURLs()[before].rfind("market://details?id=", 0), 0u);
    EXPECT_EQ(Platform::OpenedURLs()[before + 1].rfind("mailto:", 0), 0u);
    // Back to the title asks first: no keeps the game and the menu, yes leaves.
    ASSERT_TRUE(Press("PushTitleButton"));
    EXPECT_TRUE(MenuController::Instance()->IsAskingTitle());
    // Half a second in which a fade started too early would show.
    harness::Frames(30);
    EXPECT_FALSE(TransitionManager::Instance()->IsFade());
    ASSERT_TRUE(Press("PushTitleNoButton"));
    EXPECT_FALSE(MenuController::Instance()->IsAskingTitle());
    EXPECT_TRUE(MenuController::Instance()->IsShown());
    EXPECT_FALSE(TransitionManager::Instance()->IsFade());
    ASSERT_TRUE(Press("PushTitleButton"));
    ASSERT_TRUE(Press("PushTitleYesButton"));
    EXPECT_TRUE(TransitionManager::Instance()->IsFade());
    EXPECT_TRUE(harness::Until([] {
        auto* t = TitleSceneManager::InstanceIfPresent();
        return t && t->Revealed() && !TransitionManager::Instance()->IsFade();
    }));
    EXPECT_FALSE(MenuController::Instance()->IsShown()) << "the title hides the menu";
}

TEST_F(Settings, EachStepSoundsAfterTheChangeAndAStepPastTheEndIsSilent) {
    auto* am = AudioManager::InstanceIfPresent();
    if (!am) GTEST_SKIP() << "this build has no audio manager";
    OpenSettings();
    auto effects = [&] { return am->RecentSe(1000.0); };
    // Opening the menu and settings may have sounded already, so only the growth from here counts.
    size_t before = effects().size();
    cm().IncrementSeVolume();  // at 1.0: nothing, no sound
    harness::Frames(1);
    EXPECT_EQ(effects().size(), before);
    cm().DecrementSeVolume();
    harness::Frames(1);
    auto after = effects();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back().name, "system_pi_low");
    EXPECT_FLOAT_EQ(am->SeVolume, 0.9f) << "the effect volume changes at once";
    EXPECT_FLOAT_EQ(after.back().volume, 0.9f) << "the step is heard at the new volume";
    cm().IncrementBgmVolume();  // the music is at 1.0 too
    harness::Frames(1);
    EXPECT_EQ(effects().size(), before + 1);
    // Down first, because a step up from 1.0 would be silent. The pair ends at 1.0 again with the
    // upward sound last.
    cm().DecrementBgmVolume();
    cm().IncrementBgmVolume();
    harness::Frames(1);
    EXPECT_EQ(effects().back().name, "system_pi_high");
    EXPECT_FLOAT_EQ(am->BgmVolume, 1.0f);
}

TEST_F(Settings, EveryCaptionOfTheSettingsKeepsToOneLine) {
    OpenSettings();
    ke::GameObject* canvas = cm().gameObject().find("ConfigCanvas");
    ASSERT_NE(canvas, nullptr);
    // Lines break as the base layout lays them out, so they break alike on every screen.
    int captions = 0;
    // A std::function, since the lambda has to call itself for the children.
    std::function<void(ke::GameObject&)> visit = [&](ke::GameObject& o) {
        auto* label = o.getComponent<ke::Label>();
        auto* rect = o.getComponent<ke::UIRect>();
        if (label && rect && !label->text.empty()) {
            ++captions;
            const auto& layout = ke::TextSystem::instance().layout(label->text, label->style,
                                                                   label->wrap ? rect->rect.w : 0, ke::Renderer::instance());
            EXPECT_EQ(layout.lines.size(), 1u) << label->text;
            // Without wrapping, the layout gets width 0 and long text still counts as one line, so
            // its measured width is checked against the box as well.
            if (!label->wrap) {
                EXPECT_LE(ke::measureText(ke::Renderer::instance(), label->text, label->style).x, rect->rect.w) << label->text;
            }
        }
        for (auto& child : o.children()) visit(*child);
    };
    visit(*canvas);
    // Keeps the test from passing on a walk that found few captions or none.
    EXPECT_GE(captions, 16) << "every caption of the window was looked at";
}
