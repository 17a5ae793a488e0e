// Trigger areas: enter once, stay once per step, exit once; the ways a collider can leave;
// hit boxes on children; kinematic figures in areas; solid touches.
#include <algorithm>
#include <functional>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

namespace ke::test {
namespace {

class Triggers : public PhysicsFixture {
protected:
    // A search-spot-like area: a 1 x 1 trigger centred at (2, 0).
    GameObject& addSpot(const char* name = "Spot", Vec2 at = {2, 0}) {
        auto& o = scene->createObject(name);
        o.setPosition(at);
        auto& c = o.addComponent<BoxCollider2D>(Vec2{1, 1});
        c.isTrigger = true;
        o.addComponent<Recorder>();
        return o;
    }
    GameObject& addPlayer(Vec2 at = {0, 0}) {
        auto& o = scene->createObject("Player");
        o.setPosition(at);
        o.addComponent<Rigidbody2D>();
        o.addComponent<CircleCollider2D>(0.25f).tag = "Player";
        o.addComponent<Recorder>();
        return o;
    }
    static Recorder& rec(GameObject& o) { return *o.getComponent<Recorder>(); }
};

TEST_F(Triggers, WalkingThroughAnAreaGivesOneEnterAStayPerStepAndOneExit) {
    auto& spot = addSpot();
    auto& player = addPlayer({0.02f, 0});
    auto& rb = *player.getComponent<Rigidbody2D>();
    // Overlap while |x - 2| < 0.5 + 0.25 (+ Box2D's thin skin round polygons). Walk at 3 units/s.
    std::vector<bool> overlapping;
    for (int i = 0; i < 80; ++i) {
        rb.setVelocity({3, 0});
        step();
        overlapping.push_back(std::abs(player.position().x - 2) < 0.755f);
    }
    size_t first = static_cast<size_t>(std::find(overlapping.begin(), overlapping.end(), true) - overlapping.begin());
    size_t last = static_cast<size_t>(std::find(overlapping.begin() + static_cast<long>(first), overlapping.end(), false) -
                                      overlapping.begin());
    ASSERT_LT(last, overlapping.size());
    std::vector<Heard> expected{{"enter", "Player", first + 1}};
    for (size_t s = first + 1; s < last; ++s) expected.push_back({"stay", "Player", s + 1});
    expected.push_back({"exit", "Player", last + 1});
    EXPECT_EQ(rec(spot).heard, expected);
    // The player's own listener hears the same, about the spot.
    ASSERT_EQ(rec(player).heard.size(), expected.size());
    EXPECT_EQ(rec(player).heard.front(), (Heard{"enter", "Spot", first + 1}));
    EXPECT_EQ(rec(player).count("stay"), static_cast<int>(last - first - 1));
}

struct LeaveCase {
    const char* name;
    std::function<void(GameObject& player, GameObject& spot)> leave;
    bool endOfFrame;     // the way of leaving needs the end of the frame (destruction)
    bool spotHearsExit;  // the spot's listener gets the exit
    bool playerHearsExit;
};

TEST_F(Triggers, EveryWayOfLeavingEndsWithExactlyOneExit) {
    const std::vector<LeaveCase> cases = {
        {"collider disabled", [](GameObject& p, GameObject&) { p.getComponent<CircleCollider2D>()->setEnabled(false); }, false, true, true},
        {"player object inactive", [](GameObject& p, GameObject&) { p.setActive(false); }, false, true, true},
        {"body not simulated", [](GameObject& p, GameObject&) { p.getComponent<Rigidbody2D>()->setSimulated(false); }, false, true, true},
        {"area disabled", [](GameObject&, GameObject& s) { s.getComponent<BoxCollider2D>()->setEnabled(false); }, false, true, true},
        {"teleported away", [](GameObject& p, GameObject&) { p.setPosition({-10, 0}); }, false, true, true},
        {"player destroyed", [](GameObject& p, GameObject&) { p.destroy(); }, true, true, false},
        {"area destroyed", [](GameObject&, GameObject& s) { s.destroy(); }, true, false, true},
        {"room unloaded", [](GameObject&, GameObject&) { SceneManager::instance().unload("PhysicsRoom"); }, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& spot = addSpot();
        auto& player = addPlayer({2, 0});
        step(3);
        ASSERT_EQ(rec(spot).count("enter"), 1);
        ASSERT_EQ(rec(spot).count("stay"), 2);
        std::vector<Heard> spotHeard, playerHeard;  // outlive the objects
        rec(spot).sink = &spotHeard;
        rec(player).sink = &playerHeard;
        c.leave(player, spot);
        if (c.endOfFrame) SceneManager::instance().endOfFrame();
        else step();
        step(3);  // nothing more after the exit
        uint64_t at = c.endOfFrame ? 3 : 4;  // at once on destruction, else at the next step
        std::vector<Heard> none;
        std::vector<Heard> spotExit{{"exit", "Player", at}}, playerExit{{"exit", "Spot", at}};
        EXPECT_EQ(spotHeard, c.spotHearsExit ? spotExit : none);
        EXPECT_EQ(playerHeard, c.playerHearsExit ? playerExit : none);
        EXPECT_EQ(PhysicsWorld::instance().activePairCount(), 0u);
        TearDown();
    }
}

TEST_F(Triggers, ReenablingInsideTheAreaEntersAgain) {
    auto& spot = addSpot();
    auto& player = addPlayer({2, 0});
    auto& col = *player.getComponent<CircleCollider2D>();
    step(2);
    col.setEnabled(false);
    step(2);
    col.setEnabled(true);
    step(2);
    std::vector<std::string> got;
    for (auto& h : rec(spot).heard) got.push_back(h.what);
    EXPECT_EQ(got, (std::vector<std::string>{"enter", "stay", "exit", "enter", "stay"}));
}

TEST_F(Triggers, SleepingPlayerIsNotReportedAsStayingButDoesNotLeave) {
    auto& spot = addSpot();
    auto& player = addPlayer({2, 0});
    auto& rb = *player.getComponent<Rigidbody2D>();
    step(2);
    rb.sleep();
    step(5);
    rb.wakeUp();
    step(2);
    std::vector<std::string> got;
    for (auto& h : rec(spot).heard) got.push_back(h.what);
    EXPECT_EQ(got, (std::vector<std::string>{"enter", "stay", "stay", "stay"}));
}

// The player's hit boxes are trigger children on each side; only the one in front is on.
TEST_F(Triggers, HitBoxOnAChildMovesWithTheBodyAndSwitchingSidesExitsAndEnters) {
    auto& spot = addSpot("Spot", {1.3f, 0});
    auto& player = addPlayer({0, 0});
    auto& right = player.addChild("HitCollisions").addChild("Right");
    right.setLocalPosition({0.5f, 0});
    auto& rightBox = right.addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f});
    rightBox.isTrigger = true;
    rightBox.tag = "PlayerHit";
    auto& left = player.find("HitCollisions")->addChild("Left");
    left.setLocalPosition({-0.5f, 0});
    auto& leftBox = left.addComponent<BoxCollider2D>(Vec2{0.4f, 0.4f});
    leftBox.isTrigger = true;
    leftBox.tag = "PlayerHit";
    leftBox.setEnabled(false);
    step();
    EXPECT_TRUE(rec(spot).heard.empty()) << "hit box reaches x = 0.7, the spot starts at 0.8";
    EXPECT_EQ(rightBox.attachedRigidbody(), player.getComponent<Rigidbody2D>());
    auto& rb = *player.getComponent<Rigidbody2D>();
    for (int i = 0; i < 6; ++i) {
        rb.setVelocity({1.2f, 0});
        step();
    }  // x = 0.12: the hit box (to 0.82) is in, the body (to 0.37) is not
    rb.setVelocity({0, 0});
    ASSERT_FALSE(rec(spot).heard.empty());
    EXPECT_EQ(rec(spot).heard[0].what, "enter");
    EXPECT_EQ(rec(spot).count("enter"), 1);
    for (auto& h : rec(spot).heard) EXPECT_EQ(h.other, "Right") << h;
    // The character's object hears about its child's hit box too.
    EXPECT_EQ(rec(player).count("enter"), 1);
    rightBox.setEnabled(false);
    leftBox.setEnabled(true);
    step();
    EXPECT_EQ(rec(spot).heard.back().what, "exit");
    EXPECT_EQ(rec(spot).heard.back().other, "Right");
}

TEST_F(Triggers, KinematicFigureWalkingIntoAStaticAreaSetsItOff) {
    auto& area = addSpot("NpcArea", {2, 0});
    auto& npc = scene->createObject("Npc");
    auto& rb = npc.addComponent<Rigidbody2D>(BodyType::Kinematic);
    npc.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}).tag = "NPC";
    // A collider without a body (static) never sets off a static area.
    auto& post = scene->createObject("Post");
    post.setPosition({2.2f, 0});
    post.addComponent<BoxCollider2D>(Vec2{0.3f, 0.3f});
    for (int i = 0; i < 120; ++i) {
        rb.setVelocity({2, 0});
        step();
    }
    std::vector<std::string> got;
    for (auto& h : rec(area).heard)
        if (h.what != "stay") got.push_back(h.what + " " + h.other);
    EXPECT_EQ(got, (std::vector<std::string>{"enter Npc", "exit Npc"}));
    EXPECT_GT(rec(area).count("stay"), 10);
}

TEST_F(Triggers, SolidTouchesAreReportedAsCollisions) {
    auto& block = scene->createObject("Block");
    block.setPosition({2, 0});
    block.addComponent<BoxCollider2D>(Vec2{1, 1});
    auto& br = block.addComponent<Recorder>();
    auto& player = addPlayer();
    auto& rb = *player.getComponent<Rigidbody2D>();
    for (int i = 0; i < 60; ++i) {
        rb.setVelocity({3, 0});
        step();
    }
    for (int i = 0; i < 30; ++i) {
        rb.setVelocity({-3, 0});
        step();
    }
    EXPECT_EQ(br.count("hit"), 1);
    EXPECT_EQ(br.count("part"), 1);
    EXPECT_GT(br.count("touch"), 5);
    EXPECT_EQ(br.count("enter"), 0);
}

}  // namespace
}  // namespace ke::test
