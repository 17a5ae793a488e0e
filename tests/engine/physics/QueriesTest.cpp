// Point, box and ray queries, and the cutting of map polygons.
#include <cmath>

#include "tests/engine/physics/PhysicsTestSupport.hpp"

namespace ke::test {
namespace {

float area(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return a / 2;
}

bool convexCcw(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0) return false;
    }
    return true;
}

TEST(ConvexPieces, CutsPolygonsIntoConvexPiecesOfAtMostEightPointsCoveringTheSameArea) {
    struct Case {
        const char* name;
        std::vector<Vec2> poly;
        float area;
        size_t minPieces;
    };
    std::vector<Vec2> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back({std::cos(i * 0.5236f) * 2, std::sin(i * 0.5236f) * 2});
    const std::vector<Case> cases = {
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 4, 1},
        {"clockwise L", {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}}, 5, 2},
        {"closed ring with a collinear point", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}}, 2, 1},
        {"twelve-sided", twelve, area(twelve), 2},
        {"U shape", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 7, 3},
        {"degenerate line", {{0, 0}, {1, 1}, {2, 2}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto pieces = convexPieces(c.poly);
        EXPECT_GE(pieces.size(), c.minPieces);
        float total = 0;
        for (auto& p : pieces) {
            EXPECT_LE(p.size(), 8u);
            EXPECT_TRUE(convexCcw(p));
            total += area(p);
        }
        EXPECT_NEAR(total, c.area, 1e-3f);
    }
}

class Queries : public PhysicsFixture {};

TEST_F(Queries, PointBoxAndRayFindWhatStandsThere) {
    auto& map = scene->createObject("Map");
    // An L-shaped wall: the notch at (2, 2) is free.
    addStaticColliders(map, {Rect{10, -1, 1, 2}}, {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}}, "Wall");
    auto& spot = scene->createObject("Spot");
    spot.setPosition({6, 0});
    auto& trig = spot.addComponent<CircleCollider2D>(0.5f);
    trig.isTrigger = true;
    auto& map2 = scene->createObject("Off");
    map2.setPosition({8, 0});
    map2.addComponent<BoxCollider2D>(Vec2{1, 1}).setEnabled(false);

    auto& w = PhysicsWorld::instance();
    ASSERT_NE(w.overlapPoint({0.5f, 2.5f}), nullptr);
    EXPECT_EQ(w.overlapPoint({0.5f, 2.5f})->tag, "Wall");
    EXPECT_EQ(w.overlapPoint({2, 2}), nullptr);
    EXPECT_EQ(w.overlapPoint({6.2f, 0.1f}), &trig);
    EXPECT_EQ(w.overlapPoint({6.2f, 0.1f}, false), nullptr);
    EXPECT_EQ(w.overlapPoint({8, 0}), nullptr) << "disabled collider";
    EXPECT_EQ(w.overlapBox({2, 2}, {0.5f, 0.5f}).size(), 0u);
    EXPECT_EQ(w.overlapBox({2, 2}, {2.2f, 0.5f}).size(), 1u);
    EXPECT_EQ(w.overlapBox({6, 0}, {9, 1}).size(), 2u);  // the L's foot and the spot

    // Along y = 0.5 from the notch side: the L's foot ends at x = 3; the spot is skipped.
    auto hit = w.raycast({4, 0.5f}, {1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit.collider->gameObject(), &map);
    EXPECT_NEAR(hit.point.x, 10, 0.02f);
    EXPECT_NEAR(hit.distance, 6, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1, 1e-4f);
    auto back = w.raycast({4, 0.5f}, {-1, 0}, 20);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back.point.x, 3, 0.02f);
    EXPECT_FALSE(w.raycast({4, 0.5f}, {-1, 0}, 0.9f)) << "too short";
    auto trigHit = w.raycast({4, 0.2f}, {1, 0}, 20, true);
    ASSERT_TRUE(trigHit);
    EXPECT_EQ(trigHit.collider, &trig);
    // Open lines and round obstacles from the map.
    auto& more = scene->createObject("More");
    auto& shapes = addStaticColliders(more, {}, {}, "Fence", {{{-5, -3}, {-5, 3}, {-5, 3}, {-7, 5}}});
    shapes.addCircle({-10, 0}, 1);
    auto fence = w.raycast({-3, 0}, {-1, 0}, 10);
    ASSERT_TRUE(fence);
    EXPECT_NEAR(fence.point.x, -5, 1e-4f);
    EXPECT_EQ(fence.collider->tag, "Fence");
    EXPECT_EQ(w.overlapPoint({-10.5f, 0.5f}), &shapes);
    EXPECT_NEAR(shapes.bounds().x, -11, 1e-5f);
    EXPECT_NEAR(shapes.bounds().h, 8, 1e-5f);

    // Moving an object moves its collider for the next query.
    spot.setPosition({2, 2});
    EXPECT_EQ(w.overlapPoint({2, 2}), &trig);
    EXPECT_NEAR(trig.bounds().x, 1.5f, 1e-5f);
}

}  // namespace
}  // namespace ke::test
