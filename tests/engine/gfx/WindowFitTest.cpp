#include <gtest/gtest.h>

#include "engine/platform/App.hpp"

using namespace ke;

// The desktop window fits the screen it opens on: shrunk to the usable area, keeping its 2:3
// shape, and placed wholly on it, below the title bar's room.
TEST(WindowFit, FitsTheUsableAreaKeepingItsShape) {
    struct Case {
        int w, h;
        IRect area;
        int wantW, wantH;
        const char* what;
    };
    const Case cases[] = {
        {640, 960, {0, 0, 1366, 728}, 437, 656, "a 768-px laptop screen less its task bar"},
        {640, 960, {0, 0, 1920, 1040}, 640, 960, "a full-HD screen takes it as asked"},
        {640, 960, {1920, 0, 1280, 984}, 608, 912, "the second screen, to the right"},
        {1080, 2400, {0, 25, 1440, 875}, 361, 803, "a phone's shape on a MacBook screen"},
    };
    for (const Case& c : cases) {
        IRect r = fitWindowToArea(c.w, c.h, c.area);
        EXPECT_EQ(r.w, c.wantW) << c.what;
        EXPECT_EQ(r.h, c.wantH) << c.what;
        EXPECT_NEAR(static_cast<double>(r.w) / r.h, static_cast<double>(c.w) / c.h, 0.01) << c.what;
        // Wholly on the area, the title bar's 40 pixels above the window included.
        EXPECT_GE(r.x, c.area.x) << c.what;
        EXPECT_GE(r.y - 40, c.area.y) << c.what;
        EXPECT_LE(r.x + r.w, c.area.x + c.area.w) << c.what;
        EXPECT_LE(r.y + r.h, c.area.y + c.area.h) << c.what;
    }
}
