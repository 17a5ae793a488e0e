// The windows and pictures of story scenes in the running game: panels whose buttons the driver
// presses by name, the battle's four bars, the staff roll's scroll and a picture revealed by its fill.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/characters/Effects.hpp"
#include "game/stage/Stage.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/widgets/StoryCanvas.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
struct StoryCanvases : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-canvas-" + std::to_string(::getpid()));
    void SetUp() override { ASSERT_TRUE(harness::StartInTestMap(dir)); }
    // Scenes before directory, so that the room and the windows hung on it are gone when their
    // files are deleted.
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    ke::GameObject& room() { return Stage::Current()->gameObject(); }
    // Runs no frame after the press, so the checks that follow see what the press itself did,
    // before any tween moves on.
    static bool Press(const std::string& name, const std::string& arg = "") { return ButtonRegistry::Get().Press(name, arg).ok; }
};
}  // namespace

TEST_F(StoryCanvases, ATutorialPanelsOkButtonIsPressedByNameOnlyWhileItShows) {
    int ok = 0;
    StoryPanel& panel = StoryCanvas::MakeTutorialPanel(room(), "TutorialPanel", "操作説明", "スティックで歩く。", "PushTutorialOkButton",
                                                       [&] { ++ok; });
    harness::Frames(1);
    EXPECT_FALSE(Press("PushTutorialOkButton")) << "a hidden panel takes no press";
    panel.Show();
    // Lets the panel finish appearing before its button is pressed.
    harness::Frames(20);
    ASSERT_TRUE(Press("PushTutorialOkButton"));
    EXPECT_EQ(ok, 1);
    // No frame has passed since the press: with its durations left as they are, the panel is
    // closed within the press, and a second press finds nothing to take it.
    EXPECT_FALSE(panel.IsShown());
    EXPECT_FALSE(Press("PushTutorialOkButton"));
    EXPECT_EQ(ok, 1);
}

TEST_F(StoryCanvases, APanelWithAFadeOutTakesNoSecondPressAndGoesWhenItsFadeEnds) {
    int ok = 0;
    StoryPanel& panel = StoryCanvas::MakeTutorialPanel(room(), "TutorialPanel", "操作説明", "スティックで歩く。", "PushTutorialOkButton",
                                                       [&] { ++ok; });
    // At 60 frames a second, the 70 frames below outlast the 1 s of appearing. After the press, 15
    // frames are 0.25 s, half of the 0.5 s fade, and 30 more bring it to 0.75 s, well past the
    // end.
    panel.showDuration = 1;
    panel.hideDuration = 0.5f;
    panel.Show();
    harness::Frames(70);
    ASSERT_TRUE(Press("PushTutorialOkButton"));
    // The callback runs with the press and does not wait for the fade, so the count is already 1
    // while the panel can still be seen.
    EXPECT_EQ(ok, 1);
    harness::Frames(15);
    EXPECT_TRUE(panel.IsShown()) << "still fading out";
    EXPECT_FALSE(Press("PushTutorialOkButton")) << "a panel on its way out takes no press";
    harness::Frames(30);
    EXPECT_FALSE(panel.IsShown());
    EXPECT_EQ(ok, 1);
}

TEST_F(StoryCanvases, ASwitchPanelDecidesWithTheSwitchesAsSetAndCancelsLeavingThemAsTheyWere) {
    std::vector<std::vector<bool>> decided;
    int cancelled = 0;
    SwitchPanel& panel = StoryCanvas::MakeSwitchPanel(
        room(), "DrainPanel", "排水スイッチ", {"A", "B", "C"}, "PushDrainSwitch", "PushDrainDecideButton", "PushDrainCancelButton",
        [&](const std::vector<bool>& on) { decided.push_back(on); }, [&] { ++cancelled; });
    struct Case {
        const char* what;
        std::vector<std::string> taps;
        const char* close;
        std::vector<bool> states;  // what the panel holds after it closes
    };
    // The cases build on each other, as one panel keeps its states from case to case. B gives off,
    // on, off. The second case starts there: A goes on, and C goes on and off again, leaving on,
    // on, off. The third turns C on and A off, and cancelling brings back on, on, off. Changing
    // their order changes the expected states.
    const Case cases[] = {
        {"one switch, decided", {"B"}, "PushDrainDecideButton", {false, true, false}},
        {"a switch tapped twice is off again", {"A", "C", "C"}, "PushDrainDecideButton", {true, true, false}},
        {"cancelled: back as it opened", {"C", "A"}, "PushDrainCancelButton", {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.Show();
        harness::Frames(20);
        for (auto& t : c.taps) EXPECT_TRUE(Press("PushDrainSwitch", t));
        ASSERT_TRUE(Press(c.close));
        EXPECT_FALSE(panel.IsShown());
        EXPECT_EQ(panel.States(), c.states);
    }
    // Three closings but two decisions: cancelling calls its own callback and hands no states to
    // the other.
    ASSERT_EQ(decided.size(), 2u);
    EXPECT_EQ(decided[0], (std::vector<bool>{false, true, false}));
    EXPECT_EQ(decided[1], (std::vector<bool>{true, true, false}));
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(Press("PushDrainSwitch", "D")) << "no such switch";
}

TEST_F(StoryCanvases, BattleBarsFillOnShowAndEachBlowStartsFromWhereTheBarIs) {
    BattleBars& bars = StoryCanvas::MakeBattleBars(room(), {{"レイン", 50}, {"シグルド", 50}, {"フレイア", 50}}, {"マンティコア", 200});
    // Three fighters and the boss, who is given separately but has a bar in the same list.
    ASSERT_EQ(bars.bars.size(), 4u);
    bars.ShowAll();
    // 40 frames are about 0.67 s, longer than the 0.5 s tween, so the bars have come to rest at
    // their full values.
    harness::Frames(40);
    EXPECT_FLOAT_EQ(bars.Bar(0).CurrentHP(), 50);
    EXPECT_FLOAT_EQ(bars.Boss().CurrentHP(), 200);
    bars.Bar(0).Decrease(15);
    harness::Frames(15);  // halfway through the 0.5 s tween
    float partly = bars.Bar(0).CurrentHP();
    // The bar is on its way from 50 to 35. An even tween would stand at 42.5 here; the wide bounds
    // merely ask that it has left the start and not yet reached the end.
    EXPECT_GT(partly, 36);
    EXPECT_LT(partly, 49);
    // The second blow lands in mid-tween and counts from the value shown. From 42.5 it would end
    // at 27.5, not at the 20 that two full blows from 50 would leave.
    bars.Bar(0).Decrease(15);
    harness::Frames(40);
    EXPECT_NEAR(bars.Bar(0).CurrentHP(), partly - 15, 0.5f);
    bars.Boss().Decrease(250);
    harness::Frames(40);
    EXPECT_FLOAT_EQ(bars.Boss().CurrentHP(), 0) << "more damage than is left shows an empty bar";
    EXPECT_FLOAT_EQ(bars.Bar(1).CurrentHP(), 50) << "the others are untouched";
}

TEST_F(StoryCanvases, TheRollScrollsLinearlyToItsMarkAndThePictureFillsOverItsTime) {
    auto& layer = StoryCanvas::Layer(room(), "StoryCanvas");
    ScrollText& roll = StoryCanvas::MakeScrollText(layer, "ScrollText", {{"スタッフ", true}, {"企画"}, {"絵"}, {"音楽", true}, {"作曲"}});
    // Two headings and three lines, but a single gap, so the heading that opens the roll adds
    // none.
    EXPECT_FLOAT_EQ(roll.Height(), 2 * ScrollText::HEADING_HEIGHT + ScrollText::HEADING_GAP + 3 * ScrollText::LINE_HEIGHT);
    // Read before the scroll begins, as the halfway point checked below is worked out from it.
    const float start = roll.Position();
    roll.ScrollTo(720, 2);
    ke::Image& picture = StoryCanvas::MakePicture(layer, "ToBeContinued", {200, 800, 880, 300}, {}, ke::Image::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(picture.fillAmount, 0) << "hidden until revealed";
    StoryCanvas::TweenFill(picture, 1, 3);
    harness::Frames(60);
    // 60 frames are 1 s of the 2 s scroll, so a linear one stands midway between start and 720.
    // Easing would still pass through the middle if it were symmetric, but the mark itself has to
    // be met exactly one second later.
    EXPECT_NEAR(roll.Position(), (start + 720) / 2, 5);
    harness::Frames(60);
    EXPECT_FLOAT_EQ(roll.Position(), 720);
    // The fill began together with the scroll but takes 3 s, so after 2 s it stands at two thirds.
    EXPECT_NEAR(picture.fillAmount, 2.0f / 3, 0.02f);
    // Makes 182 frames in total, two more than the 180 that 3 s need, so rounding in the summed
    // frame times cannot leave the fill just short of 1.
    harness::Frames(62);
    EXPECT_FLOAT_EQ(picture.fillAmount, 1);
}
