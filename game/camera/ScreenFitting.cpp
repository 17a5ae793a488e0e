#include "game/camera/ScreenFitting.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/platform/Renderer.hpp"
#include "game/camera/CameraController.hpp"

namespace {
std::optional<ke::Rect>& safeArea() {
    static std::optional<ke::Rect> area;
    return area;
}
bool approximately(float a, float b) {
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::epsilon() * 8);
}
}  // namespace

ke::Rect DeviceScreen::SafeArea() {
    return safeArea().value_or(ke::Renderer::instance().screenReference());
}
void DeviceScreen::SetSafeArea(ke::Rect area) { safeArea() = area; }
void DeviceScreen::ClearSafeArea() { safeArea().reset(); }

bool DeviceScreen::ParseSafeArea(const std::string& text, ke::Rect& out) {
    std::istringstream in(text);
    float v[4];
    char comma;
    for (int i = 0; i < 4; ++i) {
        if (!(in >> v[i])) return false;
        if (i < 3 && !(in >> comma && comma == ',')) return false;
    }
    std::string rest;
    if (in >> rest) return false;
    if (v[2] <= 0 || v[3] <= 0) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

float CameraSizeUpdater::HalfHeightFor(BaseType type, float baseWidth, float baseHeight, float ppu, float aspect) {
    float baseSize = baseHeight / ppu / 2;
    float baseAspect = baseHeight / baseWidth;
    switch (type) {
        case BaseType::Height: return baseSize;
        case BaseType::Width: return baseSize * aspect / baseAspect;
        case BaseType::Both: return baseAspect > aspect ? baseSize : baseSize * aspect / baseAspect;
    }
    return baseSize;
}

bool CameraSizeUpdater::Fit(float w, float h) {
    if (w <= 0 || h <= 0) return false;
    float aspect = h / w;
    if (approximately(aspect, _currentAspect)) return false;
    _currentAspect = aspect;
    _halfHeight = HalfHeightFor(_baseType, _baseWidth, _baseHeight, _pixelPerUnit, aspect);
    if (auto* cam = gameObject().getComponent<MainCamera>()) cam->halfHeight = _halfHeight;
    return true;
}

void CameraSizeUpdater::FitToScreen() {
    auto& r = ke::Renderer::instance();
    // The picture the game draws into: the viewport (the window less any letterbox).
    ke::IRect vp = r.ready() ? r.viewport() : ke::IRect{0, 0, 1280, 1920};
    Fit(static_cast<float>(vp.w), static_cast<float>(vp.h));
}

void CameraSizeUpdater::start() { FitToScreen(); }
void CameraSizeUpdater::update() {
    if (_isAlwaysUpdate) FitToScreen();
}

bool SafeAreaPanel::Apply(ke::Rect area) {
    auto* rect = gameObject().getComponent<ke::UIRect>();
    if (!rect) return false;
    if (_applied && area.x == m_currentArea.x && area.y == m_currentArea.y && area.w == m_currentArea.w &&
        area.h == m_currentArea.h)
        return false;
    // The parent is the full-screen canvas: the panel's rectangle is the area itself.
    ke::Rect parent{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT};
    if (auto* p = gameObject().parent())
        if (auto* pr = p->getComponent<ke::UIRect>()) parent = pr->absolute();
    rect->rect = {area.x - parent.x, area.y - parent.y, area.w, area.h};
    m_currentArea = area;
    _applied = true;
    return true;
}

void SafeArea::awake() {
    if (auto* g = gameObject().getComponent<ke::CanvasGroup>()) g->alpha = 1;
}

void FullScreenRect::Apply() {
    auto* rect = gameObject().getComponent<ke::UIRect>();
    if (!rect) return;
    ke::Rect screen = ke::Renderer::instance().screenReference();
    ke::Vec2 origin;
    if (auto* p = gameObject().parent())
        if (auto* pr = p->getComponent<ke::UIRect>()) origin = {pr->absolute().x, pr->absolute().y};
    rect->rect = {screen.x - origin.x, screen.y - origin.y, screen.w, screen.h};
}

void AnchoredRect::Apply() {
    auto* rect = gameObject().getComponent<ke::UIRect>();
    auto* parent = gameObject().parent() ? gameObject().parent()->getComponent<ke::UIRect>() : nullptr;
    if (!rect || !parent) return;
    ke::Rect p = parent->rect;
    switch (corner) {
        case Corner::BottomLeft: rect->rect = {margin.x, p.h - margin.y - size.y, size.x, size.y}; break;
        case Corner::BottomRight: rect->rect = {p.w - margin.x - size.x, p.h - margin.y - size.y, size.x, size.y}; break;
        case Corner::Stretch: rect->rect = {margin.x, margin.y, p.w - 2 * margin.x, p.h - 2 * margin.y}; break;
    }
}
