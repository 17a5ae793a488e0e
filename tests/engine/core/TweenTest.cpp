#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/Tween.hpp"

using namespace ke;

namespace {
void run(float seconds, float step = 1.0f / 60) {
    int n = static_cast<int>(std::lround(seconds / step));
    for (int i = 0; i < n; ++i) Tweens::update(step, step);
}
struct TweenTest : ::testing::Test {
    void SetUp() override { Tweens::killAll(); Tweens::setDefaultEase(Ease::Linear); }
};
}  // namespace

TEST(Ease, EndsAndKnownMidpoints) {
    struct Case { Ease e; float t; float v; };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::InQuad, 0.5f, 0.25f}, {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InCubic, 0.5f, 0.125f}, {Ease::OutSine, 0.5f, 0.7071f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f}, {Ease::InOutSine, 0.5f, 0.5f},
    };
    for (auto& c : cases) EXPECT_NEAR(evaluateEase(c.e, c.t), c.v, 1e-3) << static_cast<int>(c.e);
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 0), 0, 1e-5) << e;
        EXPECT_NEAR(evaluateEase(static_cast<Ease>(e), 1), 1, 1e-5) << e;
    }
    EXPECT_LT(evaluateEase(Ease::InBack, 0.3f), 0.0f);  // overshoots backwards
}

TEST_F(TweenTest, DefaultIsLinearAndCompletesOnce) {
    float v = 0;
    int completed = 0;
    Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0f).onComplete([&] { ++completed; });
    run(0.5f);
    EXPECT_NEAR(v, 5.0f, 0.2f);
    run(0.6f);
    EXPECT_FLOAT_EQ(v, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, LoopsCallBackPerLoopAndYoyoReturns) {
    float v = 0;
    int steps = 0, done = 0;
    Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f)
        .setLoops(4, LoopType::Yoyo)
        .onStepComplete([&] { ++steps; })
        .onComplete([&] { ++done; });
    run(0.75f);
    EXPECT_NEAR(v, 0.5f, 0.05f);  // on the way back
    run(1.5f);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(v, 0.0f);  // an even number of yoyo loops ends where it began
}

TEST_F(TweenTest, JumpLandsAtTheOffsetAfterEachHop) {
    Vec2 p{1, 1};
    float highest = 0;
    Tweens::jump([&] { return p; }, [&](Vec2 v) { p = v; highest = std::max(highest, v.y); }, {2, 0}, 0.5f, 2, 1.0f);
    run(0.25f);
    EXPECT_NEAR(p.y, 1.5f, 0.02f);  // top of the first hop
    run(0.25f);
    EXPECT_NEAR(p.y, 1.0f, 0.02f);  // down between hops
    run(0.5f);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_NEAR(highest, 1.5f, 0.02f);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthFadesAndEndsWhereItBegan) {
    Tweens::seedRandom(7);
    Vec2 p{3, 4};
    float maxEarly = 0, maxLate = 0;
    int frame = 0;
    Tweens::shake([&] { return p; }, [&](Vec2 v) {
        p = v;
        float d = (v - Vec2{3, 4}).length();
        (frame < 30 ? maxEarly : maxLate) = std::max(frame < 30 ? maxEarly : maxLate, d);
    }, 1.0f, {0.5f, 0.5f}, 10, 90, false, true);
    for (int i = 0; i < 61; ++i, ++frame) Tweens::update(1.0f / 60, 1.0f / 60);
    EXPECT_LE(maxEarly, 0.5f + 1e-4f);
    EXPECT_GT(maxEarly, 0.2f);
    EXPECT_LT(maxLate, maxEarly);  // fades out
    EXPECT_EQ(p, (Vec2{3, 4}));
}

TEST_F(TweenTest, SequenceRunsInOrderAndJoinRunsTogether) {
    float a = 0, b = 0, c = 0;
    std::vector<std::string> order;
    auto& seq = Tweens::sequence();
    seq.append(Tweens::to<float>([&] { return a; }, [&](float v) { a = v; }, 1.0f, 0.5f));
    seq.join(Tweens::to<float>([&] { return b; }, [&](float v) { b = v; }, 1.0f, 0.5f));
    seq.appendInterval(0.25f);
    seq.appendCallback([&] { order.push_back("callback"); });
    seq.append(Tweens::to<float>([&] { return c; }, [&](float v) { c = v; }, 1.0f, 0.5f));
    EXPECT_FLOAT_EQ(seq.duration(), 1.25f);
    run(0.5f);
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 0.0f);
    EXPECT_TRUE(order.empty());
    run(0.5f);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_GT(c, 0.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(c, 1.0f);
}

TEST_F(TweenTest, KilledWithItsTargetAndHandlesGoStaleWhenRecycled) {
    float v = 0;
    auto token = std::make_shared<int>(0);
    auto& t = Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    t.setLink(token);
    TweenHandle h = t.handle();
    run(0.25f);
    float reached = v;
    token.reset();  // the target goes
    run(0.5f);
    EXPECT_FLOAT_EQ(v, reached);
    EXPECT_FALSE(h.isActive());
    size_t pooled = Tweens::pooledCount();
    // The next tween reuses the pooled object; the stale handle must not reach it.
    auto& again = Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 5.0f, 1.0f);
    EXPECT_EQ(Tweens::pooledCount(), pooled - 1);
    h.kill();
    EXPECT_TRUE(again.handle().isActive());
}

TEST_F(TweenTest, DelayAndRelative) {
    float v = 2;
    Tweens::to<float>([&] { return v; }, [&](float x) { v = x; }, 3.0f, 0.5f).setRelative().setDelay(0.5f);
    run(0.5f);
    EXPECT_FLOAT_EQ(v, 2.0f);
    run(0.5f);
    EXPECT_FLOAT_EQ(v, 5.0f);
}
