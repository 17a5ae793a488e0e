// Bodies against walls and each other: blocking, sliding, pass-through with colliders off,
// sleep, and repeatable runs.
#include <cmath>
#include <functional>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

namespace ke::test {
namespace {

class Bodies : public PhysicsFixture {
protected:
    // A wall whose left face is at x = 3, from y = -5 to 5.
    void addWall() {
        auto& map = scene->createObject("Walls");
        addStaticColliders(map, {Rect{3, -5, 1, 10}}, {});
    }
};

struct ShapeCase {
    const char* name;
    std::function<void(GameObject&)> add;
    float halfWidth;  // from the centre to the right edge
};

TEST_F(Bodies, DynamicBodyPushedIntoAWallStopsAtItsFaceAndSlidesAlongIt) {
    const std::vector<ShapeCase> cases = {
        {"box", [](GameObject& o) { o.addComponent<BoxCollider2D>(Vec2{0.8f, 0.6f}); }, 0.4f},
        {"circle", [](GameObject& o) { o.addComponent<CircleCollider2D>(0.35f); }, 0.35f},
        {"capsule vertical", [](GameObject& o) { o.addComponent<CapsuleCollider2D>(Vec2{0.5f, 1.0f}, CapsuleDirection::Vertical); }, 0.25f},
        {"capsule horizontal", [](GameObject& o) { o.addComponent<CapsuleCollider2D>(Vec2{1.2f, 0.4f}, CapsuleDirection::Horizontal); }, 0.6f},
        {"box with offset", [](GameObject& o) { o.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f}, Vec2{0.3f, 0}); }, 0.55f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        addWall();
        auto& player = scene->createObject("Player");
        auto& rb = player.addComponent<Rigidbody2D>();
        c.add(player);
        for (int i = 0; i < 90; ++i) {
            rb.setVelocity({4, 0});  // a character steering into the wall every step
            step();
        }
        float x = player.position().x;
        EXPECT_NEAR(x + c.halfWidth, 3.0f, 0.02f);
        EXPECT_LT(x + c.halfWidth, 3.0f + 0.011f) << "went into the wall";
        EXPECT_NEAR(player.position().y, 0, 1e-4f);

        // Pushing diagonally keeps it at the wall and slides it up (no friction).
        for (int i = 0; i < 30; ++i) {
            rb.setVelocity({3, 3});
            step();
        }
        EXPECT_NEAR(player.position().x + c.halfWidth, 3.0f, 0.02f);
        EXPECT_NEAR(player.position().y, 30 * 3 / 60.0f, 0.05f);
        TearDown();
    }
}

TEST_F(Bodies, MovingTheObjectTeleportsTheBodyAndFreeBodiesKeepTheirVelocity) {
    auto& o = scene->createObject("Ball");
    auto& rb = o.addComponent<Rigidbody2D>();
    o.addComponent<CircleCollider2D>(0.25f);
    rb.setVelocity({0, 2});
    step(30);
    EXPECT_NEAR(o.position().y, 1.0f, 1e-4f);
    o.setPosition({10, -4});  // a script places it
    step();
    EXPECT_NEAR(o.position().x, 10, 1e-5f);
    EXPECT_NEAR(o.position().y, -4 + 2 / 60.0f, 1e-4f);
    EXPECT_NEAR(rb.velocity().y, 2, 1e-5f);
}

struct PassCase {
    const char* name;
    bool collidersOn;
    bool withBody;  // a kinematic body moved by velocity, or collider-only figure moved by its object
};

// A figure walks right through where the player stands; the player should be shoved aside only when
// the figure's colliders are on.
TEST_F(Bodies, WalkingFigurePassesThroughThePlayerOnlyWithItsCollidersOff) {
    const std::vector<PassCase> cases = {
        {"kinematic, colliders on", true, true},
        {"kinematic, colliders off", false, true},
        {"collider only, colliders on", true, false},
        {"collider only, colliders off", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& player = scene->createObject("Player");
        player.setPosition({0, 0.1f});
        auto& prb = player.addComponent<Rigidbody2D>();
        player.addComponent<CircleCollider2D>(0.4f);
        auto& npc = scene->createObject("Npc");
        npc.setPosition({-3, 0});
        Rigidbody2D* nrb = c.withBody ? &npc.addComponent<Rigidbody2D>(BodyType::Kinematic) : nullptr;
        auto& capsule = npc.addComponent<CapsuleCollider2D>(Vec2{0.6f, 0.9f}, CapsuleDirection::Vertical);
        auto& box = npc.addComponent<BoxCollider2D>(Vec2{0.6f, 0.3f}, Vec2{0, -0.3f});
        capsule.setEnabled(c.collidersOn);
        box.setEnabled(c.collidersOn);
        for (int i = 0; i < 120; ++i) {  // 6 units at 3 units/s
            if (nrb) nrb->setVelocity({3, 0});
            else npc.setPosition(npc.position() + Vec2{3 / 60.0f, 0});
            prb.setVelocity({0, 0});  // an idle player keeps its velocity at zero
            step();
        }
        EXPECT_NEAR(npc.position().x, 3, 1e-3f);
        float moved = (player.position() - Vec2{0, 0.1f}).length();
        if (c.collidersOn) EXPECT_GT(moved, 0.3f);
        else EXPECT_LT(moved, 1e-5f);
        if (c.collidersOn) {
            TearDown();
            continue;
        }
        // Colliders back on once it has passed: now it blocks the player walking into it.
        capsule.setEnabled(true);
        box.setEnabled(true);
        if (nrb) nrb->setVelocity({0, 0});
        for (int i = 0; i < 90; ++i) {
            prb.setVelocity({3, 0});
            step();
        }
        EXPECT_NEAR(player.position().x, 3 - 0.3f - 0.4f, 0.02f);
        TearDown();
    }
}

TEST_F(Bodies, SleepingBodyHoldsStillUntilWokenAndSettingVelocityWakesIt) {
    auto& o = scene->createObject("Player");
    auto& rb = o.addComponent<Rigidbody2D>();
    o.addComponent<CircleCollider2D>(0.3f);
    rb.setVelocity({1, 0});
    step(6);
    rb.sleep();
    EXPECT_FALSE(rb.isAwake());
    float x = o.position().x;
    step(10);
    EXPECT_EQ(o.position().x, x);
    EXPECT_FALSE(rb.isAwake());
    rb.wakeUp();
    EXPECT_TRUE(rb.isAwake());
    EXPECT_EQ(rb.velocity().x, 0);  // sleep stopped it
    rb.sleep();
    rb.setVelocity({0, 0});
    EXPECT_TRUE(rb.isAwake());
    // Sleep asked for before the first step holds too.
    auto& late = scene->createObject("Late");
    late.setPosition({5, 5});
    auto& lrb = late.addComponent<Rigidbody2D>();
    late.addComponent<CircleCollider2D>(0.3f);
    lrb.sleep();
    step();
    EXPECT_FALSE(lrb.isAwake());
}

TEST_F(Bodies, NotSimulatedOrInactiveBodiesTakeNoPart) {
    addWall();
    auto& o = scene->createObject("Ghost");
    auto& rb = o.addComponent<Rigidbody2D>();
    o.addComponent<BoxCollider2D>(Vec2{0.5f, 0.5f});
    rb.setSimulated(false);
    step();
    o.setPosition({3.5f, 0});  // inside the wall while not simulated
    step(5);
    EXPECT_EQ(o.position().x, 3.5f);
    EXPECT_EQ(PhysicsWorld::instance().overlapPointAll({3.5f, 0}).size(), 1u) << "only the wall";
    rb.setSimulated(true);
    step(30);
    EXPECT_TRUE(o.position().x < 2.76f || o.position().x > 4.24f) << "pushed out once simulated, x = " << o.position().x;
}

// Ten bodies jostling in a walled pen, steered by a fixed pattern.
std::vector<Vec2> runPen(Scene& scene) {
    auto& walls = scene.createObject("Pen");
    addStaticColliders(walls, {Rect{-5, -5, 10, 0.5f}, Rect{-5, 4.5f, 10, 0.5f}, Rect{-5, -5, 0.5f, 10}, Rect{4.5f, -5, 0.5f, 10}},
                       {{{0, 0}, {1, 0}, {0.5f, 1.2f}}});
    std::vector<Rigidbody2D*> rbs;
    std::vector<GameObject*> objs;
    for (int i = 0; i < 10; ++i) {
        auto& o = scene.createObject("B" + std::to_string(i));
        o.setPosition({-3.0f + (i % 5) * 1.4f, -2.0f + (i / 5) * 3.0f});
        rbs.push_back(&o.addComponent<Rigidbody2D>());
        if (i % 2) o.addComponent<CircleCollider2D>(0.3f);
        else o.addComponent<CapsuleCollider2D>(Vec2{0.5f, 0.8f}, CapsuleDirection::Vertical);
        objs.push_back(&o);
    }
    for (int s = 0; s < 300; ++s) {
        for (int i = 0; i < 10; ++i) {
            float a = static_cast<float>(s * (i + 1)) * 0.05f;
            rbs[static_cast<size_t>(i)]->setVelocity({3 * std::cos(a), 3 * std::sin(a * 0.7f)});
        }
        PhysicsWorld::instance().step(static_cast<float>(Time::FIXED_STEP));
    }
    std::vector<Vec2> out;
    for (auto* o : objs) out.push_back(o->position());
    return out;
}

TEST_F(Bodies, SameInputsGiveTheSamePositions) {
    auto first = runPen(*scene);
    TearDown();
    SetUp();
    auto second = runPen(*scene);
    ASSERT_EQ(first.size(), second.size());
    bool anyMoved = false;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        anyMoved |= std::fabs(first[i].x) > 0.01f;
    }
    EXPECT_TRUE(anyMoved);
    for (auto p : first) EXPECT_TRUE(std::fabs(p.x) < 4.5f && std::fabs(p.y) < 4.5f) << "escaped the pen";
}

}  // namespace
}  // namespace ke::test
