// The light layer: what a light lifts, where it lands on the view, and the frame drawn through the
// real renderer (SDL's dummy video driver, software renderer).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/Time.hpp"
#include "engine/light/Light2D.hpp"
#include "engine/scene/Scene.hpp"

namespace ke {
namespace {

const LightView VIEW{64, 48, 0, 0, 16};  // 4 x 3 units around the origin
const Color DARK{0.1f, 0.1f, 0.15f, 1};

float lum(Color c) { return c.r + c.g + c.b; }

// The view pixel whose centre is nearest the world point.
std::pair<int, int> pixelOf(const LightView& v, Vec2 p) {
    int wx = static_cast<int>(std::floor(p.x * 16)), wy = static_cast<int>(std::floor(p.y * 16));
    return {wx - (v.cameraPixelX - v.width / 2), v.cameraPixelY + v.height / 2 - 1 - wy};
}

TEST(LightMap, UnlitRoomNeedsNoPassAndZeroIntensityLightsNothing) {
    LightMap m;
    m.build(VIEW, Color::white(), {});
    EXPECT_FALSE(m.hasDarkness());
    EXPECT_FALSE(m.hasGlow());
    LightSource off;
    off.intensity = 0;
    m.build(VIEW, DARK, {off});
    EXPECT_TRUE(m.hasDarkness());
    for (int y = 0; y < VIEW.height; ++y)
        for (int x = 0; x < VIEW.width; ++x) ASSERT_EQ(m.at(x, y), DARK) << x << "," << y;
    m.build(VIEW, Color::white(), {off});
    EXPECT_FALSE(m.hasDarkness() || m.hasGlow());
}

TEST(LightMap, LightIsBrightestAtItsCentreFallsOffInBandsAndEndsAtItsRadius) {
    struct Case {
        const char* name;
        LightStyle style;
    };
    for (const Case& c : {Case{"dithered bands", {}}, Case{"flat bands", {4, false, 1}}, Case{"smooth", {0, false, 1}}}) {
        SCOPED_TRACE(c.name);
        LightSource torch;
        torch.position = {0.5f, -0.25f};
        torch.radius = 1;
        torch.innerRadius = 0.25f;
        LightMap m;
        m.build(VIEW, DARK, {torch}, c.style);
        auto [cx, cy] = pixelOf(VIEW, torch.position);
        EXPECT_NEAR(m.at(cx, cy).r, 1, 1e-5f) << "full light inside the inner radius";
        EXPECT_FALSE(m.hasGlow());
        // Ring averages fall with distance; outside the radius is the room's darkness.
        float prev = 1e9f;
        for (int ring = 0; ring < 16; ring += 4) {
            float sum = 0;
            int n = 0;
            for (int y = 0; y < VIEW.height; ++y)
                for (int x = 0; x < VIEW.width; ++x) {
                    float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
                    if (d >= ring && d < ring + 4) sum += lum(m.at(x, y)), ++n;
                }
            float avg = sum / static_cast<float>(n);
            EXPECT_LT(avg, prev + 1e-5f) << "ring " << ring;
            prev = avg;
        }
        EXPECT_LT(prev, lum(m.at(cx, cy)));
        EXPECT_EQ(m.at(cx + 17, cy), DARK);
        EXPECT_EQ(m.at(cx, cy - 17), DARK);
        if (c.style.bands > 0) {
            // Flat levels: every lift is a whole number of bands.
            for (int x = cx; x < cx + 16; ++x) {
                float lift = (m.at(x, cy).r - DARK.r) / (1 - DARK.r) * static_cast<float>(c.style.bands);
                EXPECT_NEAR(lift, std::round(lift), 1e-4f) << x;
            }
        }
    }
}

TEST(LightMap, LightLandsWhereTheWorldPassDrawsThatPointAsTheCameraMoves) {
    // Camera at (3.5, -2) units; the light at (4, -1.5) is 8 art pixels right of and above the centre.
    LightView v{64, 48, 56, -32, 16};
    LightSource l;
    l.position = {4, -1.5f};
    l.radius = 0.5f;
    LightMap m;
    m.build(v, DARK, {l}, {0, false, 1});
    int bx = 0, by = 0;
    float best = -1;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            if (lum(m.at(x, y)) > best) best = lum(m.at(x, y)), bx = x, by = y;
    // Column 32 + 8 starts at the light's x; the light's corner has rows above it up to 24 - 8.
    EXPECT_TRUE(bx == 39 || bx == 40) << bx;
    EXPECT_TRUE(by == 15 || by == 16) << by;
}

TEST(LightMap, ColouredAndOverBrightLights) {
    LightSource stone;
    stone.color = {0.2f, 1.0f, 0.6f, 1};
    stone.intensity = 1;
    LightSource sword;
    sword.position = {-1, 0};
    sword.intensity = 1.5f;
    sword.innerRadius = 0.25f;
    LightMap m;
    m.build(VIEW, DARK, {stone}, {0, false, 1});
    auto [sx, sy] = pixelOf(VIEW, {0, 0});
    Color c = m.at(sx, sy);
    EXPECT_GT(c.g, c.r + 0.5f);
    EXPECT_FALSE(m.hasGlow());
    // In a lit room a plain light changes nothing; only the part above 1 is drawn, as a glow.
    m.build(VIEW, Color::white(), {stone}, {0, false, 1});
    EXPECT_FALSE(m.hasDarkness() || m.hasGlow());
    m.build(VIEW, Color::white(), {sword}, {0, false, 1});
    EXPECT_FALSE(m.hasDarkness());
    EXPECT_TRUE(m.hasGlow());
    auto [wx, wy] = pixelOf(VIEW, sword.position);
    EXPECT_NEAR(m.at(wx, wy).r, 1.5f, 1e-5f);
}

TEST(Light2D, FlickerStaysWithinItsAmountAndRepeats) {
    Scene scene("Room");
    auto& o = scene.createObject("Torch");
    o.setPosition({2, 3});
    auto& l = o.addComponent<Light2D>();
    l.intensity = 0.8f;
    l.flicker = 0.3f;
    float lo = 1, hi = 0;
    for (int i = 0; i < 600; ++i) {
        double t = i / 60.0;
        LightSource s = l.sourceAt(t);
        lo = std::min(lo, s.intensity);
        hi = std::max(hi, s.intensity);
        EXPECT_EQ(s.intensity, l.sourceAt(t).intensity);
        EXPECT_EQ(s.position, (Vec2{2, 3}));
    }
    EXPECT_GE(lo, 0.8f * 0.7f - 1e-5f);
    EXPECT_LE(hi, 0.8f + 1e-5f);
    EXPECT_GT(hi - lo, 0.05f) << "it flickers";
    l.flicker = 0;
    EXPECT_EQ(l.sourceAt(1.234).intensity, 0.8f);
}

TEST(Light2D, IntensityAndRadiusTweenFromTheirCurrentValuesAndStopWithTheLight) {
    Tweens::killAll();
    auto scene = std::make_unique<Scene>("Room");
    auto& l = scene->createObject("Sword").addComponent<Light2D>();
    l.intensity = 0.5f;
    l.tweenIntensity(1.5f, 2);
    l.tweenRadius(5, 1);
    l.intensity = 0.7f;  // changed before the tween first runs: it starts from here
    Tweens::update(0, 0);
    Tweens::update(1, 1);
    EXPECT_NEAR(l.intensity, 0.7f + (1.5f - 0.7f) / 2, 1e-4f);
    EXPECT_NEAR(l.radius, 5, 1e-4f);
    scene.reset();  // the light is gone; its tween must not touch it
    Tweens::update(0.5f, 0.5f);
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

// ---- Through the renderer ----------------------------------------------------------------------

class LightDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("light", 0, 0, 400, 600, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(Renderer::instance().init(window, true));
    }
    static void TearDownTestSuite() {
        Renderer::instance().shutdown();
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // One frame: a white floor over the view, then the light layer; the window's pixels.
    std::vector<uint8_t> frame(GlobalLight2D& g) {
        Renderer& r = Renderer::instance();
        r.camera().position = {0, 0};
        r.beginFrame();
        r.fillWorld({-20, -20, 40, 40}, Color::white());
        g.renderWorld(r);
        r.endWorldPass();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        r.present();
        width = w;
        return px;
    }
    int lumAt(const std::vector<uint8_t>& px, Vec2 world) {
        Vec2 ref = Renderer::instance().worldToReference(world);
        Vec2 win = Renderer::instance().referenceToWindow(ref);
        size_t i = (static_cast<size_t>(win.y) * static_cast<size_t>(width) + static_cast<size_t>(win.x)) * 4;
        return px[i] + px[i + 1] + px[i + 2];
    }
    static inline SDL_Window* window = nullptr;
    int width = 0;
};

TEST_F(LightDraw, DarkRoomIsDarkenedExceptUnderItsLightsAndALitRoomIsLeftAlone) {
    Scene scene("Room");
    auto& room = scene.createObject("Lighting");
    auto& g = room.addComponent<GlobalLight2D>();
    auto& torch = scene.createObject("Torch");
    torch.setPosition({2, 1});
    auto& l = torch.addComponent<Light2D>();
    l.radius = 2;

    auto lit = frame(g);
    EXPECT_EQ(g.passesLastFrame(), 0) << "a lit room: nothing drawn";
    EXPECT_EQ(lumAt(lit, {-3, -4}), 3 * 255);
    l.intensity = 1.5f;
    frame(g);
    EXPECT_EQ(g.passesLastFrame(), 1) << "an over-bright light in a lit room: the glow only";

    g.intensity = 0.2f;
    l.intensity = 1;
    auto dark = frame(g);
    EXPECT_EQ(g.passesLastFrame(), 1);
    EXPECT_LT(lumAt(dark, {-3, -4}), 3 * 60) << "darkness away from the light";
    EXPECT_GT(lumAt(dark, {2.03f, 1.03f}), 3 * 240) << "full light at the torch";
    int mid = lumAt(dark, {3, 1});
    EXPECT_GT(mid, lumAt(dark, {-3, -4}));
    EXPECT_LT(mid, lumAt(dark, {2.03f, 1.03f}));

    // The torch goes out with its object; the same frame twice is drawn the same.
    torch.setActive(false);
    auto out = frame(g);
    EXPECT_LT(lumAt(out, {2.03f, 1.03f}), 3 * 60);
    EXPECT_EQ(out, frame(g));
}

}  // namespace
}  // namespace ke
