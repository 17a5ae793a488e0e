// The monkey's soft-lock rule, on its own and against the real game: a player left without control
// while nothing on the screen changes is reported; control, or anything moving on, is progress.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/Monkey.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

TEST(SoftLockWatch, ReportsOnlyAStillScreenWithoutControlPastTheLimit) {
    struct Step {
        double at;
        bool control;
        const char* screen;
        bool locked;
    };
    const Step steps[] = {
        {0, true, "a", false},    {30, true, "a", false},   // control until 30 s, then none
        {31, false, "a", false},  {89, false, "a", false},
        {90.5, false, "a", true},                           // still for more than 60 s: locked
        {91, false, "b", false},                            // the screen moved on: progress
        {150, false, "b", false}, {151.5, false, "b", true},
        {152, true, "b", false},                            // control back
        {300, true, "b", false},                            // a long wait with control is no lock
    };
    SoftLockWatch watch(60, 0, "a");
    for (const Step& s : steps) EXPECT_EQ(watch.observe(s.at, s.control, s.screen), s.locked) << "at " << s.at << " s";
}

struct MonkeyInGame : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-monkey-" + std::to_string(::getpid()));
    void SetUp() override { ASSERT_TRUE(harness::StartInTestMap(dir)); }
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    // Game seconds until the watch (limit `limit`) reports a lock, observing every frame; -1 if
    // none within `seconds`.
    static double secondsToLock(double limit, double seconds) {
        SoftLockWatch watch(limit, 0, MonkeyScreenFingerprint());
        for (int frame = 1; frame <= static_cast<int>(seconds * 60); ++frame) {
            harness::Frames(1);
            if (watch.observe(frame / 60.0, MonkeyPlayerHasControl(), MonkeyScreenFingerprint())) return frame / 60.0;
        }
        return -1;
    }
};

TEST_F(MonkeyInGame, APlayerLeftWithoutControlInAStillRoomIsASoftLock) {
    EXPECT_TRUE(MonkeyPlayerHasControl());
    EXPECT_EQ(secondsToLock(2, 4), -1) << "standing still with control is no soft-lock";
    PlayerManager::Instance()->GetPlayer()->Inactive();  // as an event that never ends would leave it
    EXPECT_FALSE(MonkeyPlayerHasControl());
    double at = secondsToLock(2, 4);
    EXPECT_GT(at, 2.0);
    EXPECT_LT(at, 2.1) << "found as soon as the limit has passed";
    TransitionManager::Instance()->Fade([] {}, 1.0f, 0.5f);  // a fade is progress, not a lock
    EXPECT_EQ(secondsToLock(0.5, 1.5), -1);
}
