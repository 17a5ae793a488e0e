// Doors without a handler of their own, and ways into rooms the game does not have yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/characters/Player.hpp"
#include "game/dialogue/DialogueView.hpp"
#include "game/stage/ClosedWay.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/stage/InTestMap.hpp"

namespace fs = std::filesystem;

namespace {
struct LineView : DialogueView {
    std::vector<std::string> lines;
    std::function<void()> pendingRead;
    void ShowLine(const ke::dialogue::Line& line, std::function<void()> onRead) override {
        lines.push_back(line.text);
        pendingRead = std::move(onRead);
    }
    void ShowOptions(const std::vector<ke::dialogue::Option>&, std::function<void(size_t)>) override {}
    void HideDialogs() override {}
    bool IsShowingMenu() const override { return false; }
    void read() {
        auto f = std::move(pendingRead);
        pendingRead = nullptr;
        if (f) f();
    }
};

struct Doors : InTestMap<LineView> {
    SearchEvent& doorSpot() {
        auto* o = stage().gameObject().scene()->findDeep("_doorSearch");
        EXPECT_NE(o, nullptr);
        return *o->getComponent<SearchEvent>();
    }
    // Searching the door's spot, as the search button does with the player in front of it.
    void searchDoor() {
        EventManager::Instance()->SetSearchEvent(&doorSpot());
        EventManager::Instance()->SearchEventBegin();
    }
};
}  // namespace

TEST_F(Doors, ADoorWhoseMapNamesNoHandlerOpensAndLeadsThroughByItself) {
    auto* spot = doorSpot().gameObject().getComponent<DoorSpot>();
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->door, nullptr);
    EXPECT_EQ(spot->door->gameObject().name(), "_door");
    EXPECT_EQ(doorSpot().Event().names, std::vector<std::string>{OPEN_DOOR_HANDLER});
    searchDoor();
    EXPECT_TRUE(spot->door->IsOpen());
    ASSERT_TRUE(harness::Until([] { return ke::SceneManager::instance().activeScene() == SceneName::TEST_MAP_1; }));
}

TEST_F(Doors, ADoorOrWayIntoARoomNotInTheGameSaysSoGivesControlBackAndLeavesNothing) {
    // The door now leads to a scene the game does not have.
    auto* spot = doorSpot().gameObject().getComponent<DoorSpot>();
    spot->door->destination.sceneOverride = "Castle_9F_Nowhere";
    spot->door->destination.closedLine = "鍵穴がない。";
    searchDoor();
    harness::Frames(2);
    EXPECT_FALSE(spot->door->IsOpen());
    EXPECT_EQ(view.lines, std::vector<std::string>{"鍵穴がない。"});
    EXPECT_FALSE(player().IsActive());  // frozen while the line is up
    view.read();
    ASSERT_TRUE(harness::Until([this] { return player().IsActive(); }, 2));
    EXPECT_FALSE(EventManager::Instance()->IsDuringEvent());
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), SceneName::TEST_MAP_0);

    // A closed way: the shared line, then one step back the way the player came.
    ke::Vec2 before = player().Position();
    stage().TurnBackFromClosedWay(CLOSED_LINE, {1, 0});
    stage().TurnBackFromClosedWay(CLOSED_LINE, {1, 0});  // walked in twice: said once
    harness::Frames(2);
    EXPECT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines.back(), CLOSED_LINE);
    view.read();
    ASSERT_TRUE(harness::Until([this] { return player().IsActive(); }, 3));
    EXPECT_NEAR(player().Position().x, before.x + 1, 0.05f);
    EXPECT_NEAR(player().Position().y, before.y, 0.05f);
    EXPECT_EQ(ke::SceneManager::instance().activeScene(), SceneName::TEST_MAP_0);
}
