// The web build's hooks for the page around the game (web/kestrune-page.js): the state the
// automation driver's `dump state` gives, as JSON (the browser test and the bench read it), and
// the phone's leaving and coming back (the page hidden, the back gesture) as on a phone.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "engine/platform/App.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/StateDump.hpp"

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* kestrune_state() {
    static std::string text;
    text = StateDump::Get().Build().dump();
    return text.c_str();
}

// The page was hidden, or the player used the back gesture: the game pauses as when the phone
// sends it to the background.
EMSCRIPTEN_KEEPALIVE void kestrune_background() { ke::App::instance().moveTaskToBack(); }
// The page is seen again and touched: the game goes on where it was.
EMSCRIPTEN_KEEPALIVE void kestrune_foreground() { ke::App::instance().returnToForeground(); }
EMSCRIPTEN_KEEPALIVE int kestrune_in_background() { return ke::App::instance().inBackground() ? 1 : 0; }
// The page took a new size (the phone turned, the browser's bars came or went): the window, and
// with it the camera's fitting, follows.
EMSCRIPTEN_KEEPALIVE void kestrune_resize(int width, int height) { ke::App::instance().resizeWindow(width, height); }
// The screen's safe area (notches, rounded corners, the home bar) for the new shape, in reference
// pixels; the panels that keep the buttons inside it follow on the next frame.
EMSCRIPTEN_KEEPALIVE void kestrune_safe_area(float x, float y, float w, float h) {
    if (w > 0 && h > 0) DeviceScreen::SetSafeArea({x, y, w, h});
}
}
#endif
