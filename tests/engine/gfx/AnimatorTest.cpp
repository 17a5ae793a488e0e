#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"

using namespace ke;

namespace {

struct AnimatorFixture : ::testing::Test {
    GameObject obj{"Body", nullptr};
    SpriteFrame f[4];
    SpriteRenderer* sprite = nullptr;
    Animator* anim = nullptr;

    void SetUp() override {
        Log::setQuiet(true);
        for (int i = 0; i < 4; ++i) f[i].name = "f" + std::to_string(i);
        sprite = &obj.addComponent<SpriteRenderer>();
        anim = &obj.addComponent<Animator>();
        // Walk: 4 frames of 0.1 s, looping. Open: 3 frames of 0.2 s, once.
        anim->addState("Walk", {&f[0], &f[1], &f[2], &f[3]}, 0.1f, true);
        anim->addState("Open", {&f[0], &f[1], &f[2]}, 0.2f, false);
        anim->start();
    }
};

TEST_F(AnimatorFixture, StartsInTheFirstStateAndShowsFramesOverTime) {
    EXPECT_EQ(anim->currentStateName(), "Walk");
    EXPECT_EQ(sprite->frame, &f[0]);
    const std::vector<std::pair<float, const SpriteFrame*>> steps = {
        {0.05f, &f[0]}, {0.06f, &f[1]}, {0.1f, &f[2]}, {0.1f, &f[3]}, {0.1f, &f[0]}, {0.25f, &f[2]}};
    for (auto [dt, want] : steps) {
        anim->advance(dt);
        EXPECT_EQ(sprite->frame, want) << "after +" << dt;
    }
}

TEST_F(AnimatorFixture, NormalisedTimeCountsPassesAndStopsAtOneForOnce) {
    anim->advance(0.2f);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-5);
    anim->advance(0.3f);
    EXPECT_NEAR(anim->normalizedTime(), 1.25f, 1e-5);  // a loop goes on past one pass

    anim->play("Open");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_FALSE(anim->finished());
    anim->advance(0.5f);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f / 0.6f, 1e-5);
    anim->advance(1.0f);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
    EXPECT_TRUE(anim->finished());
    EXPECT_EQ(sprite->frame, &f[2]);  // holds the last frame
}

TEST_F(AnimatorFixture, PlayingTheCurrentStateKeepsItRunningAndSwitchingRestarts) {
    anim->advance(0.25f);
    const auto id = anim->currentStateId();
    anim->play("Walk");
    EXPECT_EQ(anim->currentStateId(), id);
    EXPECT_NEAR(anim->normalizedTime(), 0.625f, 1e-5);
    EXPECT_EQ(anim->frameIndex(), 2);

    anim->play("Open");
    EXPECT_NE(anim->currentStateId(), id);
    EXPECT_EQ(anim->currentStateId(), Animator::idOf("Open"));
    EXPECT_EQ(anim->frameIndex(), 0);
    anim->play("Walk");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);

    anim->replay("Walk");  // an explicit restart
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);

    const int errors = Log::errorCount();
    anim->play("Nope");
    EXPECT_EQ(anim->currentStateName(), "Walk");
    EXPECT_EQ(Log::errorCount(), errors + 1);
}

TEST_F(AnimatorFixture, SpeedsMultiplyStateSpeedAndFactor) {
    anim->setStateSpeed("Walk", 2.0f);
    anim->speed = 1.5f;
    anim->advance(0.1f);  // 0.3 s of animation
    EXPECT_NEAR(anim->normalizedTime(), 0.75f, 1e-5);
    anim->setAllStateSpeeds(0.0f);
    anim->advance(1.0f);
    EXPECT_NEAR(anim->normalizedTime(), 0.75f, 1e-5);
    anim->play("Open");  // the state speed belongs to each state, set to 0 for all
    anim->advance(1.0f);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    anim->setStateSpeed("Open", 1.0f);
    anim->paused = true;
    anim->advance(1.0f);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
}

TEST_F(AnimatorFixture, FrameEventsFireOnEntryEveryLoopAndOnceForOnceStates) {
    std::vector<std::string> log;
    anim->addEvent("Walk", 0, [&] { log.push_back("w0"); });
    anim->addEvent("Walk", 2, [&] { log.push_back("w2"); });
    anim->addEvent("Open", 2, [&] { log.push_back("o2"); });
    anim->replay("Walk");
    EXPECT_EQ(log, (std::vector<std::string>{"w0"}));
    anim->advance(0.35f);  // a long frame skips frames 1 and 3 but still fires frame 2
    EXPECT_EQ(log, (std::vector<std::string>{"w0", "w2"}));
    anim->advance(0.1f);  // enters frame 0 of the second pass
    EXPECT_EQ(log, (std::vector<std::string>{"w0", "w2", "w0"}));

    log.clear();
    anim->play("Open");
    anim->advance(5.0f);
    anim->advance(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"o2"}));
}

TEST_F(AnimatorFixture, AnEventMaySwitchState) {
    anim->addEvent("Open", 2, [&] { anim->play("Walk"); });
    anim->play("Open");
    anim->advance(0.45f);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_EQ(sprite->frame, &f[0]);
}

// A balloon is hidden when its animation ends and shown again later: it plays from the start.
TEST_F(AnimatorFixture, ComingBackAfterHiddenFramesRestartsTheDefaultState) {
    Time::reset();
    anim->setDefaultState("Open");
    anim->replay("Open");
    for (int i = 0; i < 40; ++i) {  // every frame updated: plays through and holds
        Time::advanceFrame(1.0 / 60);
        anim->update();
    }
    EXPECT_TRUE(anim->finished());
    Time::advanceFrame(1.0 / 60);  // two frames hidden (no updates)
    Time::advanceFrame(1.0 / 60);
    Time::advanceFrame(1.0 / 60);
    anim->update();
    EXPECT_EQ(anim->currentStateName(), "Open");
    EXPECT_FALSE(anim->finished());
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    Time::advanceFrame(1.0 / 60);
    anim->update();
    EXPECT_GT(anim->normalizedTime(), 0.0f);  // and then runs on normally
    Time::reset();
}

}  // namespace
