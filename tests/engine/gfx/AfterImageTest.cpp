#include <gtest/gtest.h>

#include "engine/gfx/AfterImage.hpp"

using namespace ke;

namespace {

// The trail of a dash: a copy every 0.05 s, each living 0.1 s + 0.05 s of fading, never more than 2.
TEST(AfterImageTrail, LeavesAtMostCountCopiesThatAgeOut) {
    GameObject obj("Body", nullptr);
    SpriteFrame f;
    auto& sprite = obj.addComponent<SpriteRenderer>(&f);
    auto& trail = obj.addComponent<AfterImageTrail>();
    size_t most = 0;
    for (int i = 0; i < 30; ++i) {
        obj.setPosition({i * 0.1f, 0});
        trail.advance(0.01f);
        most = std::max(most, trail.ghosts().size());
        for (auto& g : trail.ghosts()) EXPECT_LT(g.age, 0.15f + 1e-4f);
    }
    EXPECT_EQ(most, 2u);
    ASSERT_FALSE(trail.ghosts().empty());
    // The newest copy stays where the body was when it was left.
    EXPECT_LT(trail.ghosts().back().position.x, obj.position().x);

    sprite.setAlpha(0);  // a hidden body leaves nothing; the old copies fade away
    for (int i = 0; i < 20; ++i) trail.advance(0.01f);
    EXPECT_TRUE(trail.ghosts().empty());
}

}  // namespace
