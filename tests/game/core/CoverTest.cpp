// Control and the screen cover: nobody gets control (or the HUD) back while a scene change is under way, keys
// and the gamepad move nobody under a cover, and a change to a scene the build lacks is refused
// with a line for the player and leaves the screen uncovered and playable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include "engine/platform/Input.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/ui/MainUI.hpp"
#include "game/ui/UIManager.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
struct Cover : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-cover-" + std::to_string(::getpid()));
    void SetUp() override { ASSERT_TRUE(harness::StartInTestMap(dir)); }
    void TearDown() override {
        ke::Input::instance().keyUp(SDLK_RIGHT);
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    TransitionManager& tm() { return *TransitionManager::Instance(); }
    Stage& stage() { return *Stage::Current(); }
    Player& player() { return *stage().Player(); }
    // The player as a block or cut-scene leaves it: frozen, meant to get control back.
    void Freeze() {
        player().SetWasActivateAfterEvent(true);
        stage().FlowchartStartedAction(false);
        ASSERT_FALSE(player().IsActive());
    }
};
}  // namespace

TEST_F(Cover, NoHandBackPathGivesControlWhileASceneChangeIsUnderWay) {
    struct Case {
        const char* path;
        std::function<void(Stage&, Player&)> handBack;
    };
    const Case cases[] = {
        {"a block's end", [](Stage& s, Player& p) { p.SetWasActivateAfterEvent(true), s.FlowchartFinishedAction(); }},
        {"a cut-scene's end", [](Stage& s, Player&) { s.ForcefullyFlowchartFinishedAction(); }},
        {"the room's start", [](Stage& s, Player&) { s.GameStart(); }},
        {"the camera's return", [](Stage& s, Player&) { s.GameResume(); }},
        {"a window closing", [](Stage&, Player& p) { p.Active(); }},
        {"an event's end", [](Stage&, Player&) { EventManager::Instance()->EventEndPreparation(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(harness::StartInTestMap(dir));
        Freeze();
        ASSERT_TRUE(tm().FadeInTransition(SceneName::TEST_MAP_1, 0.5f, 0.25f));
        harness::Frames(10);  // the cover is closing
        Stage& leaving = stage();
        Player& frozen = player();
        c.handBack(leaving, frozen);
        harness::Frames(10);
        EXPECT_FALSE(frozen.IsActive());
        EXPECT_TRUE(tm().ChangePending());
        EXPECT_LT(UIManager::Instance()->GetMainUI()->GetHeaderUI()->Group()->alpha, 0.01f) << "the HUD stays away";
        // The new room hands control over itself once it has revealed.
        ASSERT_TRUE(harness::Until([] { return ke::SceneManager::instance().activeScene() == SceneName::TEST_MAP_1; }, 5));
        EXPECT_FALSE(tm().ChangePending());
        EXPECT_TRUE(harness::Until([] {
            auto* p = PlayerManager::Current();
            return p && p->IsActive() && !TransitionManager::Instance()->IsFade();
        }, 5));
    }
}

TEST_F(Cover, KeysMoveNobodyUnderACoverAndMoveThePlayerOnceItHasGone) {
    // A room's own fade: the player keeps control throughout, only the cover is in the way.
    const ke::Vec2 start = player().Position();
    stage().FadeDisplay(0.5f, 1.0f, 0.5f);
    harness::Frames(3);  // the cover has started to close and blocks touches
    ASSERT_TRUE(tm().IsCovering());
    ke::Input::instance().keyDown(SDLK_RIGHT);
    harness::Until([this] { return !tm().IsCovering(); }, 3);
    harness::Frames(1);
    EXPECT_NEAR(player().Position().x, start.x, 0.01f);
    // The same key moves the player once the cover no longer blocks.
    harness::Frames(30);
    ke::Input::instance().keyUp(SDLK_RIGHT);
    EXPECT_GT(player().Position().x, start.x + 0.2f);
}

TEST_F(Cover, AChangeToASceneTheBuildLacksIsRefusedSaidAndLeavesThePlayerPlaying) {
    struct Case {
        const char* how;
        bool coverFirst;  // the room covered the screen itself and asks for the uncovered change
    };
    for (const Case& c : {Case{"covered change", false}, Case{"uncovered change under the room's cover", true}}) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(harness::StartInTestMap(dir));
        Freeze();
        int before = 0;
        tm().FadeInStartedOnceAction += [&] { ++before; };
        if (c.coverFirst) {
            tm().FadeIn(0.25f);
            harness::Frames(30);
            ASSERT_TRUE(tm().IsCovering());
            EXPECT_FALSE(tm().Transition("Ending_9", 0.5f));
        } else {
            EXPECT_FALSE(tm().FadeInTransition("Ending_9", 2, 0.5f));
        }
        EXPECT_EQ(tm().Notice(), "その場所はまだ遊べません（準備中）");  // no place known by that name, and no name from the code
        EXPECT_FALSE(tm().ChangePending());
        EXPECT_TRUE(harness::Until([] { return !TransitionManager::Instance()->IsFade(); }, 3));
        EXPECT_EQ(ke::SceneManager::instance().activeScene(), SceneName::TEST_MAP_0);
        EXPECT_TRUE(harness::Until([this] { return player().IsActive(); }, 1));
        EXPECT_EQ(PlayerManager::Current(), &player());
        // The refused change's sounds never play in a later one.
        ASSERT_TRUE(tm().FadeInTransition(SceneName::TEST_MAP_1, 0.25f, 0.1f));
        harness::Frames(5);
        EXPECT_EQ(before, 0);
    }
}

TEST(NotInBuild, TheLineNamesThePlaceAsThePlayerKnowsIt) {
    Game::Setup();  // the cover takes the place's name from the title's table
    EXPECT_EQ(TransitionManager::NotInBuildLine(SceneName::ENDING_0), "「祝いの宴」はまだ遊べません（準備中）");
}

TEST_F(Cover, ASecondChangeWhileOneIsUnderWayIsIgnored) {
    ASSERT_TRUE(tm().FadeInTransition(SceneName::TEST_MAP_1, 0.5f, 0.25f));
    harness::Frames(5);
    EXPECT_FALSE(tm().FadeInTransition(SceneName::TITLE, 0.5f, 0.25f));
    ASSERT_TRUE(harness::Until([] { return !TransitionManager::Instance()->ChangePending(); }, 5));
    harness::Frames(60);
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), SceneName::TEST_MAP_1);
}
