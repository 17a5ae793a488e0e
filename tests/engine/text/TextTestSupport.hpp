#pragma once
// The baked fonts of the build tree, loaded once for every text test.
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
