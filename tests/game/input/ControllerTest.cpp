// The on-screen controllers and buttons through real touches: the floating stick's own finger,
// drags in base radii, the show and hide rules, the pad's cells, the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/gfx/UiImage.hpp"
#include "engine/tween/Tween.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"
#include "tests/game/characters/LabHarness.hpp"

namespace {
using C = ControllerManager::Controller;
// Two different finger ids, so a test can tell whether the stick reacts to its own touch or to
// another one.
constexpr int STICK = 3, OTHER = 4;
// Touch points have y growing downwards, while stick input has y growing upwards: a drag to a
// smaller y gives a positive Vertical().
const ke::Vec2 AT{420, 1380};

// The lab is started once and shared by the suite, so each test must leave things as SetUp expects
// them: the floating stick selected, and no finger or key still down.
class Controllers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lab::StartInLab("input"); }
    void SetUp() override {
        cm = ControllerManager::Instance();
        ASSERT_NE(cm, nullptr);
        ASSERT_EQ(cm->CurrentController, C::FloatingJoystick) << "the game starts with the floating stick";
        lab::CurrentPlayer()->Active();
        harness::Frames(20);
    }
    void TearDown() override {
        // Touches and keys go first, so nothing still held feeds the controller when it is shown
        // again. Inactive() comes before the change so that it hides the old controller, not the
        // new one. The 20 frames outlast the fade-in, which is complete after 16.
        ke::Input::instance().releaseAll();
        harness::Frames(2);
        cm->Inactive();
        cm->ChangeController(C::FloatingJoystick);
        cm->Active();
        harness::Frames(20);
    }
    ControllerManager* cm = nullptr;
};

// Builds a direction from each angle and checks the cell chosen. 22.4 floors to 22 and stays
// RIGHT, while 23 is already UP_RIGHT. -0.5 and 359.9 lie just below a full turn and must give
// RIGHT like 0, which covers the wrap.
TEST(PadCells, FlooredDegreesPickTheCell) {
    using P = VirtualPad::Position;
    struct Case {
        double deg;
        P cell;
    };
    // Degrees are floored first, so a cell starts at the next whole degree after its bound.
    const Case cases[] = {{0, P::RIGHT},        {22.4, P::RIGHT},     {23, P::UP_RIGHT},   {67, P::UP_RIGHT},
                          {68, P::UP},          {90, P::UP},          {113, P::UP_LEFT},   {157, P::UP_LEFT},
                          {158, P::LEFT},       {180, P::LEFT},       {203, P::DOWN_LEFT}, {248, P::DOWN},
                          {270, P::DOWN},       {293, P::DOWN_RIGHT}, {337, P::DOWN_RIGHT}, {338, P::RIGHT},
                          {-0.5, P::RIGHT},     {359.9, P::RIGHT}};
    for (const Case& c : cases) {
        ke::Vec2 v{static_cast<float>(std::cos(c.deg * M_PI / 180)), static_cast<float>(std::sin(c.deg * M_PI / 180))};
        // Half length keeps the vector away from the centre and inside the unit circle, so the
        // cases differ only in angle.
        EXPECT_EQ(VirtualPad::CellFromInput(v * 0.5f), c.cell) << c.deg;
    }
}

TEST_F(Controllers, FloatingStickFollowsOnlyItsOwnFinger) {
    FloatingJoystick* f = lab::Floating();
    float r = f->BaseRadius();
    lab::Down(STICK, AT);
    harness::Frames(1);
    EXPECT_TRUE(f->Background()->activeSelf()) << "appears under the finger";
    EXPECT_NEAR(f->BaseCentre().x, AT.x, 0.5f);
    EXPECT_NEAR(f->BaseCentre().y, AT.y, 0.5f);
    lab::Move(STICK, {AT.x + 3 * r, AT.y});
    harness::Frames(1);
    EXPECT_FLOAT_EQ(f->Horizontal(), 1.0f) << "three radii clamp to one";
    EXPECT_FLOAT_EQ(f->Vertical(), 0.0f);
    // A second finger down elsewhere neither moves the base nor takes the stick.
    lab::Down(OTHER, {900, 600});
    harness::Frames(1);
    EXPECT_NEAR(f->BaseCentre().x, AT.x, 0.5f);
    // This would change Horizontal() if the stick followed the latest touch instead of the finger
    // it started with.
    lab::Move(OTHER, {950, 500});
    harness::Frames(1);
    EXPECT_FLOAT_EQ(f->Horizontal(), 1.0f);
    lab::Up(OTHER, {950, 500});
    harness::Frames(1);
    EXPECT_TRUE(f->IsTouched()) << "lifting another finger keeps the stick engaged";
    EXPECT_FLOAT_EQ(f->Horizontal(), 1.0f);
    harness::Frames(10);
    EXPECT_EQ(lab::CurrentPlayer()->CurrentStatus(), Character::Status::WALK);
    // Inside the radius the input is proportional, so 0.3 of a radius gives 0.3. The tolerance
    // allows for float rounding when the offset is added to the touch point and taken off again.
    lab::Move(STICK, {AT.x + 0.3f * r, AT.y});
    harness::Frames(1);
    EXPECT_NEAR(f->Horizontal(), 0.3f, 1e-4f);
    lab::Up(STICK, AT);
    harness::Frames(2);
    EXPECT_FALSE(f->IsTouched());
    EXPECT_FALSE(f->Background()->activeSelf());
    EXPECT_EQ(f->Input(), (ke::Vec2{0, 0}));
    EXPECT_EQ(lab::CurrentPlayer()->CurrentStatus(), Character::Status::IDLE);
}

TEST_F(Controllers, InactiveZeroesInvisibleKeepsAndAHiddenLiftIsNotLost) {
    FloatingJoystick* f = lab::Floating();
    lab::Down(STICK, AT);
    harness::Frames(1);
    lab::Move(STICK, {AT.x, AT.y - f->BaseRadius()});
    harness::Frames(1);
    EXPECT_FLOAT_EQ(f->Vertical(), 1.0f);
    // The two ways of hiding differ in what they leave behind: Invisible() drops the finger while
    // 1.0 stays readable, and the input returns to zero only with Inactive().
    cm->Invisible();
    EXPECT_FALSE(f->IsTouched());
    EXPECT_FLOAT_EQ(f->Vertical(), 1.0f) << "Invisible keeps the input";
    cm->Inactive();
    EXPECT_EQ(f->Input(), (ke::Vec2{0, 0}));
    EXPECT_EQ(cm->GetVertical(), 0.0f);
    EXPECT_EQ(cm->CurrentCanvasGroup()->alpha, 0.0f);
    // Raycasts go off together with alpha, because a transparent group that still blocked them
    // would go on catching touches.
    EXPECT_FALSE(cm->CurrentCanvasGroup()->blocksRaycasts);
    lab::Up(STICK, AT);
    harness::Frames(1);
    // Taken away mid-drag by Inactive alone, the finger lifts while the stick is hidden.
    cm->Active();
    harness::Frames(1);
    lab::Down(STICK, AT);
    harness::Frames(1);
    cm->Inactive();
    lab::Up(STICK, AT);
    harness::Frames(2);
    cm->Active();
    harness::Frames(1);
    // Finger 4 lands after the stick last tracked finger 3. Had the hidden lift been missed, the
    // stick would still be waiting for 3 and would ignore this touch.
    lab::Down(OTHER, {600, 1200});
    harness::Frames(1);
    EXPECT_TRUE(f->IsTouched());
    EXPECT_EQ(f->TrackedFinger(), OTHER) << "a new touch takes the stick";
    lab::Up(OTHER, {600, 1200});
    harness::Frames(1);
}

TEST_F(Controllers, ShowFadesAndAlphas) {
    struct Case {
        C ctrl;
        float alpha;
    };
    for (Case c : {Case{C::FloatingJoystick, 0.75f}, Case{C::FixedJoystick, 1.0f}, Case{C::VirtualPad, 1.0f}}) {
        cm->Inactive();
        cm->ChangeController(c.ctrl);
        cm->Active();
        ke::CanvasGroup* g = cm->CurrentCanvasGroup();
        // Raycasts are on from the start of the fade, not from its end.
        EXPECT_TRUE(g->blocksRaycasts);
        harness::Frames(7);
        EXPECT_GT(g->alpha, 0.1f);
        EXPECT_LT(g->alpha, c.alpha);
        cm->Inactive();  // during the fade: hidden at once, and it stays hidden
        EXPECT_EQ(g->alpha, 0);
        // Twenty frames is longer than a whole fade, so a tween left running would have raised
        // alpha again by now.
        harness::Frames(20);
        EXPECT_EQ(g->alpha, 0);
        cm->Active();
        harness::Frames(16);
        EXPECT_FLOAT_EQ(g->alpha, c.alpha);
        EXPECT_TRUE(cm->CurrentJoystick()->gameObject().activeSelf());
    }
    // 9 matches none of the controllers used here. Reading the axis must give 0 and the three
    // calls must simply return. TearDown then selects the floating stick again.
    cm->CurrentController = static_cast<C>(9);
    EXPECT_EQ(cm->GetHorizontal(), 0);
    cm->Active();
    cm->Inactive();
    cm->Invisible();
}

TEST_F(Controllers, FixedStickAndPadTakeTouchesOnTheirBase) {
    for (C ctrl : {C::FixedJoystick, C::VirtualPad}) {
        cm->Inactive();
        cm->ChangeController(ctrl);
        cm->Active();
        harness::Frames(16);
        Joystick* j = cm->CurrentJoystick();
        // The touch goes to the controller's own base, so its centre and radius are read from the
        // controller instead of using AT.
        ke::Vec2 c = j->BaseCentre();
        float r = j->BaseRadius();
        lab::Down(STICK, c);
        harness::Frames(1);
        // 0.7071 is about the square root of one half, so the drag is one radius long and keeps
        // its length. Both axes come out negative, since plus y on the screen is minus y in the
        // input.
        lab::Move(STICK, {c.x - r * 0.7071f, c.y + r * 0.7071f});  // down and left
        harness::Frames(5);
        EXPECT_NEAR(cm->GetHorizontal(), -0.7071f, 1e-3f);
        EXPECT_NEAR(cm->GetVertical(), -0.7071f, 1e-3f);
        EXPECT_EQ(lab::CurrentPlayer()->Direction(), CharacterDirection::DOWN) << "225 degrees faces down";
        if (ctrl == C::VirtualPad) {
            // The cast is valid only because this branch runs when the pad is the selected
            // controller.
            auto* pad = static_cast<VirtualPad*>(j);
            EXPECT_EQ(pad->CurrentPosition(), VirtualPad::Position::DOWN_LEFT);
            EXPECT_EQ(pad->ImageList().size(), 9u);
            // The cell images run row by row from the top left, so index 6 is the down-left cell.
            EXPECT_EQ(pad->ImageList()[6]->region.src, ke::uiRegion("pad_cell_lit").src);
        }
        lab::Up(STICK, c);
        harness::Frames(2);
        EXPECT_EQ(j->Input(), (ke::Vec2{0, 0}));
        if (ctrl == C::VirtualPad) {
            auto* pad = static_cast<VirtualPad*>(j);
            EXPECT_EQ(pad->CurrentPosition(), VirtualPad::Position::CENTER);
            for (auto* img : pad->ImageList()) EXPECT_EQ(img->region.src, ke::uiRegion("pad_cell").src);
        }
    }
}

// On the nine-cell pad each direction key lights its cell, and none stays lit once it is let go.
TEST_F(Controllers, PadCellsLightWithTheKeysAndGoOutOnRelease) {
    cm->Inactive();
    cm->ChangeController(C::VirtualPad);
    cm->Active();
    harness::Frames(16);
    auto* pad = static_cast<VirtualPad*>(cm->CurrentJoystick());
    using P = VirtualPad::Position;
    struct Case {
        std::vector<int32_t> keys;
        P cell;
    };
    // Covers a single arrow key, two keys held together for a diagonal, and a letter key.
    const Case cases[] = {{{SDLK_LEFT}, P::LEFT}, {{SDLK_UP, SDLK_RIGHT}, P::UP_RIGHT}, {{SDLK_s}, P::DOWN}};
    // Each cell shows the arrow of its own direction over its idle or lit look.
    const char* arrows[9] = {"upleft", "up", "upright", "left", "centre", "right", "downleft", "down", "downright"};
    for (size_t i = 0; i < pad->ImageList().size(); ++i) {
        ke::GameObject* arrow = pad->ImageList()[i]->gameObject().find("Arrow");
        ASSERT_NE(arrow, nullptr) << i;
        EXPECT_EQ(arrow->getComponent<ke::Image>()->region.src, ke::uiRegion(std::string("pad_arrow_") + arrows[i]).src) << i;
    }
    auto& in = ke::Input::instance();
    for (const Case& c : cases) {
        for (int32_t k : c.keys) in.keyDown(k);
        harness::Frames(3);
        EXPECT_EQ(pad->CurrentPosition(), c.cell);
        // The Position value doubles as the index into the image list, so the enum and the images
        // must keep the same order.
        EXPECT_EQ(pad->ImageList()[static_cast<size_t>(c.cell)]->region.src, ke::uiRegion("pad_cell_lit").src);
        for (int32_t k : c.keys) in.keyUp(k);
        harness::Frames(3);
        EXPECT_EQ(pad->CurrentPosition(), P::CENTER);
        for (auto* img : pad->ImageList()) EXPECT_EQ(img->region.src, ke::uiRegion("pad_cell").src);
    }
}

TEST_F(Controllers, KeysDriveTheSameStickAndStopWhenItIsHidden) {
    auto& in = ke::Input::instance();
    in.keyDown(SDLK_LEFT);
    in.keyDown(SDLK_w);
    harness::Frames(10);
    // Left and up together are scaled to length one, so each axis reads 0.7071 instead of 1.
    EXPECT_NEAR(cm->GetHorizontal(), -0.7071f, 1e-3f);
    EXPECT_NEAR(cm->GetVertical(), 0.7071f, 1e-3f);
    EXPECT_EQ(lab::CurrentPlayer()->CurrentStatus(), Character::Status::WALK);
    lab::CurrentPlayer()->Inactive();
    // Both keys stay down through this part, so the zero below comes from hiding the controller
    // and not from a release.
    cm->Inactive();
    harness::Frames(5);
    EXPECT_EQ(cm->GetHorizontal(), 0) << "a hidden controller takes no keys";
    // Activating the player brings the controller back too, as cm->Active() is not called here.
    // The keys still held take effect without being pressed again.
    lab::CurrentPlayer()->Active();
    harness::Frames(2);
    EXPECT_NEAR(cm->GetHorizontal(), -0.7071f, 1e-3f);
    in.keyUp(SDLK_LEFT);
    in.keyUp(SDLK_w);
    harness::Frames(2);
    EXPECT_EQ(cm->GetHorizontal(), 0);
    // Shift raises the speed only while it is held. No direction is pressed, so MoveSpeed()
    // reflects this key alone.
    in.keyDown(SDLK_LSHIFT);
    harness::Frames(1);
    EXPECT_FLOAT_EQ(lab::CurrentPlayer()->MoveSpeed(), Player::FAST_MOVE_SPEED);
    in.keyUp(SDLK_LSHIFT);
    harness::Frames(1);
    EXPECT_FLOAT_EQ(lab::CurrentPlayer()->MoveSpeed(), Player::DEFAULT_MOVE_SPEED);
}

}  // namespace
