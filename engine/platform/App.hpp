#pragma once
// The frame loop and the platform around it: the SDL window (or a headless one on SDL's dummy
// driver), the event pump, the fixed physics step, per-frame updates, rendering and the
// background/foreground cycle of a phone app.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

struct SDL_Window;

namespace ke {

// A desktop window of w x h placed on a display whose usable area (less task bars and docks) is
// `area`: shrunk to fit it with a margin, keeping its shape, and centred on it.
IRect fitWindowToArea(int w, int h, IRect area);

struct AppConfig {
    std::string title = "Kestrune II";
    bool headless = false;       // no window on screen, no audio device, virtual clock
    bool virtualClock = false;   // every frame lasts exactly 1/60 s (headless and scripted runs)
    int width = 640, height = 960;
    bool softwareRenderer = false;
    // Headless runs draw a frame only when a screenshot asks for one (the game still updates every
    // frame): nobody sees the others, and drawing is most of a frame's cost.
    bool drawOnlyWhenAsked = false;
};

class App {
public:
    static constexpr int MAX_CATCH_UP_STEPS = 5;       // fixed steps at most per frame
    static constexpr double MAX_FRAME_SECONDS = 0.25;  // a longer stall drops its lag

    static App& instance();

    bool init(const AppConfig& config);
    void shutdown();
    const AppConfig& config() const { return _config; }
    // Headless: draw every frame (a test counting what is drawn), or only those a screenshot asks for.
    void setDrawOnlyWhenAsked(bool onlyWhenAsked) { _config.drawOnlyWhenAsked = onlyWhenAsked; }
    SDL_Window* window() const { return _window; }

    // One whole frame. `realSeconds` is how long the last frame took (ignored on a virtual clock).
    void runFrame(double realSeconds);
    // The interactive loop: runs frames at the target rate until quit is requested. `beforeFrame`
    // runs at the start of every frame (the automation driver feeds its input there).
    void run(const std::function<void()>& beforeFrame = {});
    void requestQuit() { _quit = true; }
    bool quitRequested() const { return _quit; }

    int targetFrameRate() const { return _targetFrameRate; }
    void setTargetFrameRate(int fps) { _targetFrameRate = fps > 0 ? fps : 60; }

    // The phone's "send to background": minimise on the desktop. The game pauses while away and
    // resumes where it was, without replaying the time it was away.
    void moveTaskToBack();
    void returnToForeground();
    // Gives the window a new size in pixels (a phone's screen shape for the driver); false if it
    // did not take it.
    bool resizeWindow(int width, int height);
    bool inBackground() const { return _background; }

    // Hooks for modules that live outside the core (physics, UI event routing, audio, overlays).
    std::vector<std::function<void()>> fixedStepHooks;  // after the components' fixed update
    std::vector<std::function<void()>> preUpdateHooks;  // after input, before updates (UI routing)
    std::vector<std::function<void()>> postUpdateHooks; // after tweens and late updates (audio)
    std::vector<std::function<void()>> overlayHooks;    // drawn last, over everything (developer tools)
    std::vector<std::function<void(bool)>> backgroundHooks;  // true when the app goes away, false on return (sound)

    // Captures the next rendered frame (before it is presented) as a PNG. The callback gets the result.
    void requestScreenshot(const std::string& path, std::function<void(bool)> done = {});

    // Draws what the game shows now, without advancing it, and saves it as a PNG.
    bool renderAndCapture(const std::string& path);

    uint64_t fixedStepsRun() const { return _fixedSteps; }
    int fixedStepsLastFrame() const { return _stepsLastFrame; }

private:
    void pumpEvents();
    void render();

    AppConfig _config;
    SDL_Window* _window = nullptr;
    bool _quit = false;
    bool _background = false;
    bool _resumed = false;
    int _targetFrameRate = 60;
    double _accumulator = 0;
    uint64_t _fixedSteps = 0;
    int _stepsLastFrame = 0;
    std::vector<std::pair<std::string, std::function<void(bool)>>> _screenshots;
};

}  // namespace ke
