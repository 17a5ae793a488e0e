/*
 * Checks who holds control while a room's dialogue runs, which search spot is registered, and what
 * getting an item changes. Each test starts in the development room with a view that keeps the
 * dialogue's callbacks, so a block stands still until the test reads a line or picks an option.
 * Tests start a block, let frames pass, then look at the player, the stage's state and the event
 * manager. The frames matter: the end of a block and the entering of a spot take effect in later
 * steps, not within the call.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/characters/Player.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/dialogue/DialogueView.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/TestMap.hpp"
#include "engine/physics/Collider2D.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/stage/InTestMap.hpp"

namespace fs = std::filesystem;

namespace {
// Dialogs the test reads and answers itself.
struct ScriptedView : DialogueView {
    std::function<void()> pendingRead;
    std::function<void(size_t)> pendingChoice;
    bool menu = false;
    // The line itself is of no interest here; the stored callback is what lets the dialogue go on.
    void ShowLine(const ke::dialogue::Line&, std::function<void()> onRead) override { pendingRead = std::move(onRead); }
    void ShowOptions(const std::vector<ke::dialogue::Option>&, std::function<void(size_t)> onChosen) override {
        pendingChoice = std::move(onChosen);
        menu = true;
    }
    void HideDialogs() override {}
    bool IsShowingMenu() const override { return menu; }
    // Stops by itself when nothing waits to be read, which is the case at an open choice as well
    // as at the end of a block. The frame after each line lets the next one arrive, and the limit
    // of 20 ends a dialogue that loops.
    void readAll() {
        for (int i = 0; i < 20 && pendingRead; ++i) {
            auto f = std::move(pendingRead);
            pendingRead = nullptr;
            f();
            harness::Frames(1);
        }
    }
    // Needs an open choice: calling an empty function would throw. The menu flag and the callback
    // are cleared before the call, because the dialogue may open another choice from within it.
    void choose(size_t i) {
        menu = false;
        auto f = std::move(pendingChoice);
        pendingChoice = nullptr;
        f(i);
        harness::Frames(1);
    }
};

struct StageContract : InTestMap<ScriptedView> {
    // The cast holds because this fixture runs in the development room, whose stage is a TestMap.
    TestMap& room() { return static_cast<TestMap&>(stage()); }
};
}  // namespace

TEST_F(StageContract, ControlReturnsOnlyWhenNoBlockRunsAndNoChoiceIsOpen) {
    stage().FlowchartStart(room().会話_兵士A);
    EXPECT_FALSE(player().IsActive());
    EXPECT_TRUE(EventManager::Instance()->IsDuringEvent());
    view.readAll();  // both lines; the choice opens
    harness::Frames(5);
    ASSERT_TRUE(view.menu);
    EXPECT_FALSE(player().IsActive());  // a choice left open keeps control away
    // Counted from 0, so this takes the second option.
    view.choose(1);
    view.readAll();
    harness::Frames(2);
    EXPECT_TRUE(player().IsActive());
    EXPECT_FALSE(EventManager::Instance()->IsDuringEvent());
    EXPECT_EQ(stage().CurrentState(), Stage::State::IDLE);
}

TEST_F(StageContract, StartedToStayFrozenOrDeactivatedItStaysFrozenUntilForced) {
    // The block ends as usual and the stage is idle again, but the player stays frozen: being idle
    // and having control are two separate things.
    stage().FlowchartStart(room().使えない, {.activate = false});
    view.readAll();
    harness::Frames(5);
    EXPECT_EQ(stage().CurrentState(), Stage::State::IDLE);
    EXPECT_FALSE(player().IsActive());
    stage().ForcefullyFlowchartFinishedAction();
    EXPECT_TRUE(player().IsActive());

    stage().FlowchartStart(room().使えない, {.activate = true});
    // Comes after the start, so it overrides the `activate = true` given there.
    stage().DeactivateAfterEvent();  // as a block would call it while running
    view.readAll();
    harness::Frames(5);
    EXPECT_FALSE(player().IsActive());
    stage().GameStart();
    EXPECT_TRUE(player().IsActive());
}

TEST_F(StageContract, AnUnknownBlockStartsNothingAndGivesControlBack) {
    // A block named by a script but absent from the room's dialogue. This stage merely supplies
    // the Block; the running room is asked to start it.
    struct Undeclared : Stage {
        const Block missing = UsesBlock("無い会話");
    } other;
    stage().FlowchartStart(other.missing);
    harness::Frames(3);
    EXPECT_EQ(stage().CurrentState(), Stage::State::IDLE);
    EXPECT_TRUE(player().IsActive());
}

TEST_F(StageContract, OverlappingSpotsRegisterTheLastEnteredAndADisabledSpotNever) {
    auto& events = *stage().gameObject().scene()->findDeep("Events");
    // Two spots on the player's own hit box, entered one step apart.
    auto spot = [&](const char* name, const char* handler) -> SearchEvent& {
        auto& o = events.addChild(name);
        o.setPosition(player().Position() + ke::Vec2{0, -0.4f});
        auto& c = o.addComponent<ke::BoxCollider2D>(ke::Vec2{1.5f, 1.5f});
        c.isTrigger = true;
        auto& s = o.addComponent<SearchEvent>();
        s._event.names = {handler};
        return s;
    };
    auto& em = *EventManager::Instance();
    SearchEvent& first = spot("一つ目", "兵士_Aと話す");
    // Entering is noticed in a physics step, so the registration is not there right after the spot
    // is made.
    harness::Frames(2);
    ASSERT_EQ(em.NearSearchEvent(), &first);
    SearchEvent& second = spot("二つ目", "宝箱を調べる");
    harness::Frames(2);
    EXPECT_EQ(em.NearSearchEvent(), &second);
    // Leaving one clears the registration; the other registers itself again on the next step.
    second.gameObject().setActive(false);
    harness::Frames(3);
    EXPECT_EQ(em.NearSearchEvent(), &first);
    first.Inactive();
    // Clearing alone would not last: the player still stands in the first spot, and an armed one
    // registers itself again, as seen above. It stays empty because the spot was disarmed first.
    em.ClearSearchEvent();
    harness::Frames(3);
    EXPECT_EQ(em.NearSearchEvent(), nullptr);  // a disarmed spot neither registers nor shows a balloon
    EXPECT_FALSE(player().IsShowingEmotion());
    first.Active();
    harness::Frames(3);
    EXPECT_EQ(em.NearSearchEvent(), &first);
}

TEST_F(StageContract, GettingAnItemSilentlyStillClearsTheSpotAndSaves) {
    // Counted from the present value, since the game may have been saved before; the item must add
    // exactly one.
    int saves = SaveDataManager::Instance()->GameData().SaveCount();
    // The second argument turns the announcement off. The rest of the work, from the bag to the
    // save, must not depend on it.
    stage().GetItem(ItemName::聖水, false);
    EXPECT_TRUE(SaveDataManager::Instance()->GameData().HasItem("聖水"));
    EXPECT_EQ(SaveDataManager::Instance()->GameData().SaveCount(), saves + 1);
    EXPECT_EQ(EventManager::Instance()->NearSearchEvent(), nullptr);
    // Owning the item is not enough: the question is whether it was picked in a selection.
    EXPECT_FALSE(stage().CheckSelectItem(ItemName::聖水));  // nothing was chosen in a selection
}
