#pragma once
// The baked fonts of the build tree, loaded once for every text test.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/text/Text.hpp"

inline const ke::BitmapFont& bakedFont(int px) {
    static bool loaded = ke::TextSystem::instance().loadFonts(KESTRUNE_ASSETS_BUILD "/fonts");
    const ke::BitmapFont* f = ke::TextSystem::instance().font(px);
    if (!loaded || !f) {
        ADD_FAILURE() << "no baked " << px << " px font in " KESTRUNE_ASSETS_BUILD "/fonts";
        std::abort();
    }
    return *f;
}

// Test suites that draw: a hidden 640 x 960 window on SDL's dummy video driver with the software
// renderer, and the baked fonts.
class TextWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("text", 0, 0, 640, 960, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_TRUE(ke::Renderer::instance().init(window, true));
        bakedFont(16);
    }
    static void TearDownTestSuite() {
        ke::TextSystem::instance().clearCache();  // its textures belong to this renderer
        ke::Renderer::instance().shutdown();
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    static inline SDL_Window* window = nullptr;
};
