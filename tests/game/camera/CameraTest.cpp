// The camera: the view's half-height for screens of every shape, the safe area, scripted moves
// with the camera's own speed table, following and its reset.
#include <gtest/gtest.h>

#include "engine/platform/Renderer.hpp"
#include "game/camera/CameraController.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/input/PadAndButtons.hpp"
#include "tests/game/characters/LabHarness.hpp"

namespace {
using B = CameraSizeUpdater::BaseType;

TEST(ScreenFitting, HalfHeights) {
    struct Case {
        float w, h;
        B type;
        float half;
        const char* what;
    };
    const Case cases[] = {
        {1080, 2340, B::Both, 9.6f * (2340.f / 1080) / 1.5f, "tall phone keeps the width (13.87)"},
        {1536, 2048, B::Both, 9.6f, "tablet keeps the height"},
        {1280, 1920, B::Both, 9.6f, "the base"},
        {1920, 1080, B::Both, 9.6f, "landscape keeps the height"},
        {1080, 2340, B::Height, 9.6f, "height always"},
        {1536, 2048, B::Width, 9.6f * (2048.f / 1536) / 1.5f, "width always"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CameraSizeUpdater::HalfHeightFor(c.type, 1280, 1920, 100, c.h / c.w), c.half, 1e-3f) << c.what;
    EXPECT_NEAR(CameraSizeUpdater::HalfHeightFor(B::Both, 1280, 1920, 100, 2340.f / 1080), 13.87f, 0.005f);
}

TEST(ScreenFitting, SafeAreaOption) {
    ke::Rect r;
    EXPECT_TRUE(DeviceScreen::ParseSafeArea("0,80,1280,1760", r));
    EXPECT_EQ(r.y, 80);
    EXPECT_EQ(r.h, 1760);
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "0,0,0,10", "0,0,10,-1"})
        EXPECT_FALSE(DeviceScreen::ParseSafeArea(bad, r)) << bad;
}

class CameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lab::StartInLab("camera"); }
    void SetUp() override {
        cam = CameraController::Instance();
        ASSERT_NE(cam, nullptr);
        cam->DestroyTargetInfo();
        cam->SetRoomBounds(std::nullopt);
        cam->SetPosition({0, 0});
        harness::Frames(1);
    }
    int FramesOf(ke::Task t) {
        cam->startTask(std::move(t));
        int n = 0;
        while (!cam->tasks().empty() && n < 2000) {
            harness::Frames(1);
            ++n;
        }
        return n;
    }
    CameraController* cam = nullptr;
};

TEST_F(CameraTest, ScriptedMovesUseTheCameraSpeedTable) {
    using S = CameraController::Speed;
    struct Case {
        bool x;
        float by;
        S speed;
        int frames;
    };
    const Case cases[] = {
        {false, -3, S::RELAXED, 240},  // 4 s
        {false, 3, static_cast<S>(0), 180},
        {true, 2, static_cast<S>(6), 120},
        {true, 1.5f, S::SLOW, 180},
        {true, -6, S::VERY_FAST, 120},
        {true, 4, S::FAST, 120},
        {true, 0, S::NORMAL, 1},  // to where it stands: ends on the next frame
    };
    for (const Case& c : cases) {
        ke::Vec2 start = cam->Position();
        float target = (c.x ? start.x : start.y) + c.by;
        int n = FramesOf(c.x ? cam->MoveX(target, c.speed) : cam->MoveY(target, c.speed));
        EXPECT_NEAR(n, c.frames, 1) << c.by << " at " << static_cast<int>(c.speed);
        ke::Vec2 end = cam->Position();
        EXPECT_NEAR(c.x ? end.x : end.y, target, 1e-4f);
        EXPECT_NEAR(c.x ? end.y : end.x, c.x ? start.y : start.x, 1e-4f);
        EXPECT_NEAR(cam->UiCameraObject()->position().x, end.x, 1e-4f) << "the UI camera moves with it";
        harness::Frames(1);
        EXPECT_NEAR(ke::Renderer::instance().camera().position.x, end.x, 1e-4f) << "drives the renderer's camera";
    }
}

TEST_F(CameraTest, MoveTweensBothCamerasAndFlagsIsMove) {
    cam->Move(ke::Vec2{3, -2}, 0.5f, ke::Ease::OutSine);
    harness::Frames(2);
    EXPECT_TRUE(cam->IsMove());
    harness::Frames(30);
    EXPECT_FALSE(cam->IsMove());
    EXPECT_NEAR(cam->Position().x, 3, 1e-4f);
    EXPECT_NEAR(cam->UiCameraObject()->position().y, -2, 1e-4f);
}

TEST_F(CameraTest, FollowingStopAndDestroyAndReset) {
    Player* p = lab::CurrentPlayer();
    p->ChangePosition({4, 3});
    cam->StartTargetFollowing(&p->gameObject());
    harness::Frames(120);
    EXPECT_TRUE(cam->IsActive());
    EXPECT_LT((cam->Position() - ke::Vec2{4, 3}).length(), 0.75f) << "followed within the dead zone";
    cam->StopTargetFollowing();
    EXPECT_FALSE(cam->IsActive());
    p->ChangePosition({-4, -3});
    harness::Frames(2);
    EXPECT_EQ(cam->UiCameraObject()->position(), (ke::Vec2{-4, -3})) << "the UI camera still tracks the player";
    cam->DestroyTargetInfo();
    p->ChangePosition({1, 1});
    harness::Frames(2);
    EXPECT_EQ(cam->UiCameraObject()->position(), (ke::Vec2{-4, -3})) << "not after the target is dropped";
    EXPECT_EQ(cam->Target(), nullptr);
    EXPECT_FALSE(cam->Follow()->HasTargets());
    cam->StartTargetFollowing(&p->gameObject());
    cam->Reset();
    harness::Frames(2);
    EXPECT_EQ(cam->Position(), (ke::Vec2{0, 0}));
    EXPECT_EQ(cam->UiCameraObject()->position(), (ke::Vec2{0, 0}));
    EXPECT_EQ(cam->Target(), nullptr);
    EXPECT_FALSE(cam->IsActive());
    EXPECT_EQ(cam->TargetPosition(), (ke::Vec2{0, 0}));
}

TEST_F(CameraTest, SetPositionJumpsThenTheFollowPullsWithinTheRoom) {
    Player* p = lab::CurrentPlayer();
    p->ChangePosition({5, 8});
    cam->SetRoomBounds(ke::Rect{-8, -10, 16, 20});
    cam->StartTargetFollowing(&p->gameObject());
    cam->SetPosition({-3, -3});
    EXPECT_EQ(cam->Position(), (ke::Vec2{-3, -3}));
    harness::Frames(180);
    ke::Vec2 view = ke::Renderer::instance().viewSizeWorld();
    ke::Vec2 c = cam->Position();
    EXPECT_NEAR(c.x, 8 - view.x / 2, 1e-3f) << "held inside the room on the right";
    EXPECT_NEAR(c.y, 10 - view.y / 2, 1e-3f);
    EXPECT_EQ(FollowCamera2D::ClampToBounds({0, 0}, {20, 10}, ke::Rect{-5, -5, 10, 30}).x, 0) << "narrow room: centred";
    cam->DestroyTargetInfo();
}

TEST_F(CameraTest, CutSceneMovesNeverShowBeyondTheRoom) {
    // A cut-scene places, moves or shakes the camera at or past the room's edge: the picture stops
    // at the edge, and the camera itself still goes where it was sent.
    const ke::Rect room{-10, -12, 20, 30};
    cam->SetRoomBounds(room);
    ke::Vec2 half = ke::Renderer::instance().viewSizeWorld() * 0.5f;
    struct Case {
        const char* what;
        ke::Vec2 to;
        int how;  // 0 jump, 1 move, 2 shake where it stands
    };
    const Case cases[] = {
        {"jump below the room", {0, -20}, 0},
        {"move past the top right corner", {30, 40}, 1},
        {"move past the left", {-15, 0}, 1},
        {"shake at the bottom edge", {0, room.y + half.y}, 2},
        {"jump inside", {1, 2}, 0},
    };
    for (const Case& c : cases) {
        if (c.how == 0 || c.how == 2) cam->SetPosition(c.to);
        if (c.how == 1) cam->Move(c.to, 0.25f);
        if (c.how == 2) cam->Shake(0.5f, 1.0f, 10, 90, false);
        for (int f = 0; f < 40; ++f) {
            harness::Frames(1);
            ke::Vec2 shown = ke::Renderer::instance().camera().position;
            ASSERT_GE(shown.x - half.x, room.x - 1e-3f) << c.what << ", frame " << f;
            ASSERT_LE(shown.x + half.x, room.x + room.w + 1e-3f) << c.what << ", frame " << f;
            ASSERT_GE(shown.y - half.y, room.y - 1e-3f) << c.what << ", frame " << f;
            ASSERT_LE(shown.y + half.y, room.y + room.h + 1e-3f) << c.what << ", frame " << f;
        }
        EXPECT_NEAR((cam->Position() - c.to).length(), 0, 1e-3f) << c.what << ": the camera went where it was sent";
    }
    ke::Vec2 shown = ke::Renderer::instance().camera().position;
    EXPECT_NEAR((shown - ke::Vec2{1, 2}).length(), 0, 1e-3f) << "inside the room it shows where it stands";

    // A room smaller than the view: wherever the scene puts the camera, the whole room stays in
    // the picture; a place that shows all of it is kept as it is (not pulled to the middle).
    const ke::Rect small{-3, -4, half.x, half.y};
    cam->SetRoomBounds(small);
    const ke::Vec2 places[] = {{0, 0}, {40, -40}, {-40, 40}};
    for (ke::Vec2 to : places) {
        cam->SetPosition(to);
        harness::Frames(1);
        shown = ke::Renderer::instance().camera().position;
        EXPECT_LE(shown.x - half.x, small.x + 1e-3f) << to.x;
        EXPECT_GE(shown.x + half.x, small.x + small.w - 1e-3f) << to.x;
        EXPECT_LE(shown.y - half.y, small.y + 1e-3f) << to.y;
        EXPECT_GE(shown.y + half.y, small.y + small.h - 1e-3f) << to.y;
    }
    cam->SetPosition({0, 0});
    harness::Frames(1);
    EXPECT_NEAR((ke::Renderer::instance().camera().position - ke::Vec2{0, 0}).length(), 0, 1e-3f)
        << "a place from which the small room shows whole stays";
    harness::Frames(30);
}

TEST_F(CameraTest, ShakeReturnsToWhereItStood) {
    cam->Shake(0.25f, 0.5f, 10, 90, true);
    harness::Frames(5);
    ke::Vec2 during = ke::Renderer::instance().camera().position;
    EXPECT_GT((during - cam->Position()).length(), 0.0f);
    harness::Frames(20);
    EXPECT_EQ(ke::Renderer::instance().camera().position, cam->Position());
}

TEST_F(CameraTest, SafeAreaPanelFollowsTheDeviceArea) {
    auto* panel = ke::SceneManager::instance().findObjectOfType<SafeAreaPanel>();
    ASSERT_NE(panel, nullptr);
    DeviceScreen::SetSafeArea({0, 90, 1280, 1740});
    harness::Frames(1);
    auto* rect = panel->gameObject().getComponent<ke::UIRect>();
    EXPECT_EQ(rect->rect.y, 90);
    EXPECT_EQ(rect->rect.h, 1740);
    EXPECT_FALSE(panel->Apply({0, 90, 1280, 1740})) << "the same area changes nothing";
    auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>();
    float bottom = dash->gameObject().getComponent<ke::UIRect>()->absolute().y +
                   dash->gameObject().getComponent<ke::UIRect>()->absolute().h;
    EXPECT_LE(bottom, 90 + 1740) << "controls stay inside the safe area";
    DeviceScreen::ClearSafeArea();
    harness::Frames(1);
    EXPECT_EQ(rect->rect.h, 1920);
}

}  // namespace
