#pragma once
// UI canvases drawn in the screen pass, in reference pixels (1280 x 1920, origin top-left).
//
//   Canvas (ScreenRenderable, sortOrder)        the window layer; disabled = not drawn, not hit
//     CanvasGroup (alpha, blocksRaycasts)       fades and blocks a subtree
//     UIRect (rect relative to the parent)      where an element is
//     Image / other UIGraphic                   what is drawn, and what pointers hit
//     Button / other PointerHandler             what reacts (found on the hit object or above it)
//
// Pointer events go to the topmost hit element of the topmost canvas; an element hit without a
// handler swallows the event, so a full-screen image blocks everything under it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/GameObject.hpp"

namespace ke {

class UIRect : public Component {
public:
    Rect rect;  // relative to the parent UIRect's top-left (or the reference screen)
    UIRect() = default;
    explicit UIRect(Rect r) : rect(r) {}
    Rect absolute() const;  // in reference pixels
};

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool blocksRaycasts = true;
    bool interactable = true;
};

class UIGraphic : public Component {
public:
    bool raycastTarget = true;
    virtual void draw(Renderer& r, Rect abs, float alpha) = 0;
};

class Image : public UIGraphic {
public:
    // How much of the picture shows: all of it, or a part growing with `fillAmount` (0 to 1)
    // from the left, from the bottom, or clockwise from the top around the centre.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    static constexpr float RADIAL_STRIP = 8;  // reference pixels per column of a radial reveal

    Color color = Color::white();
    TextureRegion region;   // none: a solid fill in `color`
    int nineSliceBorder = 0;
    float pixelScale = 4;   // reference pixels per texture pixel for nine-slice art
    // Pixel art kept crisp: drawn at the largest whole number of window pixels per art pixel that
    // fits the rect, centred in it, instead of stretched to the rect.
    bool wholePixels = false;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    bool fillFromEnd = false;  // from the right, from the top, or anticlockwise
    void draw(Renderer& r, Rect abs, float alpha) override;
    // The parts of `abs` the fill shows (the whole rectangle when nothing is hidden).
    std::vector<Rect> visibleRects(Rect abs) const;

private:
    void drawWhole(Renderer& r, Rect abs, Color c) const;
};

// Receives pointer events for its object and its children.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
};

class Button : public Component, public PointerHandler {
public:
    std::function<void()> onClick;
    bool interactable = true;
    TextureRegion normal, pressed;  // optional art swapped on the sibling Image
    bool isPressed() const { return _pressed; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
    // Presses the button as a tap would (the automation driver's `button` command).
    void click();

private:
    bool _pressed = false;
};

class Canvas : public ScreenRenderable {
public:
    void renderScreen(Renderer& r) override;
    // A solid, fully opaque fill over the whole reference screen on the canvas itself (the cover).
    bool coversScreen() const override;
};

// Routing of pointer events to UI handlers; installed as a frame hook by the app.
class UISystem {
public:
    static UISystem& instance();
    void route();  // this frame's pointer events
    // The topmost hit element at a point, or null; `handler` gets the handler that would react.
    GameObject* hitTest(Vec2 ref, PointerHandler** handler = nullptr) const;
    // The canvas-group alpha and blocking of an object (product up the chain).
    static float effectiveAlpha(const GameObject& o);
    static bool blocksRaycasts(const GameObject& o);
    static bool interactable(const GameObject& o);
    // Pointers pressed on nothing in the UI (the world area): the floating joystick listens here.
    const std::vector<PointerEvent>& unhandledEvents() const { return _unhandled; }
    void reset() { _presses.clear(); }
    // Touch input to the UI on or off (an event running may switch it off). While off, pointer
    // events reach no UI element and no world handler.
    void setEnabled(bool enabled);
    bool enabled() const { return _enabled; }

private:
    struct Press {
        AliveToken alive;
        PointerHandler* handler;
        GameObject* object;
    };
    std::map<int, Press> _presses;
    std::vector<PointerEvent> _unhandled;
    std::map<int, bool> _unhandledFingers;
    bool _enabled = true;
};

}  // namespace ke
