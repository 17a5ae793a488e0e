// Story scenes that are not rooms: no player, no HUD and no controller; their own flowchart runs
// their handlers by name (at once, with words, or waited for); a reveal; a way on, refused with a
// line for the player when the build lacks the scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/characters/Player.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/StoryScene.hpp"
#include "game/ui/MainUI.hpp"
#include "game/ui/UIManager.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/stage/ReadingView.hpp"

namespace fs = std::filesystem;

namespace {
// The one name under which the scene is declared, travelled to and described.
constexpr const char* LAB = "StorySceneLab";

class LabStory : public StoryScene {
public:
    int counted = 0;
    bool slowDone = false;
    HandlerArgs words;
    // Set while the object is constructed, as are the handlers below, so the script's names are
    // known without building the scene.
    const Block はじまり = UsesBlock("はじまり");
    LabStory() {
        Handler("数える", [this] { ++counted; });
        // A coroutine made from a lambda reaches its captures through the lambda object, so the
        // stored handler has to live until the wait is over.
        Handler("ゆっくり", [this]() -> ke::Task {
            co_await ke::wait(1);
            slowDone = true;
        });
        Handler("言葉", [this](const HandlerArgs& a) { words = a; });
    }
    void Build(ke::Scene&) override {
        // The order matters to the tests: a count at once, a handler that takes a second, one with
        // words, a line to read, then half a second before the second count.
        Flowchart()->LoadSource("title: はじまり\n---\n<<run 数える>>\n<<run ゆっくり>>\n<<言葉 _chicken 2>>\nこんにちは。\n"
                                "<<wait 0.5>>\n<<run 数える>>\n===\n",
                                "StorySceneLab.yarn");
    }
};
// Declares the scene while the program's globals are set up, before any test runs. The lambda is
// there so that a statement can stand in an initialiser.
const bool registered = [] {
    DeclareStoryScene(LAB, [](ke::GameObject& o) -> StoryScene& { return o.addComponent<LabStory>(); });
    return true;
}();

struct StoryScenes : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-story-" + std::to_string(::getpid()));
    ReadingView view;
    void SetUp() override {
        ASSERT_TRUE(registered);
        // From a room, where the HUD and the controller are shown and a player plays.
        ASSERT_TRUE(harness::StartInTestMap(dir));
        // The current view is a plain pointer to a member of this fixture, so TearDown has to take
        // it back before the fixture goes.
        DialogueView::SetCurrent(&view);
        ASSERT_TRUE(TransitionManager::Instance()->FadeInTransition(LAB, 0.5f, 0.25f));
        // Being in the scene is not enough: the screen must have finished fading too, or a test
        // could start in the middle of the arrival.
        ASSERT_TRUE(harness::Until([] {
            return ke::SceneManager::instance().activeScene() == LAB && !TransitionManager::Instance()->IsFade();
        }, 5));
    }
    void TearDown() override {
        DialogueView::SetCurrent(nullptr);
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    // Good only while the lab is the active scene, since the cast is not checked.
    LabStory& lab() { return *static_cast<LabStory*>(StoryScene::Current()); }
};
}  // namespace

TEST_F(StoryScenes, ArriveWithNobodyToPlayAndNoHudOrController) {
    ASSERT_NE(StoryScene::Current(), nullptr);
    // Asked through Current(), which may be null; a scene without a player has no manager to ask
    // for.
    EXPECT_EQ(PlayerManager::Current(), nullptr);
    EXPECT_FALSE(ControllerManager::Instance()->IsShown());
    EXPECT_FALSE(UIManager::Instance()->GetMainUI()->IsShown());
    EXPECT_NE(lab().Characters(), nullptr);
    EXPECT_NE(lab().Canvas(), nullptr);
}

TEST_F(StoryScenes, TheFlowchartRunsHandlersByNameAndWaitsForThoseThatTakeTime) {
    ASSERT_TRUE(lab().FlowchartStart(lab().はじまり));
    // No frame has passed yet: the start itself runs the commands up to the first one that takes
    // time.
    EXPECT_EQ(lab().counted, 1);
    EXPECT_TRUE(lab().IsTalking());
    // Half of the handler's one second, so neither its end nor the line after it may be there.
    harness::Frames(30);
    EXPECT_FALSE(lab().slowDone);
    EXPECT_FALSE(view.pending) << "the line waits for the handler's sequence";
    harness::Until([this] { return static_cast<bool>(view.pending); }, 2);
    EXPECT_TRUE(lab().slowDone);
    EXPECT_EQ(lab().words, (HandlerArgs{"_chicken", "2"}));
    view.Read();
    // The wait of 0.5 s is 30 frames: 20 are too few, and the 20 that follow make 40, enough for
    // the second count and the end of the block.
    harness::Frames(20);
    EXPECT_EQ(lab().counted, 1) << "<<wait 0.5>> holds the next command";
    harness::Frames(20);
    EXPECT_EQ(lab().counted, 2);
    EXPECT_FALSE(lab().IsTalking());
}

TEST_F(StoryScenes, TheWayOnArrivesAtItsPointOrIsRefusedWhenTheBuildLacksTheScene) {
    // The refusal is told at once by the return value and the notice, and no fade begins: the
    // player is not left before a dark screen.
    EXPECT_FALSE(lab().GoTo("Ending_9", {0, 0}, CharacterDirection::DOWN, 2, 0.5f));
    EXPECT_EQ(TransitionManager::Instance()->Notice(), "その場所はまだ遊べません（準備中）");
    harness::Frames(2);
    EXPECT_FALSE(TransitionManager::Instance()->IsFade());
    ASSERT_TRUE(lab().GoTo(SceneName::TEST_MAP_1, {1, -1}, CharacterDirection::UP, 0.5f, 0.25f));
    ASSERT_TRUE(harness::Until([] {
        // There is no player until the new room stands, so the pointer is tested first. Active
        // means that the arrival is over and control is handed out.
        auto* p = PlayerManager::Current();
        return p && p->IsActive();
    }, 5));
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), SceneName::TEST_MAP_1);
    EXPECT_EQ(PlayerManager::Current()->Position(), (ke::Vec2{1, -1}));
    EXPECT_EQ(PlayerManager::Current()->Direction(), CharacterDirection::UP);
}

TEST(StorySceneDescription, NamesTheBlocksAndHandlersOfTheScript) {
    auto d = DescribeStoryScene(LAB);
    EXPECT_EQ(d.blocks, (std::vector<std::string>{"はじまり"}));
    // The names come sorted and not in the order they were registered: Latin letters, then kana,
    // then kanji. GoStore and Review are not registered by the lab; they come with StoryScene.
    EXPECT_EQ(d.handlers, (std::vector<std::string>{"GoStore", "Review", "ゆっくり", "数える", "言葉"}));
    // A room is not a story scene, so asking for it gives an empty description and no failure.
    EXPECT_TRUE(DescribeStoryScene("TestMap_0").handlers.empty());
}
