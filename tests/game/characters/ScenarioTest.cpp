// Playing in the development room through touches: walls stop the player, a walking person passes
// through the player and then blocks it, the dash survives a room change.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"
#include "tests/game/characters/LabHarness.hpp"

namespace {
constexpr int STICK = 3;
const ke::Vec2 STICK_AT{420, 1380};

// Holds the floating stick at an angle (degrees) for some frames, then lets go.
void HoldStick(float degrees, int frames) {
    float r = lab::Floating()->BaseRadius();
    float rad = degrees * 3.14159265f / 180;
    lab::Down(STICK, STICK_AT);
    harness::Frames(1);
    lab::Move(STICK, {STICK_AT.x + std::cos(rad) * r, STICK_AT.y - std::sin(rad) * r});
    harness::Frames(frames);
    lab::Up(STICK, STICK_AT);
    harness::Frames(2);
}

class LabScenario : public ::testing::Test {
protected:
    void SetUp() override { lab::StartInLab("scenario", {0, 0}, CharacterDirection::DOWN); }
};

TEST_F(LabScenario, PlayerWalksIntoAWallAndStops) {
    // The east wall's inner face is at x = 7; the player's collider has a radius of 0.3.
    HoldStick(0, 150);
    Player* p = lab::CurrentPlayer();
    EXPECT_NEAR(p->Position().x, 7 - PLAYER_RADIUS, 0.05f);
    EXPECT_NEAR(p->Position().y, 0, 0.05f);
    EXPECT_EQ(p->Direction(), CharacterDirection::RIGHT);
    EXPECT_EQ(p->CurrentStatus(), Character::Status::IDLE);
    EXPECT_TRUE(p->HitCollision(CharacterDirection::RIGHT)->enabled());
    for (auto d : {CharacterDirection::UP, CharacterDirection::DOWN, CharacterDirection::LEFT})
        EXPECT_FALSE(p->HitCollision(d)->enabled()) << "only the hit box in front";
}

TEST_F(LabScenario, DiagonalIsNoFasterAndTinyPushesWalkFullSpeed) {
    Player* p = lab::CurrentPlayer();
    ke::Vec2 a = p->Position();
    HoldStick(45, 30);
    float diagonal = (p->Position() - a).length();
    a = p->Position();
    // A push of a tenth of the base radius.
    lab::Down(STICK, STICK_AT);
    harness::Frames(1);
    lab::Move(STICK, {STICK_AT.x - lab::Floating()->BaseRadius() * 0.1f, STICK_AT.y});
    harness::Frames(30);
    EXPECT_NEAR(lab::Floating()->Horizontal(), -0.1f, 0.01f);
    lab::Up(STICK, STICK_AT);
    harness::Frames(2);
    float tiny = (p->Position() - a).length();
    EXPECT_NEAR(diagonal, tiny, 0.1f);
    EXPECT_NEAR(tiny, 4.0f * 31 / 60, 0.15f) << "4 units a second at any deflection";
}

TEST_F(LabScenario, WalkingPersonPassesThroughThePlayerThenBlocksIt) {
    Player* p = lab::CurrentPlayer();
    Npc* soldier = lab::Room()->soldier;
    soldier->ChangePosition({-3, 0});
    harness::Frames(2);
    soldier->startTask(soldier->MoveX(3, Character::Speed::VERY_FAST));
    harness::Frames(3);
    EXPECT_FALSE(soldier->CollidersEnabled());
    while (!soldier->tasks().empty()) {
        harness::Frames(1);
        EXPECT_NEAR(p->Position().x, 0, 1e-3f) << "not pushed";
        EXPECT_NEAR(p->Position().y, 0, 1e-3f);
    }
    harness::Frames(1);
    EXPECT_TRUE(soldier->CollidersEnabled());
    EXPECT_NEAR(soldier->Position().x, 3, 1e-4f);
    harness::Frames(2);
    for (auto* c : {static_cast<ke::Collider2D*>(soldier->gameObject().getComponent<ke::CapsuleCollider2D>()),
                    static_cast<ke::Collider2D*>(soldier->gameObject().getComponent<ke::BoxCollider2D>())})
        EXPECT_TRUE(c->inWorld());
    HoldStick(0, 90);
    EXPECT_LT(p->Position().x, 3 - 0.4f) << "the person blocks the way now";
    EXPECT_GT(p->Position().x, 1.5f);
    EXPECT_NEAR(p->Position().y, 0, 0.05f) << "stopped, not slipped round it";
}

TEST_F(LabScenario, DashSurvivesARoomChange) {
    auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>();
    ke::Vec2 at = dash->gameObject().getComponent<ke::UIRect>()->absolute().center();
    EXPECT_FALSE(dash->ShowsHeld());
    lab::Down(7, at);
    harness::Frames(1);
    EXPECT_TRUE(dash->IsInSpeedUp());
    EXPECT_TRUE(dash->ShowsHeld()) << "the button shows it is held";
    EXPECT_FLOAT_EQ(lab::CurrentPlayer()->MoveSpeed(), Player::FAST_MOVE_SPEED);
    lab::EnterLab({2, 2}, CharacterDirection::UP);  // the finger stays on the button through the door
    Player* p = lab::CurrentPlayer();
    EXPECT_EQ(p->Position(), (ke::Vec2{2, 2}));
    EXPECT_EQ(p->Direction(), CharacterDirection::UP);
    EXPECT_TRUE(dash->IsInSpeedUp());
    EXPECT_FLOAT_EQ(p->MoveSpeed(), Player::FAST_MOVE_SPEED);
    lab::Up(7, at);
    harness::Frames(1);
    EXPECT_FALSE(dash->IsInSpeedUp());
    EXPECT_FALSE(dash->ShowsHeld());
    EXPECT_FLOAT_EQ(p->MoveSpeed(), Player::DEFAULT_MOVE_SPEED);
}

TEST_F(LabScenario, DashWhileFrozenDoesNothingAndReleaseWithoutPlayerClears) {
    auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>();
    Player* p = lab::CurrentPlayer();
    p->Inactive();
    dash->PointerDown();
    EXPECT_FALSE(dash->IsInSpeedUp());
    EXPECT_FLOAT_EQ(p->MoveSpeed(), Player::DEFAULT_MOVE_SPEED);
    p->Active();
    dash->PointerDown();
    EXPECT_FLOAT_EQ(p->MoveSpeed(), Player::FAST_MOVE_SPEED);
    PlayerManager::Instance()->RemovePlayerInfo();
    dash->PointerUp();
    EXPECT_FALSE(dash->IsInSpeedUp());
}

}  // namespace
