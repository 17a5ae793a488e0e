#include "game/devtools/DevTools.hpp"

#include <SDL.h>

#include <cstdio>
#include <deque>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/text/Text.hpp"
#include "engine/text/Utf8.hpp"
#include "game/core/StateDump.hpp"
#include "game/devtools/CharacterLab.hpp"
#include "game/services/Services.hpp"

void RegisterTalkLab();  // TalkLab.cpp

namespace DevTools {

namespace {
bool s_fps = false, s_log = false;
std::deque<double> s_frameTimes;  // real time of recent frames
struct Corner {
    std::deque<double> taps;
} s_left, s_right;

bool CountTap(Corner& c, double now) {
    c.taps.push_back(now);
    while (!c.taps.empty() && now - c.taps.front() > GESTURE_SECONDS) c.taps.pop_front();
    if (static_cast<int>(c.taps.size()) >= GESTURE_TAPS) {
        c.taps.clear();
        return true;
    }
    return false;
}

void ReadInput() {
    auto& in = ke::Input::instance();
    double now = ke::Time::realTime();
    s_frameTimes.push_back(now);
    while (s_frameTimes.size() > 2 && now - s_frameTimes.front() > 0.5) s_frameTimes.pop_front();
    if (in.keyPressed(SDLK_F3)) s_fps = !s_fps;
    if (in.keyPressed(SDLK_F4)) s_log = !s_log;
    for (auto& e : in.pointerEvents()) {
        if (e.type != ke::PointerEvent::Type::Down || e.position.y > CORNER) continue;
        if (e.position.x < CORNER && CountTap(s_left, now)) s_fps = !s_fps;
        if (e.position.x > ke::Renderer::REFERENCE_WIDTH - CORNER && CountTap(s_right, now)) s_log = !s_log;
    }
}

void Draw() {
    if (!s_fps && !s_log) return;
    auto& r = ke::Renderer::instance();
    ke::TextStyle style;
    style.size = 40;
    style.fontPixels = 12;
    style.effect = ke::TextEffect::Outline;
    if (s_fps) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f FPS", FrameRate());
        r.fillScreen({ke::Renderer::REFERENCE_WIDTH - 300, 0, 300, 64}, ke::Color::rgb8(0, 0, 0, 160));
        style.color = ke::Color::rgb8(140, 255, 140);
        style.align = ke::TextAlign::Right;
        ke::drawText(r, buf, {ke::Renderer::REFERENCE_WIDTH - 16, 12, 0, 0}, style);
    }
    if (s_log) {
        auto lines = LogLines();
        float h = 48.0f * static_cast<float>(lines.size()) + 24;
        float top = ke::Renderer::REFERENCE_HEIGHT - h;
        r.fillScreen({0, top, ke::Renderer::REFERENCE_WIDTH, h}, ke::Color::rgb8(0, 0, 0, 170));
        style.color = ke::Color::white();
        style.align = ke::TextAlign::Left;
        float y = top + 12;
        for (auto& l : lines) {
            ke::drawText(r, l, {16, y, 0, 0}, style);
            y += 48;
        }
    }
}
}  // namespace

bool FrameRateShown() { return s_fps; }
bool LogShown() { return s_log; }
void ShowFrameRate(bool on) { s_fps = on; }
void ShowLog(bool on) { s_log = on; }
bool Enabled() { return s_fps || s_log; }

float FrameRate() {
    if (s_frameTimes.size() < 2) return 0;
    double span = s_frameTimes.back() - s_frameTimes.front();
    return span > 0 ? static_cast<float>((s_frameTimes.size() - 1) / span) : 0.0f;
}

std::vector<std::string> LogLines(int max) {
    const auto& recent = ke::Log::recent();
    std::vector<std::string> out;
    size_t start = recent.size() > static_cast<size_t>(max) ? recent.size() - static_cast<size_t>(max) : 0;
    for (size_t i = start; i < recent.size(); ++i) {
        std::u32string line = ke::utf8::decode(recent[i]);
        if (line.size() > 90) line.resize(90);
        out.push_back(ke::utf8::encode(line));
    }
    return out;
}

void RegisterDevTools() {
    auto& app = ke::App::instance();
    app.preUpdateHooks.push_back(ReadInput);
    app.overlayHooks.push_back(Draw);
    StateDump::Get().Add("devtools", [] { return nlohmann::json{{"fps", s_fps}, {"log", s_log}}; });
    ScreenShot::Allowed = Enabled;  // the screenshot key works only while a tool is shown
    // The development rooms for characters and for talks.
    RegisterCharacterLab();
    RegisterTalkLab();
}

}  // namespace DevTools
