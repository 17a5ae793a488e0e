// The title's mist: its tiles join without a seam, and as drawn it drifts over the hill and the
// horizon but never over the castle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/title/TitleSceneManager.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/core/PictureFile.hpp"

namespace fs = std::filesystem;

namespace {
const fs::path kSprites = fs::path(KESTRUNE_ASSETS_BUILD) / "sprites";

using harness::Picture;
}  // namespace

// A wisp that reaches one edge of a band's tile goes on at the other edge, row by row; a tile cut
// through a wisp would show a hard edge each time it comes round.
TEST(TitleMist, EveryBandJoinsWithoutASeam) {
    std::ifstream in(kSprites / "title.json");
    ASSERT_TRUE(in) << "the title sheet is built";
    nlohmann::json j = nlohmann::json::parse(in);
    Picture sheet(kSprites / j["image"].get<std::string>());
    ASSERT_NE(sheet.px, nullptr);
    for (const char* band : {"title_mist_far", "title_mist_near"}) {
        ASSERT_TRUE(j["frames"].contains(band)) << band;
        const auto& f = j["frames"][band];
        int x0 = f["x"], y0 = f["y"], w = f["w"], h = f["h"];
        int wisps = 0;
        for (int y = y0; y < y0 + h; ++y) {
            bool first = sheet.at(x0, y)[3] > 0, last = sheet.at(x0 + w - 1, y)[3] > 0;
            EXPECT_EQ(first, last) << band << " row " << y - y0;
            wisps += first;
            for (int x = x0; x < x0 + w; ++x) wisps += sheet.at(x, y)[3] > 0;
        }
        EXPECT_GT(wisps, w) << band << " has wisps to drift";
    }
}

// Two pictures of the title a few seconds apart: the mist has moved, and every pixel of the
// castle's wall colour in the first is the same in the second (no wisp drifted onto the castle).
TEST(TitleMist, DriftsButNeverOverTheCastle) {
    fs::path dir = fs::temp_directory_path() / ("kestrune-title-mist-" + std::to_string(::getpid()));
    ASSERT_TRUE(harness::StartAtTitle(dir));
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushInitialWindowCloseButton", "").ok);
    harness::Frames(60);  // the window fades away
    fs::path a = dir / "a.png", b = dir / "b.png";
    ASSERT_TRUE(ke::App::instance().renderAndCapture(a.string()));
    harness::Frames(180);
    ASSERT_TRUE(ke::App::instance().renderAndCapture(b.string()));

    Picture first(a), second(b);
    ASSERT_NE(first.px, nullptr);
    ASSERT_EQ(first.w, second.w);
    ASSERT_EQ(first.h, second.h);
    const uint32_t wall = 0x3a2b3c;  // the castle's body
    int walls = 0, changedWalls = 0, changed = 0;
    for (int y = 0; y < first.h; ++y)
        for (int x = 0; x < first.w; ++x) {
            bool same = first.rgb(x, y) == second.rgb(x, y);
            changed += !same;
            if (first.rgb(x, y) == wall) {
                ++walls;
                changedWalls += !same;
            }
        }
    EXPECT_GT(walls, first.w * first.h / 50) << "the castle is in the picture";
    EXPECT_GT(changed, first.w) << "the mist drifts";
    EXPECT_EQ(changedWalls, 0) << "pixels of the castle covered by the mist";
    ke::SceneManager::instance().clearAll();
    fs::remove_all(dir);
}
