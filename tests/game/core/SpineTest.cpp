/*
 * Drives the running game through start-up, covered scene changes, fades, taps, backgrounding and
 * saving, and checks what can be observed from outside. Before each test the fixture brings the
 * game to the revealed title with an empty data directory, and afterwards it unloads the scenes
 * and deletes that directory. The app itself is initialised once for the process, so a setting
 * changed on it lasts until it is put back. Time moves only when a test runs frames, so durations
 * are counted in frames: a 0.75 s cover takes 45 of them at 60 a second.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
struct Spine : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-spine-" + std::to_string(::getpid()));
    void SetUp() override {
        ASSERT_TRUE(harness::StartAtTitle(dir));
    }
    void TearDown() override {
        // The app outlives the test and one test turns this off. Restoring it here also covers a
        // test that stopped early at an ASSERT.
        ke::App::instance().setDrawOnlyWhenAsked(true);
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    TransitionManager& tm() { return *TransitionManager::Instance(); }
    GameData& game() { return SaveDataManager::Instance()->GameData(); }
};
}  // namespace

// The list is compared whole, so a companion scene loaded twice, or in another order, fails as
// well as a missing one.
TEST_F(Spine, StartUpCoversLoadsCompanionsOnceAndRevealsTheTitleWithoutSaving) {
    auto names = ke::SceneManager::instance().loadedNames();
    EXPECT_EQ(names, (std::vector<std::string>{"Master", "UI", "Talk", "Title"}));
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), "Title");
    EXPECT_FALSE(tm().IsFade());
    EXPECT_FLOAT_EQ(tm().CoverAlpha(), 0.0f);
    EXPECT_EQ(game().SaveCount(), 0);  // the first cover writes nothing
    EXPECT_FALSE(fs::exists(dir / "savedata.es3"));
}

// The change goes from the title to the title: the old scene is replaced, and the new title
// manager performs the reveal that the second half waits for.
TEST_F(Spine, CoveredSceneChangeRaisesEachEventOnceRunsOneShotsAndSavesOnce) {
    int events[4] = {0, 0, 0, 0};
    tm().FadeInStarted += [&] { ++events[0]; };
    tm().FadeInFinished += [&] { ++events[1]; };
    tm().FadeOutStarted += [&] { ++events[2]; };
    tm().FadeOutFinished += [&] { ++events[3]; };
    int before = 0, after = 0;
    // One-shot actions are added with += like the events but are used up by the change they were
    // added for. The events keep their handlers, which is why both kinds are counted separately.
    tm().FadeInStartedOnceAction += [&] { ++before; };
    tm().FadeOutStartedOnceAction += [&] { ++after; };
    tm().FadeInTransition(SceneName::TITLE, 0.75f, 0.5f);
    EXPECT_TRUE(tm().IsFade());
    EXPECT_EQ(before, 1);
    // The cover lasts 0.75 s, which is 45 frames. After 44 it is one frame short, and the two
    // frames run next carry it past the end with one to spare for rounding.
    harness::Frames(44);  // just before the cover is complete
    EXPECT_EQ(events[1], 0);
    EXPECT_EQ(game().SaveCount(), 0);
    harness::Frames(2);
    EXPECT_EQ(events[1], 1);
    EXPECT_EQ(game().SaveCount(), 1);  // saved the moment the screen is covered
    EXPECT_TRUE(fs::exists(dir / "savedata.es3"));
    // The new title reveals itself; its fade-out runs the reveal events exactly once.
    ASSERT_TRUE(harness::Until([&] { return !tm().IsFade() && events[3] == 1; }, 5));
    // Extra frames in which an event raised a second time would still be counted.
    harness::Frames(10);
    EXPECT_EQ(after, 1);
    EXPECT_EQ((std::vector<int>(events, events + 4)), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_FALSE(tm().IsRunCallback());
    EXPECT_EQ(game().SaveCount(), 1);
    // A second reveal runs no events, and the one-shot actions do not come back.
    tm().FadeOut(0.5f);
    // One second, twice the length of the reveal, so a late event would show up in the counts.
    harness::Frames(60);
    EXPECT_EQ(events[2], 1);
    EXPECT_EQ(after, 1);
}

// Fade covers the screen, runs the callback and reveals again without changing scene, so the
// events and one-shots tied to a scene change must stay silent.
TEST_F(Spine, FadeInsideARoomRaisesNothingAndSavesNothing) {
    int raised = 0, actions = 0;
    tm().FadeInFinished += [&] { ++raised; };
    tm().FadeOutFinished += [&] { ++raised; };
    tm().FadeInFinishedOnceAction += [&] { ++actions; };
    bool ran = false;
    tm().Fade([&] { ran = true; }, 0.5f, 0.25f);
    // 45 frames are 0.75 s, the sum of both durations, so the callback has had its moment by then.
    harness::Frames(45);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(harness::Until([&] { return !tm().IsFade(); }, 2));
    harness::Frames(5);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(game().SaveCount(), 0);
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), "Title");
}

namespace {
// These two probes count render calls instead of looking at pixels, so a layer that is skipped
// shows as a count that stands still.
struct CountedWorld : ke::WorldRenderable {
    int drawn = 0;
    void renderWorld(ke::Renderer&) override { ++drawn; }
};
struct CountedScreen : ke::ScreenRenderable {
    int drawn = 0;
    void renderScreen(ke::Renderer&) override { ++drawn; }
};
}  // namespace

// The steps build on one another: the window's count goes 2, still 2, then 7, and the world's
// stays at 0 throughout.
TEST_F(Spine, NothingUnderAFullCoverIsDrawnAndAFadingCoverShowsEverything) {
    auto& o = ke::SceneManager::instance().scene("Title")->createObject("Counted");
    auto& world = o.addComponent<CountedWorld>();
    auto& window = o.addComponent<CountedScreen>();
    window.sortOrder = 100;  // over the title's own canvases, under the transition cover
    ke::App::instance().setDrawOnlyWhenAsked(false);  // every frame is drawn and counted
    harness::Frames(2);
    EXPECT_EQ(world.drawn, 0) << "the title's opaque sky hides the world";
    EXPECT_EQ(window.drawn, 2);
    tm().CoverImmediatelyDisplay();
    harness::Frames(3);
    EXPECT_EQ(window.drawn, 2) << "a window under the opaque cover";
    tm().FadeOut(0.5f);
    harness::Frames(5);  // the cover is fading: what is under it shows through
    EXPECT_GT(tm().CoverAlpha(), 0.0f);
    // Two frames from before the cover plus five while it fades; the three fully covered frames
    // added nothing.
    EXPECT_EQ(window.drawn, 7);
    EXPECT_EQ(world.drawn, 0);
}

TEST_F(Spine, CoverBlocksButtonsUntilTheRevealStarts) {
    // A full-screen button under the cover.
    int clicks = 0;
    auto& scene = *ke::SceneManager::instance().scene("Title");
    auto& o = scene.createObject("Probe");
    o.addComponent<ke::Canvas>().sortOrder = 5000;  // over the title's own windows, under the cover
    o.addComponent<ke::UIRect>(ke::Rect{0, 0, 1280, 1920});
    o.addComponent<ke::Image>();
    o.addComponent<ke::Button>().onClick = [&] { ++clicks; };
    // Press and release fall in separate frames, so the UI handles one before the other arrives.
    auto tap = [] {
        ke::Input::instance().pointer(ke::PointerEvent::Type::Down, 0, {640, 960});
        harness::Frames(1);
        ke::Input::instance().pointer(ke::PointerEvent::Type::Up, 0, {640, 960});
        harness::Frames(1);
    };
    tap();
    EXPECT_EQ(clicks, 1);
    tm().FadeIn(0.5f);
    // The cover needs 30 frames for its 0.5 s; 40 make sure it is complete.
    harness::Frames(40);
    tap();
    EXPECT_EQ(clicks, 1);  // covered: nothing beneath reacts
    tm().FadeOut(0.5f);
    // After one frame of a 30-frame reveal the cover is still nearly opaque, so the next click
    // proves that blocking ends with the start of the reveal and not with the cover's
    // disappearance.
    harness::Frames(1);
    tap();  // the reveal has only begun, but buttons react at once
    EXPECT_EQ(clicks, 2);
}

TEST_F(Spine, BackKeyBackgroundsAndTheGameResumesWhereItWas) {
    double before = ke::Time::gameTime();
    ke::Input::instance().keyDown(SDLK_ESCAPE);
    harness::Frames(1);
    ke::Input::instance().keyUp(SDLK_ESCAPE);
    EXPECT_TRUE(ke::App::instance().inBackground());
    harness::Frames(120);
    // The one step is the frame that handled the key; the 120 frames run in the background add
    // nothing to game time.
    EXPECT_NEAR(ke::Time::gameTime(), before + 1.0 / 60, 1e-9);  // paused while away
    uint64_t steps = ke::App::instance().fixedStepsRun();
    ke::App::instance().returnToForeground();
    harness::Frames(1);
    EXPECT_FALSE(ke::App::instance().inBackground());
    // Two simulated seconds went by while away, about 120 fixed steps if they were made up for.
    // Just the one belonging to this frame may run.
    EXPECT_EQ(ke::App::instance().fixedStepsRun(), steps + 1);  // no burst of catch-up steps
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), "Title");
}

TEST_F(Spine, SingletonErrors) {
    std::vector<std::string> lines;
    ke::Log::setListener([&](const std::string& l, bool) { lines.push_back(l); });
    // A type no object carries, so its Instance() logs the first line and returns null.
    struct Missing : SingletonBehaviour<Missing> {};
    EXPECT_EQ(Missing::Instance(), nullptr);
    auto& scene = *ke::SceneManager::instance().scene("Title");
    // Start-up already made a GameManager, so adding this one logs the second line while
    // Instance() still answers.
    scene.createObject("Second").addComponent<GameManager>();
    // The listener holds a reference to the local list, so it is removed before the ASSERT below
    // can leave the test.
    ke::Log::setListener(nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(" is nothing"), std::string::npos);
    EXPECT_EQ(lines[1], "GameManager is duplicated");
    EXPECT_NE(GameManager::Instance(), nullptr);
}

TEST_F(Spine, SaveDataRulesAndNewGameReset) {
    auto& g = game();
    // Three additions leave two entries in the order they were first picked up: the repeated key
    // is ignored.
    g.AddItem(ItemName::牢屋のカギ);
    g.AddItem(ItemName::たいまつ);
    g.AddItem(ItemName::牢屋のカギ);
    EXPECT_EQ(g.ItemData, (std::vector<std::string>{"牢屋のカギ", "たいまつ"}));
    // The holy water was never added, so removing it changes nothing and the torch keeps index 1.
    g.RemoveItem(ItemName::聖水);
    EXPECT_EQ(g.CheckItemIndex(ItemName::たいまつ), 1);
    EXPECT_EQ(g.CheckItemIndex(ItemName::聖水), -1);
    g.CompleteQuest(QuestName::オープニングを見た);
    g.CompleteQuest(QuestName::オープニングを見た);
    EXPECT_TRUE(g.HasCompletedQuest("オープニング"));
    g.SetPlayableCharacter(PlayableCharacter::FIGHTER);
    g.AddEvent(EventName::中庭に魔物が現れる);
    ASSERT_TRUE(g.Save());
    // A separate object, so whatever it holds after Load came from the file and not from the live
    // data.
    GameData loaded;
    loaded.Load();
    EXPECT_EQ(loaded.ItemData, g.ItemData);
    EXPECT_EQ(loaded.PlayableCharacter, "Fighter");
    EXPECT_TRUE(loaded.HasEvent("中庭に魔物が現れる"));
    g.Reset();  // written at once
    // No Save is called after Reset; reading the file again shows that Reset wrote it.
    GameData afterReset;
    afterReset.Load();
    EXPECT_TRUE(afterReset.QuestData.empty());
    EXPECT_TRUE(afterReset.ItemData.empty());
    EXPECT_EQ(afterReset.PlayableCharacter, "NakedHero");
}
