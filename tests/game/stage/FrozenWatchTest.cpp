// The stage's watch for a player frozen for good: a room left frozen on purpose is reported once,
// with its scene and the block that ran last; a freeze that something will end is not.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Log.hpp"
#include "game/characters/Player.hpp"
#include "game/stage/FrozenWatch.hpp"
#include "game/stage/Stage.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/stage/ReadingView.hpp"

namespace fs = std::filesystem;

namespace {
// Runs the test room with a view that reads lines by itself, and gathers the watch's reports from
// the error log. Other errors are ignored, because only lines beginning with LINE_PREFIX are kept.
struct FrozenWatch : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-frozen-" + std::to_string(::getpid()));
    ReadingView view;
    std::vector<std::string> reports;
    void SetUp() override {
        ASSERT_TRUE(harness::StartInTestMap(dir));
        DialogueView::SetCurrent(&view);
        ke::Log::setListener([this](const std::string& line, bool isError) {
            if (isError && line.rfind(FrozenPlayerWatch::LINE_PREFIX, 0) == 0) reports.push_back(line);
        });
    }
    // The listener and the view both point into this fixture, so they are detached before the
    // scenes are cleared and the fixture goes.
    void TearDown() override {
        ke::Log::setListener(nullptr);
        DialogueView::SetCurrent(nullptr);
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    // Counts 60 frames to a second, so Play(4) runs 240. Reading after each frame keeps a shown
    // line from holding up the talk.
    void Play(double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            harness::Frames(1);
            view.Read();
        }
    }
    Stage& stage() { return *Stage::Current(); }
};
}  // namespace

TEST_F(FrozenWatch, ARoomFrozenOnPurposeIsReportedOnceWithItsSceneAndLastBlock) {
    // A block meant to keep the player still whose room never gives control back.
    stage().Player()->SetWasActivateAfterEvent(false);
    stage().FlowchartStartedAction(false);
    ASSERT_TRUE(stage().Flowchart()->ExecuteBlock("使えない"));
    // Stops two seconds short of the limit; the four seconds after it end two seconds past it.
    Play(FrozenPlayerWatch::LIMIT_SECONDS - 2);
    EXPECT_TRUE(reports.empty()) << "reported before the limit";
    Play(4);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("scene TestMap_0"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("last block 使えない"), std::string::npos) << reports[0];
    Play(FrozenPlayerWatch::LIMIT_SECONDS * 2);
    EXPECT_EQ(reports.size(), 1u) << "one line a freeze";
    // Control back, then frozen again: a new freeze, a new line.
    stage().ForcefullyFlowchartFinishedAction();
    // The watch needs frames with the player in control to see that the first freeze is over.
    Play(1);
    stage().FlowchartStartedAction(false);
    Play(FrozenPlayerWatch::LIMIT_SECONDS + 1);
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(FrozenWatch, AFreezeSomethingWillEndIsNoReport) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> freeze;
    };
    const Case cases[] = {
        {"a cut-scene of the room still on its way", [](Stage& s) {
             s.FlowchartStartedAction(false);
             // The stage is passed as a parameter because the coroutine keeps its own copy of it.
             // A capture would live in the temporary lambda, which is gone before the wait ends.
             s.startTask([](Stage* st) -> ke::Task {
                 co_await ke::wait(FrozenPlayerWatch::LIMIT_SECONDS * 2);
                 st->ForcefullyFlowchartFinishedAction();
             }(&s));
         }},
        {"a long fade of the room", [](Stage& s) {
             s.FlowchartStartedAction(false);
             s.FadeDisplay(1, FrozenPlayerWatch::LIMIT_SECONDS * 2, 1);
         }},
        {"control kept", [](Stage&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the room afresh so the freeze of the case before does not carry over.
        ASSERT_TRUE(harness::StartInTestMap(dir));
        reports.clear();
        c.freeze(stage());
        // One and a half limits is past the point of a report, but short of the two limits after
        // which the task or the fade ends.
        Play(FrozenPlayerWatch::LIMIT_SECONDS * 1.5);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
}
