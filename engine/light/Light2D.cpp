#include "engine/light/Light2D.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/scene/Scene.hpp"

namespace ke {

namespace {

// The registries are never destroyed: lights may still be let go by scenes torn down at exit,
// after function-local statics of this file would be gone.
std::vector<Light2D*>& lights() {
    static auto* v = new std::vector<Light2D*>;
    return *v;
}
std::vector<GlobalLight2D*>& globals() {
    static auto* v = new std::vector<GlobalLight2D*>;
    return *v;
}
uint32_t s_nextSeed = 1;

// Shining (or drawing) now: enabled, on an active object, not in a scene on its way out.
bool live(const Component& c) {
    if (!c.isActiveAndEnabled()) return false;
    const Scene* s = c.gameObject().scene();
    return !s || !s->unloading();
}

// Two sines at unrelated rates, in [0, 1], per seed.
float flickerNoise(double t, uint32_t seed) {
    double a = static_cast<double>(seed % 97) * 0.61, b = static_cast<double>(seed % 89) * 1.37;
    double v = 0.5 + 0.3 * std::sin(t * 5.3 + a) + 0.2 * std::sin(t * 11.9 + b);
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

}  // namespace

Light2D::Light2D() : flickerSeed(s_nextSeed++) { lights().push_back(this); }

Light2D::~Light2D() { std::erase(lights(), this); }

const std::vector<Light2D*>& Light2D::all() { return lights(); }

ValueTween<float>& Light2D::tweenIntensity(float to, float duration) {
    auto& t = Tweens::to<float>([this] { return intensity; }, [this](float v) { intensity = v; }, to, duration);
    t.setLink(aliveToken());
    return t;
}

ValueTween<float>& Light2D::tweenRadius(float to, float duration) {
    auto& t = Tweens::to<float>([this] { return radius; }, [this](float v) { radius = v; }, to, duration);
    t.setLink(aliveToken());
    return t;
}

LightSource Light2D::sourceAt(double t) const {
    LightSource s;
    s.position = gameObject().position() + offset;
    s.color = color;
    s.intensity = intensity;
    s.radius = radius;
    s.innerRadius = innerRadius;
    s.falloff = falloff;
    if (flicker > 0 && flickerRate > 0) {
        double tick = std::floor(t * flickerRate) / flickerRate;  // held between changes, as drawn frames
        float n = flickerNoise(tick, flickerSeed);
        s.intensity *= 1 - std::clamp(flicker, 0.0f, 1.0f) * n;
        s.radius *= 1 - 0.1f * std::clamp(flicker, 0.0f, 1.0f) * n;
    }
    return s;
}

GlobalLight2D::GlobalLight2D() {
    sortingLayer = SortingLayer::Overlay;
    sortingOrder = 1000;
    globals().push_back(this);
}

GlobalLight2D::~GlobalLight2D() {
    std::erase(globals(), this);
    releaseTextures();
}

void GlobalLight2D::onDestroy() { releaseTextures(); }

void GlobalLight2D::releaseTextures() {
    _mulTex.reset();
    _addTex.reset();
    _texRenderer = nullptr;
    _lastSignature.clear();
}

bool GlobalLight2D::isDark() const {
    Color a = ambient();
    return a.r8() < 255 || a.g8() < 255 || a.b8() < 255;
}

bool GlobalLight2D::build(const LightView& view, double t) {
    std::vector<LightSource> sources;
    for (Light2D* l : lights())
        if (live(*l) && l->intensity > 0 && l->radius > 0) sources.push_back(l->sourceAt(t));
    if (!isDark() && sources.empty()) {
        _lastNeeded = false;
        _lastSignature.clear();
        return false;
    }
    // Same inputs as last frame: the layer is the same.
    Color a = ambient();
    _signature = {static_cast<float>(view.width), static_cast<float>(view.height), static_cast<float>(view.cameraPixelX),
                  static_cast<float>(view.cameraPixelY), a.r, a.g, a.b, static_cast<float>(style.bands),
                  style.dither ? 1.f : 0.f, style.glowStrength};
    for (auto& s : sources) {
        float px = std::round(s.position.x * static_cast<float>(view.pixelsPerUnit));
        float py = std::round(s.position.y * static_cast<float>(view.pixelsPerUnit));
        _signature.insert(_signature.end(), {px, py, s.color.r, s.color.g, s.color.b, s.intensity, s.radius, s.innerRadius, s.falloff});
    }
    if (_signature == _lastSignature) return _lastNeeded;
    _map.build(view, a, sources, style);
    _lastSignature = _signature;
    _lastNeeded = _map.hasDarkness() || _map.hasGlow();
    return _lastNeeded;
}

void GlobalLight2D::renderWorld(Renderer& r) {
    _passes = 0;
    // One layer a frame: the first lit-up global light draws, any other stays out of the way.
    for (GlobalLight2D* g : globals())
        if (live(*g)) {
            if (g != this) return;
            break;
        }
    SDL_Renderer* sdl = r.sdl();
    if (!sdl) return;
    SDL_Texture* target = SDL_GetRenderTarget(sdl);
    if (!target) return;  // not in the world pass
    LightView view;
    if (SDL_QueryTexture(target, nullptr, nullptr, &view.width, &view.height) != 0) return;
    view.pixelsPerUnit = Renderer::PIXELS_PER_UNIT;
    view.cameraPixelX = static_cast<int>(std::lround(r.camera().position.x * Renderer::PIXELS_PER_UNIT));
    view.cameraPixelY = static_cast<int>(std::lround(r.camera().position.y * Renderer::PIXELS_PER_UNIT));

    bool sameTextures = _texRenderer == sdl && _mulTex && _mulTex->width() == view.width && _mulTex->height() == view.height;
    if (!sameTextures) releaseTextures();
    std::vector<float> before = _lastSignature;
    if (!build(view, Time::gameTime())) return;
    bool fresh = !sameTextures || before != _lastSignature;
    if (!_mulTex) {
        auto make = [&]() -> TexturePtr {
            SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, view.width, view.height);
            return t ? std::make_shared<Texture>(t, view.width, view.height) : nullptr;
        };
        _mulTex = make();
        _addTex = make();
        _texRenderer = sdl;
        if (!_mulTex || !_addTex) {
            releaseTextures();
            return;
        }
        fresh = true;
    }
    int pitch = view.width * 4;
    if (_map.hasDarkness()) {
        if (fresh) SDL_UpdateTexture(_mulTex->sdl(), nullptr, _map.multiplyPixels().data(), pitch);
        r.drawWorldOverlay(_mulTex, Color::white(), SDL_BLENDMODE_MOD);
        ++_passes;
    }
    if (_map.hasGlow()) {
        if (fresh) SDL_UpdateTexture(_addTex->sdl(), nullptr, _map.glowPixels().data(), pitch);
        r.drawWorldOverlay(_addTex, Color::white(), SDL_BLENDMODE_ADD);
        ++_passes;
    }
}

}  // namespace ke
