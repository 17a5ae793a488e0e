#include "engine/ui/Widgets.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/text/Utf8.hpp"

namespace ke {

// --- Label ---------------------------------------------------------------------------------------

void Label::draw(Renderer& r, Rect abs, float alpha) {
    if (text.empty()) return;
    TextStyle s = style;
    s.color = s.color.withAlpha(s.color.a * alpha);
    s.effectColor = s.effectColor.withAlpha(s.effectColor.a * alpha);
    Rect box = abs;
    if (!wrap) {
        box.w = 0;
        if (s.align == TextAlign::Center) box.x = abs.x + abs.w / 2;
        else if (s.align == TextAlign::Right) box.x = abs.x + abs.w;
    }
    drawText(r, text, box, s);
}

// --- Slider --------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    if (v == _value) return;
    _value = v;
    if (onValueChanged) onValueChanged(_value);
}

void Slider::setValueWithoutNotify(float v) { _value = clampValue(v); }

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.0f : (_value - minValue) / (maxValue - minValue);
}

void Slider::draw(Renderer& r, Rect abs, float alpha) {
    if (trackArt.valid() && fillArt.valid() && knobArt.valid()) {
        Color tint = Color::white().withAlpha(alpha);
        float trackH = static_cast<float>(trackArt.src.h) * artScale;
        Rect track{abs.x, abs.y + (abs.h - trackH) / 2, abs.w, trackH};
        r.drawScreenNineSlice(trackArt, track, artBorder, artScale, tint);
        float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
        float fillW = std::round(track.w * t / artScale) * artScale;
        if (fillW >= 2 * artBorder * artScale)
            r.drawScreenNineSlice(fillArt, {track.x, track.y, fillW, track.h}, artBorder, artScale, tint);
        float kw = static_cast<float>(knobArt.src.w) * artScale, kh = static_cast<float>(knobArt.src.h) * artScale;
        float kx = std::round((track.x + track.w * t - kw / 2) / artScale) * artScale;
        r.drawScreen(knobArt, {kx, abs.y + (abs.h - kh) / 2, kw, kh}, tint);
        return;
    }
    float trackH = std::max(8.0f, abs.h * 0.3f);
    Rect track{abs.x, abs.y + (abs.h - trackH) / 2, abs.w, trackH};
    r.fillScreen(track, trackColor.withAlpha(trackColor.a * alpha));
    float t = std::clamp(normalizedValue(), 0.0f, 1.0f);
    r.fillScreen({track.x, track.y, track.w * t, track.h}, fillColor.withAlpha(fillColor.a * alpha));
    float knobW = std::max(16.0f, abs.h * 0.5f);
    r.fillScreen({track.x + track.w * t - knobW / 2, abs.y, knobW, abs.h}, knobColor.withAlpha(knobColor.a * alpha));
}

void Slider::setFromPointer(Vec2 p) {
    auto* rect = gameObject().getComponent<UIRect>();
    if (!rect) return;
    Rect a = rect->absolute();
    float t = a.w > 0 ? std::clamp((p.x - a.x) / a.w, 0.0f, 1.0f) : 0.0f;
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    if (interactable && UISystem::interactable(gameObject())) setFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) {
    if (interactable && UISystem::interactable(gameObject())) setFromPointer(e.position);
}

// --- Toggle --------------------------------------------------------------------------------------

void ToggleGroup::notifyOn(Toggle* on) {
    for (Toggle* t : toggles)
        if (t != on && t->isOn()) t->setIsOn(false);
}

bool ToggleGroup::anyOn() const {
    return std::any_of(toggles.begin(), toggles.end(), [](Toggle* t) { return t->isOn(); });
}

void Toggle::setIsOn(bool on) {
    if (on == _isOn) return;
    _isOn = on;
    if (on && group) group->notifyOn(this);
    if (onValueChanged) onValueChanged(_isOn);
}

void Toggle::click() {
    if (!interactable || !UISystem::interactable(gameObject())) return;
    // In a group that must keep one on, tapping the one that is on leaves it on.
    if (_isOn && group && !group->allowSwitchOff) return;
    setIsOn(!_isOn);
}

void Toggle::onPointerClick(const PointerEvent&) { click(); }

void Toggle::draw(Renderer& r, Rect abs, float alpha) {
    const TextureRegion& art = _isOn ? onArt : offArt;
    if (art.valid()) {
        float w = static_cast<float>(art.src.w) * artScale, h = static_cast<float>(art.src.h) * artScale;
        r.drawScreen(art, {abs.x + (abs.w - w) * artAlign.x, abs.y + (abs.h - h) * artAlign.y, w, h}, Color::white().withAlpha(alpha));
        return;
    }
    float s = std::min(abs.w, abs.h);
    Rect box{abs.x, abs.y + (abs.h - s) / 2, s, s};
    r.fillScreen(box, boxColor.withAlpha(boxColor.a * alpha));
    if (_isOn) {
        float m = s * 0.22f;
        r.fillScreen({box.x + m, box.y + m, s - 2 * m, s - 2 * m}, checkColor.withAlpha(checkColor.a * alpha));
    }
}

// --- InputField ----------------------------------------------------------------------------------

namespace {
InputField* s_focused = nullptr;
AliveToken s_focusedAlive;  // the focused field's object, so a field destroyed with its scene is let go
}

InputField* InputField::focused() {
    if (s_focused && s_focusedAlive.expired()) s_focused = nullptr;
    return s_focused;
}

void InputField::focus() {
    s_focused = this;
    s_focusedAlive = gameObject().aliveToken();
    SDL_StartTextInput();
}

void InputField::blur() {
    if (s_focused == this) {
        s_focused = nullptr;
        SDL_StopTextInput();
    }
}

void InputField::onDestroy() { blur(); }

void InputField::insert(const std::string& utf8) {
    std::u32string cur = utf8::decode(text), add = utf8::decode(utf8);
    for (char32_t c : add) {
        if (cur.size() >= maxLength) break;
        if (c >= 0x20) cur.push_back(c);
    }
    std::string next = utf8::encode(cur);
    if (next == text) return;
    text = next;
    if (onValueChanged) onValueChanged(text);
}

void InputField::backspace() {
    std::u32string cur = utf8::decode(text);
    if (cur.empty()) return;
    cur.pop_back();
    text = utf8::encode(cur);
    if (onValueChanged) onValueChanged(text);
}

void InputField::update() {
    if (!hasFocus()) return;
    if (!gameObject().activeInHierarchy()) {
        blur();
        return;
    }
    auto& in = Input::instance();
    if (!in.textThisFrame().empty()) insert(in.textThisFrame());
    if (in.keyPressed(SDLK_BACKSPACE)) backspace();
    if (in.keyPressed(SDLK_RETURN)) blur();
}

void InputField::draw(Renderer& r, Rect abs, float alpha) {
    r.fillScreen(abs, background.withAlpha(background.a * alpha));
    if (hasFocus()) {
        Color edge = Color::rgb8(226, 186, 84).withAlpha(alpha);
        float b = 6;
        r.fillScreen({abs.x, abs.y, abs.w, b}, edge);
        r.fillScreen({abs.x, abs.y + abs.h - b, abs.w, b}, edge);
        r.fillScreen({abs.x, abs.y, b, abs.h}, edge);
        r.fillScreen({abs.x + abs.w - b, abs.y, b, abs.h}, edge);
    }
    TextStyle s = style;
    s.valign = TextVAlign::Middle;
    bool empty = text.empty();
    Color c = empty ? textColor.withAlpha(0.45f) : textColor;
    s.color = c.withAlpha(c.a * alpha);
    std::string shown = empty ? placeholder : text;
    if (hasFocus() && static_cast<int>(Time::realTime() * 2) % 2 == 0) shown = (empty ? std::string() : text) + "_";
    if (!shown.empty()) drawText(r, shown, {abs.x + 24, abs.y, abs.w - 48, abs.h}, s);
}

}  // namespace ke
