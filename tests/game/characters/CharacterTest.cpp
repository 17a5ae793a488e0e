// Characters: the speed tables, scripted moves and their timing, hops, blinking, turning, fading
// and the balloons, on real character objects in the development room.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/AfterImage.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Emotions.hpp"
#include "tests/game/characters/LabHarness.hpp"

namespace {
using S = Character::Speed;

int FramesUntilDone(ke::Component& c, int limit = 2000) {
    int frames = 0;
    while (!c.tasks().empty() && frames < limit) {
        harness::Frames(1);
        ++frames;
    }
    return frames;
}

class CharacterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lab::StartInLab("characters"); }
    void SetUp() override {
        ASSERT_NE(lab::Room(), nullptr);
        static int n = 0;
        hero = &CreateHero(*lab::Room()->characters, "TestHero" + std::to_string(n++), "Hero", {-5, -8});
        harness::Frames(1);
    }
    void TearDown() override {
        hero->gameObject().destroy();
        harness::Frames(1);
    }
    Hero* hero = nullptr;
};

TEST(CharacterSpeeds, TablesAndOutOfRange) {
    const float speeds[] = {0.25f, 0.5f, 0.75f, 1.0f, 2.0f, 3.0f, 5.0f, 20.0f};
    const float factors[] = {0.7f, 0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.5f, 2.0f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(Character::MoveSpeedOf(static_cast<S>(i)), speeds[i]) << i;
        EXPECT_FLOAT_EQ(Character::AnimationFactorOf(static_cast<S>(i)), factors[i]) << i;
    }
    for (int bad : {-1, 8, 100}) {
        EXPECT_FLOAT_EQ(Character::MoveSpeedOf(static_cast<S>(bad)), 1.0f);
        EXPECT_FLOAT_EQ(Character::AnimationFactorOf(static_cast<S>(bad)), 1.0f);
    }
}

TEST(PlayerFacing, SectorsAndFloor) {
    struct Case {
        float x, y;
        CharacterDirection want;
        const char* what;
    };
    auto at = [](double deg) { return std::pair{static_cast<float>(std::cos(deg * M_PI / 180)), static_cast<float>(std::sin(deg * M_PI / 180))}; };
    auto [x449, y449] = at(44.9);
    auto [xm05, ym05] = at(-0.5);
    auto [x3149, y3149] = at(314.9);
    const Case cases[] = {
        {1, 0, CharacterDirection::RIGHT, "0"},
        {1, 1, CharacterDirection::UP, "exactly 45 faces up"},
        {x449, y449, CharacterDirection::RIGHT, "44.9 floors to 44"},
        {xm05, ym05, CharacterDirection::RIGHT, "-0.5 floors to -1, then 359"},
        {0, 1, CharacterDirection::UP, "90"},
        {-1, 1, CharacterDirection::LEFT, "135"},
        {-1, 0, CharacterDirection::LEFT, "180"},
        {-1, -1, CharacterDirection::DOWN, "225"},
        {0, -1, CharacterDirection::DOWN, "270"},
        {x3149, y3149, CharacterDirection::DOWN, "314.9"},
        {1, -1, CharacterDirection::RIGHT, "315"},
        {0.01f, 0, CharacterDirection::RIGHT, "a tiny push"},
    };
    for (const Case& c : cases) EXPECT_EQ(Player::DirectionFromAngle(std::atan2(c.y, c.x)), c.want) << c.what;
    EXPECT_STREQ(Player::GetAnimationName(static_cast<CharacterDirection>(7)), "IdleDown");
}

TEST_F(CharacterTest, AxisMovesTakeDistanceOverSpeedLinearly) {
    struct Case {
        bool x;
        float by;
        S speed;
        int frames;
        const char* state;
        float factor;
    };
    const Case cases[] = {
        {true, -2.5f, S::NORMAL, 150, "WalkLeft", 1.0f},
        {true, -2.5f, S::LIMITED_EXPRESS, 8, "WalkLeft", 2.0f},  // 0.125 s
        {true, 3.0f, S::VERY_FAST, 60, "WalkRight", 1.2f},
        {false, 1.5f, S::SLOW, 180, "WalkUp", 0.8f},
        {false, -1.0f, static_cast<S>(42), 60, "WalkDown", 1.0f},
        {true, 0.0f, S::NORMAL, 1, "WalkLeft", 1.0f},  // no distance: ends on the next frame
        {false, 0.0f, S::NORMAL, 1, "WalkDown", 1.0f},
    };
    for (const Case& c : cases) {
        ke::Vec2 start = hero->Position();
        float target = (c.x ? start.x : start.y) + c.by;
        hero->startTask(c.x ? hero->MoveX(target, c.speed) : hero->MoveY(target, c.speed));
        EXPECT_EQ(hero->Animator()->currentStateName(), c.state) << c.by;
        EXPECT_FLOAT_EQ(hero->Animator()->current()->speed, c.factor) << c.by;
        if (c.frames > 4) {
            harness::Frames(c.frames / 2);
            ke::Vec2 mid = hero->Position();
            EXPECT_NEAR(c.x ? mid.x : mid.y, (c.x ? start.x : start.y) + c.by / 2, Character::MoveSpeedOf(c.speed) / 60 + 1e-3f)
                << "linear " << c.by;
        }
        int frames = FramesUntilDone(*hero) + (c.frames > 4 ? c.frames / 2 : 0);
        EXPECT_NEAR(frames, c.frames, 1) << c.by << " " << c.state;
        ke::Vec2 end = hero->Position();
        EXPECT_NEAR(c.x ? end.x : end.y, target, 1e-4f);
        EXPECT_NEAR(c.x ? end.y : end.x, c.x ? start.y : start.x, 1e-4f) << "the other axis stays";
        EXPECT_EQ(hero->Animator()->currentStateName(), c.state) << "the walking state keeps playing";
        EXPECT_FLOAT_EQ(hero->Animator()->current()->speed, 1.0f);
    }
}

TEST_F(CharacterTest, JumpsHopTheBodyOnlyAndCountAtLeastOne) {
    struct Case {
        int times;
        int hops;
    };
    for (Case c : {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{-2, 1}, Case{2, 2}}) {
        hero->Jump(c.times);
        int hops = 0, frames = 0;
        bool rising = false;
        float top = 0, last = 0;
        ke::Vec2 feet = hero->Position();
        while (!hero->tasks().empty() && frames < 400) {
            harness::Frames(1);
            ++frames;
            float y = hero->Body()->localPosition().y;
            top = std::max(top, y);
            if (y > last + 1e-4f && !rising) ++hops;  // a hop begins where the body starts rising
            if (y > last + 1e-4f) rising = true;
            if (y < last - 1e-4f) rising = false;
            last = y;
            EXPECT_EQ(hero->Position(), feet) << "the shadow stays on the ground";
        }
        EXPECT_EQ(hops, c.hops) << c.times;
        EXPECT_NEAR(frames, 18 * c.hops, 1) << c.times;  // 0.3 s each
        EXPECT_NEAR(top, Character::JUMP_POWER, 0.02f);
        harness::Frames(1);
        EXPECT_NEAR(hero->Body()->localPosition().y, 0, 1e-4f) << "lands where it started";
    }
}

TEST_F(CharacterTest, BlinkHidesCountTimesAndEndsVisible) {
    auto* sprite = hero->Body()->getComponent<ke::SpriteRenderer>();
    hero->Blink(0.1f, 5);
    harness::Frames(20);  // a running blink restarts
    hero->Blink(0.1f, 5);
    int hides = 0, frames = 0;
    bool hidden = false;
    while (frames < 70) {
        harness::Frames(1);
        ++frames;
        bool h = sprite->color.a == 0;
        if (h && !hidden) ++hides;
        hidden = h;
    }
    EXPECT_EQ(hides, 5);
    EXPECT_EQ(sprite->color.a, 1.0f) << "visible after 1 s";
    EXPECT_EQ(sprite->color.r, 1.0f);
}

TEST_F(CharacterTest, RotateHidesShadowAndChangeRotateAdds) {
    hero->startTask(hero->Rotate(90));
    EXPECT_LE(FramesUntilDone(*hero), 4);
    EXPECT_FLOAT_EQ(hero->Body()->transform().localRotation, 90);
    EXPECT_FALSE(hero->Shadow()->activeSelf());
    hero->ChangeRotate(0);
    EXPECT_FLOAT_EQ(hero->Body()->transform().localRotation, 90);
    EXPECT_TRUE(hero->Shadow()->activeSelf());
    hero->ChangeRotate(-30, false);
    EXPECT_FLOAT_EQ(hero->Body()->transform().localRotation, 60);
    EXPECT_FALSE(hero->Shadow()->activeSelf());
    hero->startTask(hero->Rotate(-60));  // the short way round, to the absolute angle
    FramesUntilDone(*hero);
    EXPECT_FLOAT_EQ(hero->Body()->transform().localRotation, -60);
}

TEST_F(CharacterTest, FadeWorksBeforeTheCharacterStarted) {
    auto& o = lab::Room()->characters->addChild("Unstarted");
    auto& body = o.addChild("Body");
    auto& bodySprite = body.addComponent<ke::SpriteRenderer>();
    auto& shadowSprite = o.addChild("Shadow").addComponent<ke::SpriteRenderer>();
    o.addChild("OnceEmotions").addComponent<OnceEmotions>();
    auto& c = o.addComponent<Hero>();
    c.Fade(0, 1);
    harness::Frames(61);
    EXPECT_EQ(bodySprite.color.a, 0);
    EXPECT_EQ(shadowSprite.color.a, 0);
    o.destroy();
}

TEST_F(CharacterTest, AfterImageTrailAddsOnceAndRemoves) {
    hero->AddStaticAfterImageEffect();
    hero->AddStaticAfterImageEffect();
    std::vector<ke::AfterImageTrail*> trails;
    hero->Body()->getComponentsInChildren(trails);
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->count, 2);
    EXPECT_FLOAT_EQ(trails[0]->interval, 0.05f);
    hero->startTask(hero->MoveX(hero->Position().x + 1, S::FAST));
    harness::Frames(10);
    EXPECT_FALSE(trails[0]->ghosts().empty());
    hero->RemoveStaticAfterImageEffect();
    EXPECT_TRUE(trails[0]->ghosts().empty());
    EXPECT_FALSE(hero->HasAfterImageEffect());
}

TEST_F(CharacterTest, OnceBalloonsShowTogetherAndHideAfterTheirAnimation) {
    OnceEmotions* e = hero->OnceEmotions();
    ASSERT_EQ(e->Emotions().size(), 13u);
    e->Show(OnceEmotions::Type::Heart);
    harness::Frames(10);
    e->Show(OnceEmotions::Type::Question, false);
    harness::Frames(1);
    auto* heart = e->Emotions()[4];
    auto* question = e->Emotions()[1];
    EXPECT_EQ(heart->name(), "Heart");
    EXPECT_TRUE(heart->activeSelf());
    EXPECT_TRUE(question->activeSelf());
    float length = heart->getComponent<ke::Animator>()->current()->length();
    int frames = 11;
    while (heart->activeSelf() && frames < 300) {
        harness::Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames, length * 60, 2) << "hides when its own animation has played";
    EXPECT_TRUE(question->activeSelf()) << "the later balloon is still showing";
    harness::Frames(12);
    EXPECT_FALSE(question->activeSelf());
}

TEST_F(CharacterTest, RoopBalloonShowDuringHidePopsInFromZero) {
    Player* p = lab::CurrentPlayer();
    ASSERT_NE(p, nullptr);
    RoopEmotions* r = p->RoopEmotions();
    r->Show(RoopEmotions::Type::Question);
    EXPECT_TRUE(r->IsShow());
    harness::Frames(6);  // 0.1 s of the 0.175 s pop
    auto* q = r->CurrentShowObject();
    EXPECT_GT(q->transform().localScale.x, 0.3f);
    EXPECT_LT(q->transform().localScale.x, 0.8f);
    harness::Frames(6);
    EXPECT_FLOAT_EQ(q->transform().localScale.x, 1);
    r->Hide();
    harness::Frames(3);
    EXPECT_LT(q->transform().localScale.x, 1);
    r->Show(RoopEmotions::Type::Talk);
    auto* talk = r->CurrentShowObject();
    EXPECT_EQ(talk->name(), "Talk");
    EXPECT_FALSE(q->activeSelf());
    EXPECT_LT(talk->transform().localScale.x, 0.2f);
    harness::Frames(20);
    EXPECT_TRUE(r->IsShow()) << "the killed hide does not finish later";
    EXPECT_FLOAT_EQ(talk->transform().localScale.x, 1);
    r->Hide();
    harness::Frames(8);
    EXPECT_FALSE(r->IsShow());
    EXPECT_FALSE(talk->activeSelf());
}

TEST_F(CharacterTest, SmokeOffsetAndPixelSnapping) {
    ke::Vec2 o = Smoke::OffsetAt(12.5, 0.05f, 0.1f);
    EXPECT_FLOAT_EQ(o.x, 0.625f);
    EXPECT_FLOAT_EQ(o.y, 0.25f);
    auto& obj = lab::Room()->characters->addChild("Snapped");
    auto& snap = obj.addComponent<PixelObjectBase>();
    obj.setLocalPosition({2.5f, 3.5f});
    snap.lateUpdate();
    EXPECT_EQ(obj.localPosition(), (ke::Vec2{2, 4})) << "halves to the even neighbour";
    PixelObjectBase::RestoreAll();
    EXPECT_EQ(obj.localPosition(), (ke::Vec2{2.5f, 3.5f}));
    obj.destroy();
}

}  // namespace
