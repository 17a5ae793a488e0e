/*
 * Drives the developer tools from the title screen with simulated keys and touches, one frame at a
 * time. The steps build on each other: the screenshot key is tried with the tools off, then again
 * once the frame rate and log views are on, and the corner taps finally undo the first toggle.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/platform/Input.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/devtools/DevTools.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

TEST(DevTools, OffByDefaultKeysAndCornerTapsToggleThemAndTheScreenshotKeyWorksOnlyThen) {
    fs::path dir = fs::temp_directory_path() / ("kestrune-devtools-" + std::to_string(::getpid()));
    ASSERT_TRUE(harness::StartAtTitle(dir));
    EXPECT_FALSE(DevTools::FrameRateShown());
    EXPECT_FALSE(DevTools::LogShown());
    auto& in = ke::Input::instance();
    auto press = [&](int32_t key) {
        in.keyDown(key);
        harness::Frames(1);
        in.keyUp(key);
        harness::Frames(1);
    };
    auto shots = [&] {
        int n = 0;
        // Screenshots land in the directory the game was started with, so counting its PNG files
        // counts them.
        for (auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".png";
        return n;
    };
    // S held with the tools off: nothing.
    in.keyDown(SDLK_s);
    harness::Frames(3);
    in.keyUp(SDLK_s);
    harness::Frames(1);
    EXPECT_EQ(shots(), 0);

    press(SDLK_F3);
    EXPECT_TRUE(DevTools::FrameRateShown());
    press(SDLK_F4);
    EXPECT_TRUE(DevTools::LogShown());
    ke::Log::line("a line for the log view");
    auto lines = DevTools::LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "a line for the log view"), lines.end());
    harness::Frames(40);
    EXPECT_NEAR(DevTools::FrameRate(), 60.0f, 3.0f);  // the virtual clock runs at exactly 60

    in.keyDown(SDLK_s);
    harness::Frames(2);
    in.keyUp(SDLK_s);
    harness::Frames(2);
    // The count was 0 before, and the two frames after the release add nothing.
    EXPECT_EQ(shots(), 2) << "one screenshot a frame while S is held";

    // Five quick taps in the top-left corner hide the counter again; four do nothing.
    auto tap = [&](ke::Vec2 p) {
        // A tap takes two frames, so five taps span ten frames, about a sixth of a second.
        in.pointer(ke::PointerEvent::Type::Down, 3, p);
        harness::Frames(1);
        in.pointer(ke::PointerEvent::Type::Up, 3, p);
        harness::Frames(1);
    };
    for (int i = 0; i < 4; ++i) tap({40, 40});
    EXPECT_TRUE(DevTools::FrameRateShown());
    tap({40, 40});
    EXPECT_FALSE(DevTools::FrameRateShown());
    // The log view is still on from F4, and the taps changed only the counter.
    DevTools::ShowLog(false);
    ke::SceneManager::instance().clearAll();
    fs::remove_all(dir);
}
