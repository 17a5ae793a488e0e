#include "engine/platform/App.hpp"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/tween/Tween.hpp"

namespace ke {
namespace {
std::map<SDL_FingerID, int> g_fingerIds;  // SDL finger -> our small id (1, 2, ...); the mouse is 0

int fingerIdFor(SDL_FingerID f, bool release) {
    auto it = g_fingerIds.find(f);
    int id;
    if (it == g_fingerIds.end()) {
        id = 1;
        for (;;) {
            bool used = false;
            for (auto& [k, v] : g_fingerIds) used |= v == id;
            if (!used) break;
            ++id;
        }
        g_fingerIds[f] = id;
    } else {
        id = it->second;
    }
    if (release) g_fingerIds.erase(f);
    return id;
}

template <class T>
void sortStable(std::vector<T*>& v, auto less) {
    std::stable_sort(v.begin(), v.end(), less);
}
}  // namespace

App& App::instance() {
    static App app;
    return app;
}

IRect fitWindowToArea(int w, int h, IRect area) {
    // Room for the title bar and the frame, which the usable area does not count.
    constexpr int DECORATION = 40, MARGIN = 16;
    int maxW = std::max(1, area.w - 2 * MARGIN), maxH = std::max(1, area.h - DECORATION - 2 * MARGIN);
    w = std::max(1, w), h = std::max(1, h);
    if (w > maxW || h > maxH) {
        double k = std::min(static_cast<double>(maxW) / w, static_cast<double>(maxH) / h);
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
    return {area.x + (area.w - w) / 2, area.y + DECORATION + (area.h - DECORATION - h) / 2, w, h};
}

bool App::init(const AppConfig& config) {
    _config = config;
    if (config.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    if (config.softwareRenderer || config.headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::error(std::string("SDL: ") + SDL_GetError());
        return false;
    }
    if (!config.headless) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    Uint32 flags = SDL_WINDOW_RESIZABLE | (config.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
#ifdef __EMSCRIPTEN__
    // The pictures are flat: no depth buffer, which the browser would clear over every device
    // pixel of the canvas each frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
    IRect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), config.width, config.height};
    SDL_Rect usable;
    // A shown window fits the screen it opens on (the first display), title bar and all.
    if (!config.headless && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        place = fitWindowToArea(config.width, config.height, {usable.x, usable.y, usable.w, usable.h});
    _window = SDL_CreateWindow(config.title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (!_window) {
        Log::error(std::string("window: ") + SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(_window, 160, 240);
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas in CSS and gives the game its size in the screen's own pixels
    // (kestrune_resize), so that the backing store is the device's pixels. SDL's own handler of
    // the page's resizes would set the canvas back to its CSS size, and SDL has already taken the
    // CSS size at creation: the page's size is the one that counts (nor is the canvas a desktop
    // window to fit to a screen).
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, 0, nullptr);
    SDL_SetWindowSize(_window, config.width, config.height);
#endif
    if (!Renderer::instance().init(_window, config.softwareRenderer || config.headless)) return false;
    Tweens::setDefaultEase(Ease::Linear);
    return true;
}

void App::shutdown() {
    SceneManager::instance().clearAll();
    Tweens::killAll();
    Renderer::instance().shutdown();
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    SDL_Quit();
}

void App::moveTaskToBack() {
    if (_background) return;
    _background = true;
    Input::instance().releaseAll();
    for (auto& h : backgroundHooks) h(true);
    Log::line("app: moved to the background");
    if (_window && !_config.headless) SDL_MinimizeWindow(_window);
}

bool App::resizeWindow(int width, int height) {
    if (!_window) return false;
    SDL_SetWindowSize(_window, width, height);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return w == width && h == height;
}

void App::returnToForeground() {
    if (!_background) return;
    _background = false;
    _resumed = true;
    for (auto& h : backgroundHooks) h(false);
    Log::line("app: back in the foreground");
}

void App::requestScreenshot(const std::string& path, std::function<void(bool)> done) {
    _screenshots.emplace_back(path, std::move(done));
}

void App::pumpEvents() {
    auto& in = Input::instance();
    auto& r = Renderer::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: _quit = true; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                in.pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                           r.windowToReference({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                in.pointer(PointerEvent::Type::Move, 0, r.windowToReference({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                Vec2 win{e.tfinger.x * r.windowWidth(), e.tfinger.y * r.windowHeight()};
                auto type = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                            : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                     : PointerEvent::Type::Move;
                in.pointer(type, fingerIdFor(e.tfinger.fingerId, e.type == SDL_FINGERUP), r.windowToReference(win));
                break;
            }
            case SDL_KEYDOWN:
                if (!e.key.repeat) in.keyDown(e.key.keysym.sym);
                break;
            case SDL_KEYUP: in.keyUp(e.key.keysym.sym); break;
            case SDL_TEXTINPUT: in.text(e.text.text); break;
            case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                static const std::map<int, PadButton> map{
                    {SDL_CONTROLLER_BUTTON_A, PadButton::A}, {SDL_CONTROLLER_BUTTON_B, PadButton::B},
                    {SDL_CONTROLLER_BUTTON_X, PadButton::X}, {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
                    {SDL_CONTROLLER_BUTTON_START, PadButton::Start}, {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
                    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DPadUp}, {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DPadDown},
                    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DPadLeft}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DPadRight},
                    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
                    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder}};
                auto it = map.find(e.cbutton.button);
                if (it != map.end()) in.padButton(it->second, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            case SDL_CONTROLLERAXISMOTION:
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) in.padAxis(0, e.caxis.value / 32767.0f);
                if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) in.padAxis(1, e.caxis.value / 32767.0f);
                break;
            case SDL_APP_WILLENTERBACKGROUND: moveTaskToBack(); break;
            case SDL_APP_DIDENTERFOREGROUND: returnToForeground(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) moveTaskToBack();
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED) returnToForeground();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.releaseAll();
                break;
            default: break;
        }
    }
}

void App::runFrame(double realSeconds) {
    pumpEvents();
    auto& scenes = SceneManager::instance();
    if (_background) {
        Input::instance().beginFrame();
        return;
    }
    double dt = _config.virtualClock ? Time::FIXED_STEP : std::clamp(realSeconds, 0.0, MAX_FRAME_SECONDS);
    if (_resumed) {
        // Back from the background: carry on from where we were, no burst of catch-up steps.
        dt = Time::FIXED_STEP;
        _accumulator = 0;
        _resumed = false;
    }
    Time::advanceFrame(dt);
    scenes.processLoads();

    _accumulator += Time::deltaTime();
    int steps = 0;
    while (_accumulator + 1e-9 >= Time::FIXED_STEP && steps < MAX_CATCH_UP_STEPS) {
        scenes.fixedUpdate();
        for (auto& h : fixedStepHooks) h();
        _accumulator -= Time::FIXED_STEP;
        ++steps;
    }
    if (_accumulator >= Time::FIXED_STEP) _accumulator = 0;  // too far behind: drop the lag
    _stepsLastFrame = steps;
    _fixedSteps += static_cast<uint64_t>(steps);

    for (auto& h : preUpdateHooks) h();
    scenes.update();
    Tweens::update(Time::deltaTime(), Time::realDeltaTime());
    scenes.lateUpdate();
    for (auto& h : postUpdateHooks) h();
    if (!_config.drawOnlyWhenAsked || !_screenshots.empty()) render();
    else Renderer::instance().followWindow();  // the view's size still follows the window's
    scenes.endOfFrame();
    Input::instance().beginFrame();
}

void App::render() {
    auto& r = Renderer::instance();
    auto& scenes = SceneManager::instance();
    auto screen = scenes.findObjectsOfType<ScreenRenderable>();
    std::erase_if(screen, [](ScreenRenderable* s) { return !s->isActiveAndEnabled(); });
    sortStable(screen, [](ScreenRenderable* a, ScreenRenderable* b) { return a->sortOrder < b->sortOrder; });
    // Under an opaque cover nothing shows: start from the topmost cover and leave the world out.
    size_t first = 0;
    bool covered = false;
    for (size_t i = screen.size(); i-- > 0 && !covered;)
        if (screen[i]->coversScreen()) {
            first = i;
            covered = true;
        }
    r.beginFrame(!covered);
    if (!covered) {
        auto world = scenes.findObjectsOfType<WorldRenderable>();
        std::erase_if(world, [](WorldRenderable* w) { return !w->isActiveAndEnabled(); });
        std::vector<std::pair<WorldRenderable*, float>> keyed;
        keyed.reserve(world.size());
        for (auto* w : world) keyed.emplace_back(w, w->sortY());
        std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
            if (a.first->sortingLayer != b.first->sortingLayer) return a.first->sortingLayer < b.first->sortingLayer;
            if (a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
            return a.second > b.second;  // higher on the map is further back
        });
        for (auto& [w, y] : keyed) w->renderWorld(r);
    }
    r.endWorldPass();
    for (size_t i = first; i < screen.size(); ++i) screen[i]->renderScreen(r);
    for (auto& h : overlayHooks) h();
    for (auto& [path, done] : _screenshots) {
        bool ok = r.screenshot(path);
        if (done) done(ok);
    }
    _screenshots.clear();
    r.present();
}

bool App::renderAndCapture(const std::string& path) {
    bool ok = false;
    requestScreenshot(path, [&ok](bool result) { ok = result; });
    render();
    return ok;
}

#ifdef __EMSCRIPTEN__
// The page: the browser calls a frame at its display's rate, and this returns only to the browser.
void App::run(const std::function<void()>& beforeFrame) {
    static std::function<void()> frame;
    frame = [this, beforeFrame, freq = SDL_GetPerformanceFrequency(), last = SDL_GetPerformanceCounter()]() mutable {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        if (beforeFrame) beforeFrame();
        if (_quit) {
            emscripten_cancel_main_loop();
            return;
        }
        runFrame(dt);
    };
    emscripten_set_main_loop_arg([](void* f) { (*static_cast<std::function<void()>*>(f))(); }, &frame, 0, 1);
}
#else
void App::run(const std::function<void()>& beforeFrame) {
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!_quit) {
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        if (beforeFrame) beforeFrame();
        if (_quit) break;
        if (_background && !_config.headless) {
            SDL_WaitEventTimeout(nullptr, 100);
            runFrame(dt);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        runFrame(dt);
        if (!_config.headless) {
            // Pace to the target rate when vsync does not.
            double frame = 1.0 / _targetFrameRate;
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000));
        }
    }
}
#endif

}  // namespace ke
