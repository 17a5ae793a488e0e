// The part of a picture a fill shows: growing from its edge or swept clockwise from the top.
#include <gtest/gtest.h>

#include "engine/ui/UI.hpp"

namespace {
using Fill = ke::Image::FillMethod;
constexpr ke::Rect PICTURE{100, 200, 400, 200};  // centre (300, 300)

float Area(const std::vector<ke::Rect>& rects) {
    float a = 0;
    for (auto& r : rects) a += r.w * r.h;
    return a;
}
// Whether the point lies in one of the rectangles.
bool Shows(const std::vector<ke::Rect>& rects, float x, float y) {
    for (auto& r : rects)
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    return false;
}
}  // namespace

TEST(ImageFill, ShowsThePartOfThePictureItsAmountSays) {
    struct Case {
        const char* what;
        Fill method;
        float amount;
        bool fromEnd;
        float area;  // of the visible part
        ke::Vec2 shown, hidden;
    };
    const float whole = PICTURE.w * PICTURE.h;
    const Case cases[] = {
        {"no fill shows everything", Fill::None, 0.0f, false, whole, {110, 210}, {-1, -1}},
        {"a quarter from the left", Fill::Horizontal, 0.25f, false, whole / 4, {150, 300}, {250, 300}},
        {"a quarter from the right", Fill::Horizontal, 0.25f, true, whole / 4, {450, 300}, {350, 300}},
        {"half from the bottom", Fill::Vertical, 0.5f, false, whole / 2, {300, 350}, {300, 250}},
        {"half from the top", Fill::Vertical, 0.5f, true, whole / 2, {300, 250}, {300, 350}},
        {"nothing at zero", Fill::Vertical, 0.0f, false, 0, {-1, -1}, {300, 300}},
        {"an amount past the end is all of it", Fill::Horizontal, 1.5f, false, whole, {490, 390}, {-1, -1}},
        {"a quarter turn: the top right", Fill::Radial360, 0.25f, false, whole / 4, {450, 220}, {450, 380}},
        {"half a turn: the right half", Fill::Radial360, 0.5f, false, whole / 2, {450, 380}, {150, 380}},
        {"three quarters: all but the top left", Fill::Radial360, 0.75f, false, whole * 3 / 4, {150, 380}, {150, 220}},
        {"a quarter anticlockwise: the top left", Fill::Radial360, 0.25f, true, whole / 4, {150, 220}, {450, 220}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ke::Image image;
        image.fillMethod = c.method;
        image.fillAmount = c.amount;
        image.fillFromEnd = c.fromEnd;
        auto rects = image.visibleRects(PICTURE);
        EXPECT_NEAR(Area(rects), c.area, whole * 0.01f);
        if (c.shown.x >= 0) {
            EXPECT_TRUE(Shows(rects, c.shown.x, c.shown.y));
        }
        if (c.hidden.x >= 0) {
            EXPECT_FALSE(Shows(rects, c.hidden.x, c.hidden.y));
        }
    }
}

TEST(ImageFill, ARadialSweepGrowsWithoutEverHidingWhatItShowed) {
    ke::Image image;
    image.fillMethod = Fill::Radial360;
    float last = 0;
    for (int step = 1; step <= 40; ++step) {
        image.fillAmount = step / 40.0f;
        float area = Area(image.visibleRects(PICTURE));
        EXPECT_GE(area, last - 1) << "at " << image.fillAmount;
        last = area;
    }
    EXPECT_NEAR(last, PICTURE.w * PICTURE.h, 1);
}
