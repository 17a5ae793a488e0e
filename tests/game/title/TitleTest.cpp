/*
 * Drives the title screen in-process by pressing its buttons by name, then checks the records on
 * disk, the scene that follows and the notice shown. The fixture boots the game on a directory of
 * its own, and a restart drops the scenes and loads the master scene again on that directory,
 * which separates what was saved from what was merely set in memory. Tests that start a new game
 * close the first-launch window before their first press. Where a room has to be absent, its
 * builder is taken out of the shared scene registry and put back afterwards, since later tests use
 * the same registry.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/hints/HintGenerator.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/Platform.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
// Stand-ins for the first rooms, so the covered change has somewhere to go.
void RegisterStubRooms() {
    // A room that is already registered keeps its own builder; the stub fills gaps. The check also
    // matters because SetUp runs this before each test, when the names may still be registered
    // from the one before.
    for (const char* name : {"PreOpening", "Opening_Courtyard", "Castle_1F_Center", "Castle_B1_Jail"})
        if (!ke::SceneManager::instance().hasScene(name))
            ke::SceneManager::instance().registerScene(name, [](ke::Scene& s) { s.createObject("StubRoom"); });
}

struct Title : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-title-" + std::to_string(::getpid()));
    std::vector<std::string> log;
    void SetUp() override {
        harness::StartGame(dir);
        RegisterStubRooms();
        ReachTitle();
        // Set last, so the log starts empty of the lines written while the game boots and the
        // title appears.
        ke::Log::setListener([this](const std::string& l, bool) { log.push_back(l); });
    }
    void TearDown() override {
        // The listener holds this fixture's address, so it is removed before the fixture is gone,
        // and before the scenes are cleared, which may still log.
        ke::Log::setListener({});
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    void ReachTitle() {
        ASSERT_TRUE(harness::Until([] {
            // The polling starts before the title exists, so this asks for the instance without
            // assuming one. Being there is not enough: the title must also be revealed.
            auto* t = TitleSceneManager::InstanceIfPresent();
            return t && t->Revealed();
        }));
        harness::Frames(2);
    }
    // Quits and starts the game again on the same data directory.
    void Restart() {
        ke::SceneManager::instance().clearAll();
        DataDirectory::Set(dir);
        ke::SceneManager::instance().loadAdditive(SceneName::MASTER);
        ReachTitle();
    }
    // Demands that the window is open and fails the test otherwise, so callers that cannot be sure
    // look at _initialCanvas first.
    void CloseFirstLaunchWindow() {
        ASSERT_TRUE(title()._initialCanvas->enabled());
        ASSERT_TRUE(Press("PushInitialWindowCloseButton"));
        ASSERT_FALSE(title()._initialCanvas->enabled());
    }
    // Looks the instance up on each call, as does game(), so both can be used again after Restart;
    // a reference kept from before it should not be.
    TitleSceneManager& title() { return *TitleSceneManager::Instance(); }
    GameData& game() { return SaveDataManager::Instance()->GameData(); }
    // Returns whether the registry took the press. One frame runs either way, so the checks that
    // follow see the title after it has had a turn to react.
    bool Press(const std::string& name, const std::string& arg = "") {
        bool ok = ButtonRegistry::Get().Press(name, arg).ok;
        harness::Frames(1);
        return ok;
    }
    // Both conditions are needed: during a change the new scene may be loaded while the title is
    // still there, and that does not count as having arrived.
    bool Arrives(const std::string& scene) {
        return harness::Until([&] { return ke::SceneManager::instance().isLoaded(scene) && !ke::SceneManager::instance().isLoaded("Title"); }, 10);
    }
    // Reads into a fresh object, so the result shows what was written and owes nothing to the
    // record that the running game holds.
    GameData OnDisk() {
        GameData d;
        d.Load();
        return d;
    }
};
}  // namespace

TEST_F(Title, FirstLaunchWindowIsShownOnceEvenWhenQuitBeforeClosing) {
    EXPECT_TRUE(title()._initialCanvas->enabled());
    // Loaded separately from the running game and before any button is pressed, so the mark can
    // come from showing the window but not from closing it.
    ConfigData onDisk;
    onDisk.Load();
    EXPECT_TRUE(onDisk.FirstAppOpen) << "marked the moment it is shown";
    Restart();  // quit without closing it
    EXPECT_FALSE(title()._initialCanvas->enabled());
    EXPECT_TRUE(title()._smoke->activeInHierarchy());
    EXPECT_FALSE(title()._continueButton->interactable);
}

TEST_F(Title, ContinueStartsInTheRoomOfTheSavedCharacter) {
    struct Case {
        const char* character;
        const char* scene;
        ke::Vec2 arrival;
    };
    // Four characters lead to two rooms: the clothed and the naked form of each share a room and
    // an arrival point.
    const Case cases[] = {
        {"Hero", "Castle_1F_Center", CharacterPosition::CASTLE_1F_CENTER_INIT},
        {"NakedHero", "Castle_1F_Center", CharacterPosition::CASTLE_1F_CENTER_INIT},
        {"Fighter", "Castle_B1_Jail", CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT},
        {"NakedFighter", "Castle_B1_Jail", CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT},
    };
    for (auto& c : cases) {
        // The opening makes the saved game one that can be continued. Save and Restart both come
        // before the button is looked at, because the title decides on entry whether it can be
        // pressed. That first Restart also gets rid of the first-launch window, so no case has to
        // close it.
        game().CompleteQuest("オープニング");
        game().SetPlayableCharacter(c.character);
        game().Save();
        Restart();
        ASSERT_TRUE(title()._continueButton->interactable) << c.character;
        ASSERT_TRUE(Press("PushContinueButton")) << c.character;
        EXPECT_TRUE(Arrives(c.scene)) << c.character;
        EXPECT_EQ(PlayerManager::Instance()->InitialPosition.x, c.arrival.x) << c.character;
        EXPECT_EQ(PlayerManager::Instance()->InitialPosition.y, c.arrival.y) << c.character;
        EXPECT_EQ(PlayerManager::Instance()->InitialDirection, CharacterDirection::DOWN);
        // Goes from the room back to the title, where the next case sets up its own record.
        Restart();
    }
}

TEST_F(Title, NewGameWithoutProgressGoesThroughThePreOpening) {
    CloseFirstLaunchWindow();
    game().CompleteQuest("怪しい人の情報1を聞いた");  // progress short of the opening does not ask
    game().SetPlayableCharacter("Fighter");
    ASSERT_TRUE(Press("PushStartButton"));
    // Press has already run a frame, so a question about overwriting would be open by now. The
    // title went straight to the change instead.
    EXPECT_FALSE(title()._initialDataPanel->activeSelf());
    EXPECT_FALSE(Press("PushStartButton")) << "buttons under the cover do not react";
    EXPECT_TRUE(Arrives("PreOpening"));
    EXPECT_TRUE(OnDisk().QuestData.empty()) << "the reset is written as the change happens";
    EXPECT_EQ(OnDisk().PlayableCharacter, "NakedHero");
    EXPECT_EQ(PlayerManager::Instance()->InitialPosition.x, CharacterPosition::OPENING_KINGS_THRONE_INIT.x);
}

TEST_F(Title, NewGameOverEarlierProgressAsksAndYesSkipsThePreOpening) {
    CloseFirstLaunchWindow();
    game().CompleteQuest("オープニング");
    game().AddItem("たいまつ");
    ASSERT_TRUE(Press("PushStartButton"));
    EXPECT_TRUE(title()._initialDataPanel->activeSelf());
    // The question is put before anything starts: with the panel open, no cover is closing yet and
    // the record is untouched.
    EXPECT_FALSE(TransitionManager::Instance()->IsFade());
    ASSERT_TRUE(Press("PushInitialDataNoButton"));
    EXPECT_FALSE(title()._initialDataPanel->activeSelf());
    EXPECT_TRUE(game().HasCompletedQuest("オープニング")) << "no leaves everything unchanged";
    EXPECT_TRUE(game().HasItem("たいまつ"));

    // No has closed the panel, so the question has to be opened again before Yes can be pressed.
    // With the opening completed the way leads to Opening_Courtyard and not to PreOpening.
    ASSERT_TRUE(Press("PushStartButton"));
    ASSERT_TRUE(Press("PushInitialDataYesButton"));
    EXPECT_TRUE(Arrives("Opening_Courtyard"));
    EXPECT_FALSE(game().HasCompletedQuest("オープニング"));
    EXPECT_FALSE(game().HasItems());
}

TEST_F(Title, TestDataCheckpointsSixAndSixPointOneAndEntriesThatAreNotNumbers) {
    CloseFirstLaunchWindow();
    ASSERT_TRUE(Press("PushTestModeButton"));
    ASSERT_TRUE(Press("FocusDebugInputField"));
    // Puts the text straight into the field and presses the load button. The result tells that the
    // button took the press, not that the text was a number, which is why the bad entries below
    // are expected to return true as well.
    auto load = [&](const std::string& text) {
        title()._debugInputField->text = text;
        return Press("TestDataLoad");
    };
    ASSERT_TRUE(load("6"));
    GameData six = OnDisk();
    EXPECT_TRUE(six.HasEvent("中庭に魔物が現れる"));
    EXPECT_TRUE(six.HasCompletedQuest("怪しい人と出会ったのを伝えた"));
    EXPECT_TRUE(six.HasCompletedQuest("霧に関する情報が集まった"));
    EXPECT_FALSE(six.HasCompletedQuest("細い木の棒を手に入れた"));
    EXPECT_EQ(six.PlayableCharacter, "Hero");
    EXPECT_TRUE(title()._testModePanel->activeSelf());

    // Checkpoint 6.1 is a step of its own after 6: it takes the courtyard event away again and
    // hands the game to NakedFighter. Reading the entry as a whole number would leave the results
    // of 6 in place.
    ASSERT_TRUE(load("6.1"));
    GameData sixOne = OnDisk();
    EXPECT_FALSE(sixOne.HasEvent("中庭に魔物が現れる"));
    EXPECT_EQ(sixOne.PlayableCharacter, "NakedFighter");
    EXPECT_FALSE(sixOne.HasCompletedQuest("細い木の棒を手に入れた"));

    // The count also reveals a save that writes the same content again, which comparing the
    // records would miss.
    int saves = game().SaveCount();
    // "6,1" and "1e" begin with a digit, so a parser content with the leading number would load
    // checkpoint 6 or 1. The whole entry has to be a number.
    for (const char* bad : {"abc", "", "6,1", "1e"}) {
        ASSERT_TRUE(load(bad));
        EXPECT_FALSE(title().Message().empty()) << bad;
        EXPECT_EQ(game().SaveCount(), saves) << "'" << bad << "' changes nothing";
        EXPECT_EQ(game().PlayableCharacter, "NakedFighter");
    }

    ASSERT_TRUE(load("8"));
    EXPECT_EQ(OnDisk().ItemData, (std::vector<std::string>{"折れた木の棒", "牢屋のカギ"}));
    ASSERT_TRUE(load("99"));  // no such checkpoint: all of them
    GameData all = OnDisk();
    EXPECT_TRUE(all.HasCompletedQuest("退魔の剣を手に入れた"));
    EXPECT_TRUE(all.HasItem("退魔の剣"));
    // Checkpoints can end with fewer items than the story handed out: the quest of getting 夜光石 is
    // completed by checkpoint 55, yet the full run does not hold the item.
    EXPECT_FALSE(all.HasItem("夜光石"));
    EXPECT_EQ(all.PlayableCharacter, "Hero");
}

TEST_F(Title, ResetClearsBothRecordsAndLogsTheEmptyProgress) {
    game().CompleteQuest("オープニング");
    game().Save();
    // Entering the title again with the saved opening enables the continue button, which gives the
    // reset something to take away. It also leaves the first-launch window behind, so its return
    // at the end is due to the reset.
    Restart();
    ASSERT_TRUE(title()._continueButton->interactable);
    ASSERT_TRUE(Press("PushTestModeButton"));
    // Emptied right before the press, so the PlayableCharacter line searched for below must come
    // from the reset and not from an earlier load.
    log.clear();
    ASSERT_TRUE(Press("PushResetButton"));
    EXPECT_TRUE(OnDisk().QuestData.empty());
    ConfigData config;
    config.Load();
    EXPECT_FALSE(config.FirstAppOpen);
    EXPECT_NE(std::find(log.begin(), log.end(), "PlayableCharacter:NakedHero"), log.end());
    EXPECT_TRUE(title()._continueButton->interactable) << "until the title is entered again";
    Restart();
    EXPECT_FALSE(title()._continueButton->interactable);
    EXPECT_TRUE(title()._initialCanvas->enabled()) << "the first-launch window again after a reset";
}

TEST_F(Title, AJumpToARoomNotInTheBuildSaysSoAndStaysOnTheTitle) {
    CloseFirstLaunchWindow();
    // Every room is in the game now: take one out, as a build without it would be.
    auto& scenes = ke::SceneManager::instance();
    const TitleSceneManager::TestJump& missing = TitleSceneManager::TestJumps().back();
    // Taking the scene out hands back its builder, which is kept to register the room again at the
    // end. An empty builder would mean the room was not registered to begin with.
    ke::SceneBuilder builder = scenes.unregisterScene(missing.scene);
    ASSERT_TRUE(builder) << missing.scene;
    ASSERT_TRUE(Press("PushTestModeButton"));
    ASSERT_TRUE(Press("PushTestTransitionButton", missing.name));
    EXPECT_NE(title().Message().find(std::string("「") + missing.place + "」"), std::string::npos) << title().Message();
    // Gives a change that was started by mistake time to show itself as a fade or a raised cover
    // before both are ruled out.
    harness::Frames(60);
    EXPECT_FALSE(TransitionManager::Instance()->IsFade());
    EXPECT_FLOAT_EQ(TransitionManager::Instance()->CoverAlpha(), 0.0f);
    EXPECT_TRUE(scenes.isLoaded("Title"));
    EXPECT_TRUE(Press("PushTestPanelCloseButton")) << "the title still answers";
    scenes.registerScene(missing.scene, std::move(builder));
}

// "はじめから" (and yes to the overwrite) into a first scene this build lacks: the saved game, the
// music and the title stay as they were, no jingle plays, and the notice names the place as a
// player knows it. With the scene present the same presses do reset and play the jingle.
TEST_F(Title, ANewGameIntoAMissingFirstSceneKeepsTheSave) {
    CloseFirstLaunchWindow();
    struct Case {
        bool openingSeen;
        const char* scene;  // the first scene of that new game
        const char* place;
    };
    const Case cases[] = {
        {false, "PreOpening", "プロローグ（はじまり）"},
        {true, "Opening_Courtyard", "プロローグ（中庭）"},
    };
    auto& scenes = ke::SceneManager::instance();
    // Counts the start jingles among the recent effects. The checks compare the count with the one
    // from before, because a jingle from the previous round may still be in the list.
    auto jingles = [] {
        int n = 0;
        for (auto& e : AudioManager::Instance()->RecentSe(30)) n += e.name == AUDIO::SE_SYSTEM_START;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Set again in each round, since the new game that ended the round before has erased it.
        // It is the progress that has to survive the refused start.
        game().CompleteQuest("怪しい人の情報1を聞いた");
        if (c.openingSeen) game().CompleteQuest("オープニング");
        game().Save();
        // The source is remembered by address, so the later comparison notices a change to another
        // source even if that one plays too.
        auto* music = AudioManager::Instance()->CurrentAudioSource;
        const int before = jingles();
        ke::SceneBuilder builder = scenes.unregisterScene(c.scene);
        ASSERT_TRUE(builder);
        ASSERT_TRUE(Press("PushStartButton"));
        if (c.openingSeen) {
            ASSERT_TRUE(Press("PushInitialDataYesButton"));
        }
        harness::Frames(150);  // longer than the cover would take to close
        EXPECT_TRUE(scenes.isLoaded("Title"));
        EXPECT_FALSE(TransitionManager::Instance()->IsFade());
        EXPECT_TRUE(OnDisk().HasCompletedQuest("怪しい人の情報1を聞いた"));
        EXPECT_TRUE(game().HasCompletedQuest("怪しい人の情報1を聞いた"));
        EXPECT_EQ(jingles(), before);
        EXPECT_EQ(AudioManager::Instance()->CurrentAudioSource, music);
        EXPECT_TRUE(music && music->isPlaying()) << "the title's music plays on";
        EXPECT_EQ(title().Message(), std::string("「") + c.place + "」はまだ遊べません（準備中）");
        EXPECT_EQ(title().Message().find(c.scene), std::string::npos);

        // The scene is back and the title was not left, so the same presses now go through. This
        // shows that the refusal came from the missing scene alone.
        scenes.registerScene(c.scene, std::move(builder));
        ASSERT_TRUE(Press("PushStartButton"));
        if (c.openingSeen) {
            ASSERT_TRUE(Press("PushInitialDataYesButton"));
        }
        // Three frames are enough for the jingle but not for the cover to close. The record is
        // therefore still on disk here and is gone after the arrival.
        harness::Frames(3);
        EXPECT_EQ(jingles(), before + 1);
        EXPECT_TRUE(OnDisk().HasCompletedQuest("怪しい人の情報1を聞いた")) << "kept until the cover has closed";
        EXPECT_TRUE(Arrives(c.scene));
        EXPECT_FALSE(OnDisk().HasCompletedQuest("怪しい人の情報1を聞いた"));
        Restart();
        if (title()._initialCanvas->enabled()) CloseFirstLaunchWindow();
    }
}

TEST_F(Title, LabelsSwitchToEnglishOnlyOnPhonesNotSetToJapanese) {
    // Finds the label anew on each call, because a restart builds another title and a kept pointer
    // would belong to the old one.
    auto caption = [&] {
        return title()._continueButton->gameObject().find("Text")->getComponent<ke::Label>()->text;
    };
    EXPECT_EQ(caption(), "つづきから");
    for (auto [code, expected] : {std::pair{"en", "Continue"}, std::pair{"C", "つづきから"}, std::pair{"ja", "つづきから"}}) {
        // The code is set before the restart so that the title is built under it. Only "en" gives
        // the English caption; "C", which names no language, keeps the Japanese one just as "ja"
        // does.
        Platform::OverrideLanguageCode(code);
        Restart();
        EXPECT_EQ(caption(), expected) << code;
    }
    Platform::OverrideLanguageCode("");
}

// Every checkpoint holds the story before it: the opening seen from 1 on (continue works), the
// hint that of the next step. Hint entries: 67 before the opening, then the chain's entries.
TEST_F(Title, EachCheckpointContinuesWithTheHintOfItsNextStep) {
    // The quests are samples that must be among the completed ones, while the events are the
    // complete list expected. An empty quest list asks for nothing, but an empty event list
    // demands that no event is left.
    struct Case {
        double n;
        int hint;
        const char* character;
        std::vector<const char*> quests, events;
    };
    // Events come and go along the chain: 0.7 holds オープニングを終える and 1 no longer does, and 6 holds
    // the courtyard monster while 6.1 has dropped it. Both 6 and 6.1 give hint 7, so there the
    // character and the events tell them apart. 999 lies beyond the last checkpoint and stands for
    // the full chain.
    const Case cases[] = {
        {0.1, 67, "NakedHero", {}, {}},
        {0.4, 67, "NakedHero", {}, {}},
        {0.6, 67, "NakedHero", {"城下町でのイベントを見た"}, {}},
        {0.7, 67, "NakedHero", {"城下町でのイベントを見た"}, {"オープニングを終える"}},
        {1, 1, "NakedHero", {"オープニング", "城下町でのイベントを見た"}, {}},
        {3.1, 4, "NakedHero", {"霧に関する情報が集まった"}, {}},
        {4, 5, "Hero", {"レインの装備を手に入れた", "怪しい人の情報を伝えた"}, {}},
        {6, 7, "Hero", {"怪しい人と出会ったのを伝えた"}, {"中庭に魔物が現れる"}},
        {6.1, 7, "NakedFighter", {}, {}},
        {14.1, 17, "Fighter", {"コブラを倒した"}, {}},
        {20, 22, "Hero", {"中庭で魔物を倒した"}, {}},
        {55, 61, "Hero", {"夜光石を手に入れた"}, {}},
        {999, 62, "Hero", {"退魔の剣を手に入れた"}, {}},
    };
    for (const Case& c : cases) {
        // A record of its own for each case, so the cases do not build on one another and the
        // running game's record stays out of it.
        GameData d;
        d.CompleteQuest("前の記録");  // whatever was saved before is gone
        TitleSceneManager::ApplyCheckpoints(d, c.n);
        SCOPED_TRACE(c.n);
        EXPECT_EQ(HintGenerator(&d).CheckProgress(), c.hint);
        EXPECT_EQ(d.PlayableCharacter, c.character);
        EXPECT_FALSE(d.HasCompletedQuest("前の記録"));
        EXPECT_EQ(d.HasCompletedQuest("オープニング"), c.n >= 1);
        for (const char* q : c.quests) EXPECT_TRUE(d.HasCompletedQuest(q)) << q;
        // Copied into strings because EventData holds std::string, and comparing char pointers
        // would compare addresses instead of text.
        std::vector<std::string> events(c.events.begin(), c.events.end());
        EXPECT_EQ(d.EventData, events);
    }
}

TEST_F(Title, EveryStorySceneHasATestJumpWithAPlaceName) {
    for (const char* scene : SceneName::All) {
        std::string s = scene;
        // Leaves out the scenes that are not rooms of the story. The rfind from position 0 is a
        // test for the prefix TestMap_.
        if (s == "Master" || s == "UI" || s == "Talk" || s == "Title" || s.rfind("TestMap_", 0) == 0) continue;
        // PlaceOf gives the name back unchanged when no test jump lists the scene, so equality
        // means that the jump is missing.
        EXPECT_NE(TitleSceneManager::PlaceOf(s), s) << s << " has no test jump";
    }
}
