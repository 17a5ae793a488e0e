#include "engine/ui/UI.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/Scene.hpp"

namespace ke {

Rect UIRect::absolute() const {
    Rect r = rect;
    for (GameObject* p = gameObject().parent(); p; p = p->parent()) {
        if (auto* pr = p->getComponent<UIRect>()) {
            Rect a = pr->absolute();
            r.x += a.x;
            r.y += a.y;
            break;
        }
    }
    return r;
}

void Image::drawWhole(Renderer& r, Rect abs, Color c) const {
    if (!region.valid()) r.fillScreen(abs, c);
    else if (nineSliceBorder > 0) r.drawScreenNineSlice(region, abs, nineSliceBorder, pixelScale, c);
    else if (wholePixels && r.referenceScale() > 0) {
        float s = r.referenceScale();
        float fit = std::min(abs.w / static_cast<float>(region.src.w), abs.h / static_cast<float>(region.src.h)) * s;
        float k = std::max(1.0f, std::floor(fit + 1e-3f));  // window pixels per art pixel
        float w = static_cast<float>(region.src.w) * k / s, h = static_cast<float>(region.src.h) * k / s;
        r.drawScreen(region, {abs.x + (abs.w - w) / 2, abs.y + (abs.h - h) / 2, w, h}, c);
    } else r.drawScreen(region, abs, c);
}

void Image::draw(Renderer& r, Rect abs, float alpha) {
    Color c = color.withAlpha(color.a * alpha);
    if (fillMethod == FillMethod::None || fillAmount >= 1) {
        drawWhole(r, abs, c);
        return;
    }
    // The whole picture drawn through each visible part, so nine-slice art keeps its frame.
    for (const Rect& part : visibleRects(abs)) {
        r.pushClip(part);
        drawWhole(r, abs, c);
        r.popClip();
    }
}

std::vector<Rect> Image::visibleRects(Rect abs) const {
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    if (fillMethod == FillMethod::None || amount >= 1) return {abs};
    if (amount <= 0 || abs.w <= 0 || abs.h <= 0) return {};
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            float w = abs.w * amount;
            return {{fillFromEnd ? abs.x + abs.w - w : abs.x, abs.y, w, abs.h}};
        }
        case FillMethod::Vertical: {
            float h = abs.h * amount;
            return {{abs.x, fillFromEnd ? abs.y : abs.y + abs.h - h, abs.w, h}};
        }
        case FillMethod::Radial360: break;
        case FillMethod::None: return {abs};
    }
    // Clockwise from the top: the swept part of each column is one run, from the top down on the
    // right half and from the bottom up on the left half.
    const float sweep = amount * 6.2831853f;
    const float cx = abs.x + abs.w / 2, cy = abs.y + abs.h / 2;
    const float s = std::sin(sweep), co = std::cos(sweep);
    std::vector<Rect> out;
    for (float x = abs.x; x < abs.x + abs.w; x += RADIAL_STRIP) {
        float w = std::min(RADIAL_STRIP, abs.x + abs.w - x);
        float dx = x + w / 2 - cx;
        if (fillFromEnd) dx = -dx;  // anticlockwise: the mirror image
        float top = abs.y, bottom = abs.y + abs.h;
        // Where the edge of the swept part crosses this column (screen y grows downwards).
        auto edge = [&] { return cy - dx * co / s; };
        if (dx >= 0) {
            if (sweep < 3.1415927f) bottom = std::clamp(edge(), abs.y, abs.y + abs.h);
        } else {
            if (sweep <= 3.1415927f) continue;
            top = std::clamp(edge(), abs.y, abs.y + abs.h);
        }
        if (bottom - top > 0) out.push_back({x, top, w, bottom - top});
    }
    return out;
}

void Button::onPointerDown(const PointerEvent&) {
    if (!interactable) return;
    _pressed = true;
    if (pressed.valid())
        if (auto* img = gameObject().getComponent<Image>()) img->region = pressed;
}

void Button::onPointerUp(const PointerEvent&) {
    _pressed = false;
    if (normal.valid())
        if (auto* img = gameObject().getComponent<Image>()) img->region = normal;
}

void Button::onPointerClick(const PointerEvent&) { click(); }

void Button::click() {
    if (!interactable || !UISystem::interactable(gameObject())) return;
    if (onClick) onClick();
}

namespace {
void drawTree(Renderer& r, GameObject& o, float alpha) {
    if (!o.activeInHierarchy()) return;
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled()) alpha *= g->alpha;
    if (alpha <= 0.001f) return;
    if (auto* rect = o.getComponent<UIRect>()) {
        for (auto& c : o.components())
            if (auto* gr = dynamic_cast<UIGraphic*>(c.get()); gr && gr->enabled()) gr->draw(r, rect->absolute(), alpha);
    }
    for (auto& ch : o.children()) drawTree(r, *ch, alpha);
}

// Depth-first, last drawn first: the topmost element under the point.
GameObject* hitTree(GameObject& o, Vec2 p) {
    if (!o.activeInHierarchy()) return nullptr;
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return nullptr;
    for (auto it = o.children().rbegin(); it != o.children().rend(); ++it)
        if (auto* h = hitTree(**it, p)) return h;
    auto* rect = o.getComponent<UIRect>();
    if (!rect) return nullptr;
    for (auto& c : o.components())
        if (auto* gr = dynamic_cast<UIGraphic*>(c.get()); gr && gr->enabled() && gr->raycastTarget && rect->absolute().contains(p))
            return &o;
    return nullptr;
}
}  // namespace

void Canvas::renderScreen(Renderer& r) { drawTree(r, gameObject(), 1.0f); }

bool Canvas::coversScreen() const {
    const GameObject& o = gameObject();
    auto* rect = o.getComponent<UIRect>();
    auto* image = o.getComponent<Image>();
    if (!rect || !image || !image->enabled() || image->region.valid() || image->color.a < 1) return false;
    if (UISystem::effectiveAlpha(o) < 1) return false;
    Rect a = rect->absolute();
    Rect screen = Renderer::instance().screenReference();
    return a.x <= screen.x && a.y <= screen.y && a.x + a.w >= screen.x + screen.w && a.y + a.h >= screen.y + screen.h;
}

UISystem& UISystem::instance() {
    static UISystem s;
    return s;
}

float UISystem::effectiveAlpha(const GameObject& o) {
    float a = 1;
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* g = p->getComponent<CanvasGroup>(); g && g->enabled()) a *= g->alpha;
    return a;
}

bool UISystem::blocksRaycasts(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* g = p->getComponent<CanvasGroup>(); g && g->enabled() && !g->blocksRaycasts) return false;
    return true;
}

bool UISystem::interactable(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (auto* g = p->getComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
    return true;
}

GameObject* UISystem::hitTest(Vec2 ref, PointerHandler** handler) const {
    auto canvases = SceneManager::instance().findObjectsOfType<Canvas>();
    std::erase_if(canvases, [](Canvas* c) { return !c->isActiveAndEnabled(); });
    std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortOrder > b->sortOrder; });
    for (Canvas* c : canvases) {
        if (GameObject* hit = hitTree(c->gameObject(), ref)) {
            if (handler) {
                *handler = nullptr;
                for (GameObject* o = hit; o && !*handler; o = o->parent())
                    for (auto& comp : o->components())
                        if (auto* h = dynamic_cast<PointerHandler*>(comp.get()); h && comp->enabled()) {
                            *handler = h;
                            break;
                        }
            }
            return hit;
        }
    }
    return nullptr;
}

void UISystem::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (!enabled) {
        // Presses under way are let go, so no button stays pressed and no stick stays held.
        PointerEvent up{PointerEvent::Type::Up, 0, {-1, -1}};
        for (auto& [finger, press] : _presses)
            if (press.handler && !press.alive.expired()) {
                up.fingerId = finger;
                press.handler->onPointerUp(up);
            }
        _presses.clear();
        _unhandledFingers.clear();
    }
}

void UISystem::route() {
    _unhandled.clear();
    if (!_enabled) return;
    for (const PointerEvent& e : Input::instance().pointerEvents()) {
        if (e.type == PointerEvent::Type::Down) {
            PointerHandler* h = nullptr;
            GameObject* hit = hitTest(e.position, &h);
            if (!hit) {
                _unhandledFingers[e.fingerId] = true;
                _unhandled.push_back(e);
                continue;
            }
            GameObject* owner = nullptr;
            if (h)
                for (GameObject* o = hit; o; o = o->parent())
                    for (auto& comp : o->components())
                        if (dynamic_cast<PointerHandler*>(comp.get()) == h) owner = o;
            _presses[e.fingerId] = {owner ? owner->aliveToken() : AliveToken{}, h, owner};
            if (h && owner && interactable(*owner)) h->onPointerDown(e);
            continue;
        }
        if (_unhandledFingers.count(e.fingerId)) {
            _unhandled.push_back(e);
            if (e.type == PointerEvent::Type::Up) _unhandledFingers.erase(e.fingerId);
            continue;
        }
        auto it = _presses.find(e.fingerId);
        if (it == _presses.end()) continue;
        Press press = it->second;
        bool alive = press.handler && !press.alive.expired() && press.object && press.object->activeInHierarchy();
        if (e.type == PointerEvent::Type::Move) {
            if (alive) press.handler->onDrag(e);
        } else {
            _presses.erase(it);
            if (!alive) continue;
            press.handler->onPointerUp(e);
            PointerHandler* again = nullptr;
            GameObject* hit = hitTest(e.position, &again);
            bool over = false;
            for (GameObject* o = hit; o; o = o->parent()) over |= o == press.object;
            if (over && again == press.handler && interactable(*press.object)) press.handler->onPointerClick(e);
        }
    }
}

}  // namespace ke
