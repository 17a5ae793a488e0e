// People: their start animation, turning to the player, the jump move; the health bar and the
// animation callbacks.
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/gfx/Animator.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Effects.hpp"
#include "tests/game/characters/LabHarness.hpp"

namespace {
class People : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lab::StartInLab("people", {0, -6}, CharacterDirection::DOWN); }
};

TEST_F(People, StartAnimationFollowsFacingAndStatus) {
    auto* chars = lab::Room()->characters;
    Npc& idle = CreateNpc(*chars, "IdleLeft", "Maid", {-5, 6}, CharacterDirection::LEFT, Character::Status::IDLE);
    Npc& walking = CreateNpc(*chars, "WalkLeft", "Maid", {-3, 6}, CharacterDirection::LEFT);
    harness::Frames(2);
    EXPECT_EQ(idle.Animator()->currentStateName(), "IdleLeft");
    EXPECT_EQ(walking.Animator()->currentStateName(), "WalkLeft") << "people walk on the spot by default";
    walking.ChangeAnimation(static_cast<CharacterDirection>(7));
    EXPECT_EQ(walking.Animator()->currentStateName(), "WalkLeft") << "an unknown facing plays nothing";
    EXPECT_EQ(static_cast<int>(walking.Direction()), 7);
    idle.gameObject().destroy();
    walking.gameObject().destroy();
    harness::Frames(1);
}

TEST_F(People, TurnToThePlayerFromItsFacing) {
    Npc* oldMan = lab::Room()->oldMan;
    Player* p = lab::CurrentPlayer();
    struct Case {
        CharacterDirection player;
        const char* state;
    };
    for (Case c : {Case{CharacterDirection::DOWN, "WalkUp"}, Case{CharacterDirection::UP, "WalkDown"},
                   Case{CharacterDirection::RIGHT, "WalkLeft"}, Case{CharacterDirection::LEFT, "WalkRight"}}) {
        p->ChangeDirection(c.player);
        oldMan->ChangeDirectionToPlayer();
        EXPECT_EQ(oldMan->Animator()->currentStateName(), c.state);
        EXPECT_EQ(oldMan->Direction(), CharacterDirection::LEFT) << "the stored facing stays";
        EXPECT_EQ(oldMan->CurrentStatus(), Character::Status::IDLE);
    }
}

TEST_F(People, JumpMoveLandsThereWithCollidersOffInFlight) {
    Npc* soldier = lab::Room()->soldier;
    soldier->ChangePosition({-3, -3});
    harness::Frames(1);
    soldier->JumpMove({-1, -3}, "WalkRight");
    EXPECT_EQ(soldier->Animator()->currentStateName(), "WalkRight");
    float top = -3;
    for (int i = 0; i < 8; ++i) {
        harness::Frames(1);
        top = std::max(top, soldier->Position().y);
        EXPECT_FALSE(soldier->CollidersEnabled());
    }
    EXPECT_NEAR(top, -3 + 0.5f, 0.03f) << "a 0.5-unit arc";
    harness::Frames(8);  // 0.25 s in all
    EXPECT_EQ(soldier->Position(), (ke::Vec2{-1, -3}));
    EXPECT_TRUE(soldier->CollidersEnabled());
}

TEST_F(People, HealthBarFillsAndDrains) {
    auto& canvas = lab::Room()->characters->addChild("HpCanvas");
    canvas.addComponent<ke::UIRect>(ke::Rect{100, 100, 600, 60});
    canvas.addComponent<ke::CanvasGroup>().alpha = 0;
    auto& bar = canvas.addChild("HpSlider");
    bar.addComponent<ke::UIRect>(ke::Rect{0, 0, 600, 60});
    auto& fill = bar.addComponent<HpBar>();
    fill.value = 0;
    auto& hp = canvas.addComponent<HpSlider>();
    hp.Show(true, 200);
    harness::Frames(15);
    EXPECT_NEAR(hp.CurrentHP(), 100, 7) << "halfway after a quarter second";
    EXPECT_NEAR(canvas.getComponent<ke::CanvasGroup>()->alpha, 1, 1e-4f);
    harness::Frames(16);
    EXPECT_FLOAT_EQ(hp.CurrentHP(), 200);
    hp.Decrease(30);
    harness::Frames(31);
    EXPECT_FLOAT_EQ(hp.CurrentHP(), 170);
    hp.Hide();
    harness::Frames(16);
    EXPECT_NEAR(canvas.getComponent<ke::CanvasGroup>()->alpha, 0, 1e-4f);
    canvas.destroy();
}

TEST_F(People, AnimationCallbackWithoutASoundNameLogs) {
    int errors = ke::Log::errorCount();
    auto& o = lab::Room()->characters->addChild("Callback");
    auto& cb = o.addComponent<AnimationCallback>();
    cb.PlaySE("");
    EXPECT_EQ(ke::Log::errorCount(), errors + 1);
    ASSERT_FALSE(ke::Log::recent().empty());
    EXPECT_NE(ke::Log::recent().back().find("SE名が指定されていません"), std::string::npos);
    cb.Invisible();
    EXPECT_FALSE(o.activeSelf());
    o.destroy();
}
}  // namespace
