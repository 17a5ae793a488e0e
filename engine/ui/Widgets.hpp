#pragma once
// More UI widgets on top of UI.hpp: a text label (drawn with the baked bitmap fonts), a slider, a
// toggle with its one-of-many group, and a one-line text field with keyboard focus.
//
//   auto& label = obj.addComponent<ke::Label>();    // on an object with a UIRect
//   label.text = "BGM"; label.style.size = 56; label.style.align = ke::TextAlign::Center;
//
//   auto& s = obj.addComponent<ke::Slider>();       // minValue..maxValue, drawn as track + fill + knob
//   s.onValueChanged = [](float v) { ... };         // fires on every change, also from setValue()
//
//   auto& t = obj.addComponent<ke::Toggle>();       // t.group = &group; group.allowSwitchOff = false
//   t.onValueChanged = [](bool on) { ... };         // fires on every change, also from setIsOn()
//
//   auto& f = obj.addComponent<ke::InputField>();   // a tap focuses it; typed text goes to the focused field
//   ke::InputField::focused()->insert("12");
#include <functional>
#include <string>
#include <vector>

#include "engine/text/Text.hpp"
#include "engine/ui/UI.hpp"

namespace ke {

class Label : public UIGraphic {
public:
    std::string text;
    TextStyle style;
    bool wrap = true;  // wrap at the rect's width
    Label() { raycastTarget = false; }
    void draw(Renderer& r, Rect abs, float alpha) override;
};

class Slider : public UIGraphic, public PointerHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;  // false: display only (still drawn)
    Color trackColor = Color::rgb8(40, 34, 60), fillColor = Color::rgb8(226, 186, 84), knobColor = Color::rgb8(250, 244, 226);
    TextureRegion trackArt, fillArt, knobArt;  // optional art: nine-slice track and fill, knob
    int artBorder = 3;
    float artScale = 4;  // reference pixels per art pixel
    std::function<void(float)> onValueChanged;

    float value() const { return _value; }
    // Clamps (and rounds with wholeNumbers); fires onValueChanged when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;

    void draw(Renderer& r, Rect abs, float alpha) override;
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

private:
    float clampValue(float v) const;
    void setFromPointer(Vec2 p);
    float _value = 0;
};

class Toggle;

// At most one toggle of a group is on (exactly one when allowSwitchOff is false).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    std::vector<Toggle*> toggles;
    void notifyOn(Toggle* on);
    bool anyOn() const;
};

class Toggle : public UIGraphic, public PointerHandler {
public:
    ToggleGroup* group = nullptr;
    bool interactable = true;
    std::function<void(bool)> onValueChanged;
    Color boxColor = Color::rgb8(40, 34, 60), checkColor = Color::rgb8(226, 186, 84);
    TextureRegion offArt, onArt;  // optional: drawn at the rect's height, keeping the art's aspect
    float artScale = 4;           // reference pixels per art pixel
    // Where the art sits in the rect's room to spare (0: left / top, 1: right / bottom): by default
    // at the left, centred in height, with a caption beside it; {0.5, 0} puts it above a caption.
    Vec2 artAlign{0, 0.5f};

    bool isOn() const { return _isOn; }
    // Fires onValueChanged when the state changes; turning on turns the group's others off.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on) { _isOn = on; }
    void draw(Renderer& r, Rect abs, float alpha) override;
    void onPointerClick(const PointerEvent&) override;
    // Taps it as a pointer would (the automation driver).
    void click();

private:
    bool _isOn = false;
};

class InputField : public UIGraphic, public PointerHandler {
public:
    std::string text;
    std::string placeholder;
    size_t maxLength = 16;
    TextStyle style;
    Color background = Color::rgb8(250, 244, 226), textColor = Color::rgb8(30, 24, 40);
    std::function<void(const std::string&)> onValueChanged;

    // The field that receives typed text, or null.
    static InputField* focused();
    void focus();
    void blur();
    bool hasFocus() const { return focused() == this; }
    void insert(const std::string& utf8);  // at the end, up to maxLength code points
    void backspace();

    void update() override;  // reads this frame's typed text and Backspace while focused
    void onDestroy() override;
    void draw(Renderer& r, Rect abs, float alpha) override;
    void onPointerClick(const PointerEvent&) override { focus(); }
};

}  // namespace ke
