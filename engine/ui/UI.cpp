#include "engine/ui/UI.hpp"

#include <algorithm>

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

void Image::draw(Renderer& r, Rect abs, float alpha) {
    Color c = color.withAlpha(color.a * alpha);
    if (!region.valid()) r.fillScreen(abs, c);
    else if (nineSliceBorder > 0) r.drawScreenNineSlice(region, abs, nineSliceBorder, pixelScale, c);
    else r.drawScreen(region, abs, c);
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
    return a.x <= 0 && a.y <= 0 && a.x + a.w >= Renderer::REFERENCE_WIDTH && a.y + a.h >= Renderer::REFERENCE_HEIGHT;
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
