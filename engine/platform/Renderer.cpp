#include "engine/platform/Renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace ke {

Texture::~Texture() {
    if (_tex) SDL_DestroyTexture(_tex);
}

Renderer& Renderer::instance() {
    static Renderer r;
    return r;
}

bool Renderer::init(SDL_Window* window, bool software) {
    _window = window;
    Uint32 flags = software ? SDL_RENDERER_SOFTWARE : (SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    _renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
    if (!_renderer && !software) _renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!_renderer) {
        Log::error(std::string("renderer: ") + SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    updateViewport();
    return true;
}

void Renderer::shutdown() {
    _cache.clear();
    if (_worldTarget) SDL_DestroyTexture(_worldTarget);
    if (_scaledTarget) SDL_DestroyTexture(_scaledTarget);
    _worldTarget = _scaledTarget = nullptr;
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
}

TexturePtr Renderer::loadTexture(const std::string& path) {
    for (auto& [p, t] : _cache)
        if (p == path) return t;
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        Log::error("texture " + path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "cannot read"));
        return nullptr;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    std::memcpy(pixels.data(), data, pixels.size() * 4);
    stbi_image_free(data);
    auto tex = createTexture(w, h, pixels);
    if (tex) _cache.emplace_back(path, tex);
    return tex;
}

TexturePtr Renderer::createTexture(int w, int h, const std::vector<uint32_t>& rgba) {
    if (!_renderer || w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::error(std::string("texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return std::make_shared<Texture>(t, w, h);
}

void Renderer::clearTextureCache() {
    // Textures still in use stay alive through their shared pointers.
    _cache.clear();
}

void Renderer::updateViewport() {
    SDL_GetRendererOutputSize(_renderer, &_windowW, &_windowH);
    if (_windowW <= 0 || _windowH <= 0) _windowW = 640, _windowH = 960;
    // Largest 2:3 rectangle that fits, centred; the rest is letterbox.
    int w = _windowW, h = _windowW * 3 / 2;
    if (h > _windowH) {
        h = _windowH;
        w = _windowH * 2 / 3;
    }
    _viewport = {(_windowW - w) / 2, (_windowH - h) / 2, w, h};
    _refScale = static_cast<float>(w) / REFERENCE_WIDTH;
}

Vec2 Renderer::viewSizeWorld() const {
    float hh = _camera.halfHeight;
    float aspect = _viewport.h > 0 ? static_cast<float>(_viewport.w) / _viewport.h : 2.0f / 3.0f;
    return {hh * 2 * aspect, hh * 2};
}

void Renderer::ensureTargets() {
    Vec2 view = viewSizeWorld();
    int ww = static_cast<int>(std::ceil(view.x * PIXELS_PER_UNIT)) + 2;
    int wh = static_cast<int>(std::ceil(view.y * PIXELS_PER_UNIT)) + 2;
    ww += ww & 1;
    wh += wh & 1;
    float artW = view.x * PIXELS_PER_UNIT;
    int factor = std::max(1, static_cast<int>(std::floor(_viewport.w / artW + 1e-4f)));
    if (ww == _worldW && wh == _worldH && factor == _factor && _worldTarget) return;
    if (_worldTarget) SDL_DestroyTexture(_worldTarget);
    if (_scaledTarget) SDL_DestroyTexture(_scaledTarget);
    _worldW = ww;
    _worldH = wh;
    _factor = factor;
    _worldTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ww, wh);
    _scaledTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ww * factor, wh * factor);
    SDL_SetTextureScaleMode(_worldTarget, SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(_scaledTarget, SDL_ScaleModeLinear);
}

void Renderer::beginFrame() {
    _drawCalls = 0;
    updateViewport();
    ensureTargets();
    _camPxX = static_cast<int>(std::lround(_camera.position.x * PIXELS_PER_UNIT));
    _camPxY = static_cast<int>(std::lround(_camera.position.y * PIXELS_PER_UNIT));
    SDL_SetRenderTarget(_renderer, _worldTarget);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    _inWorldPass = true;
}

void Renderer::endWorldPass() {
    _inWorldPass = false;
    SDL_SetRenderTarget(_renderer, _scaledTarget);
    SDL_RenderCopy(_renderer, _worldTarget, nullptr, nullptr);
    SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    Vec2 view = viewSizeWorld();
    float visW = view.x * PIXELS_PER_UNIT * _factor, visH = view.y * PIXELS_PER_UNIT * _factor;
    SDL_Rect src{static_cast<int>(std::lround((_worldW * _factor - visW) / 2)),
                 static_cast<int>(std::lround((_worldH * _factor - visH) / 2)), static_cast<int>(std::lround(visW)),
                 static_cast<int>(std::lround(visH))};
    SDL_Rect dst{_viewport.x, _viewport.y, _viewport.w, _viewport.h};
    SDL_RenderCopy(_renderer, _scaledTarget, &src, &dst);
    _drawCalls += 2;
}

void Renderer::present() { SDL_RenderPresent(_renderer); }

Vec2 Renderer::windowToReference(Vec2 p) const {
    return {(p.x - _viewport.x) / _refScale, (p.y - _viewport.y) / _refScale};
}
Vec2 Renderer::referenceToWindow(Vec2 r) const { return {r.x * _refScale + _viewport.x, r.y * _refScale + _viewport.y}; }

Vec2 Renderer::worldToReference(Vec2 world) const {
    Vec2 view = viewSizeWorld();
    float sx = REFERENCE_WIDTH / view.x, sy = REFERENCE_HEIGHT / view.y;
    return {REFERENCE_WIDTH / 2 + (world.x - _camera.position.x) * sx, REFERENCE_HEIGHT / 2 - (world.y - _camera.position.y) * sy};
}

Vec2 Renderer::referenceToWorld(Vec2 ref) const {
    Vec2 view = viewSizeWorld();
    float sx = REFERENCE_WIDTH / view.x, sy = REFERENCE_HEIGHT / view.y;
    return {_camera.position.x + (ref.x - REFERENCE_WIDTH / 2) / sx, _camera.position.y - (ref.y - REFERENCE_HEIGHT / 2) / sy};
}

static void setTint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, c.r8(), c.g8(), c.b8());
    SDL_SetTextureAlphaMod(t, c.a8());
}

void Renderer::drawWorld(const TextureRegion& region, Vec2 pos, Vec2 pivot, Color tint, bool flipX, Vec2 scale, float rot) {
    if (!region.valid() || tint.a <= 0) return;
    // Whole art pixels: the sprite's pivot lands on a pixel corner, relative to the snapped camera.
    int px = static_cast<int>(std::lround(pos.x * PIXELS_PER_UNIT)) - _camPxX + _worldW / 2;
    int py = _worldH / 2 - (static_cast<int>(std::lround(pos.y * PIXELS_PER_UNIT)) - _camPxY);
    int w = static_cast<int>(std::lround(region.src.w * std::fabs(scale.x)));
    int h = static_cast<int>(std::lround(region.src.h * std::fabs(scale.y)));
    int pivX = static_cast<int>(std::lround(pivot.x * w)), pivY = static_cast<int>(std::lround(pivot.y * h));
    SDL_Rect dst{px - pivX, py - (h - pivY), w, h};
    if (dst.x > _worldW || dst.y > _worldH || dst.x + w < 0 || dst.y + h < 0) return;
    SDL_Rect src{region.src.x, region.src.y, region.src.w, region.src.h};
    setTint(region.texture->sdl(), tint);
    int flip = (flipX != (scale.x < 0) ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
    if (rot != 0 || flip) {
        SDL_Point center{pivX, h - pivY};
        SDL_RenderCopyEx(_renderer, region.texture->sdl(), &src, &dst, -rot, &center, static_cast<SDL_RendererFlip>(flip));
    } else {
        SDL_RenderCopy(_renderer, region.texture->sdl(), &src, &dst);
    }
    ++_drawCalls;
}

void Renderer::fillWorld(Rect r, Color c) {
    int x0 = static_cast<int>(std::lround(r.x * PIXELS_PER_UNIT)) - _camPxX + _worldW / 2;
    int x1 = static_cast<int>(std::lround((r.x + r.w) * PIXELS_PER_UNIT)) - _camPxX + _worldW / 2;
    int y0 = _worldH / 2 - (static_cast<int>(std::lround((r.y + r.h) * PIXELS_PER_UNIT)) - _camPxY);
    int y1 = _worldH / 2 - (static_cast<int>(std::lround(r.y * PIXELS_PER_UNIT)) - _camPxY);
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    SDL_SetRenderDrawColor(_renderer, c.r8(), c.g8(), c.b8(), c.a8());
    SDL_RenderFillRect(_renderer, &dst);
    ++_drawCalls;
}

void Renderer::drawWorldOverlay(const TexturePtr& texture, Color tint, int blendMode) {
    if (!texture) return;
    setTint(texture->sdl(), tint);
    SDL_SetTextureBlendMode(texture->sdl(), static_cast<SDL_BlendMode>(blendMode));
    SDL_RenderCopy(_renderer, texture->sdl(), nullptr, nullptr);
    ++_drawCalls;
}

static SDL_FRect toWindow(const Renderer& r, Rect dst) {
    Vec2 a = r.referenceToWindow({dst.x, dst.y});
    return {a.x, a.y, dst.w * r.referenceScale(), dst.h * r.referenceScale()};
}

void Renderer::drawScreen(const TextureRegion& region, Rect dst, Color tint, bool flipX, float rot) {
    if (!region.valid() || tint.a <= 0) return;
    SDL_FRect d = toWindow(*this, dst);
    // Snap to whole window pixels so pixel art keeps even edges.
    d.x = std::round(d.x);
    d.y = std::round(d.y);
    d.w = std::round(d.w);
    d.h = std::round(d.h);
    SDL_Rect src{region.src.x, region.src.y, region.src.w, region.src.h};
    setTint(region.texture->sdl(), tint);
    if (flipX || rot != 0)
        SDL_RenderCopyExF(_renderer, region.texture->sdl(), &src, &d, rot, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    else
        SDL_RenderCopyF(_renderer, region.texture->sdl(), &src, &d);
    ++_drawCalls;
}

void Renderer::fillScreen(Rect dst, Color c) {
    if (c.a <= 0) return;
    SDL_FRect d = toWindow(*this, dst);
    SDL_SetRenderDrawColor(_renderer, c.r8(), c.g8(), c.b8(), c.a8());
    SDL_RenderFillRectF(_renderer, &d);
    ++_drawCalls;
}

void Renderer::drawScreenNineSlice(const TextureRegion& region, Rect dst, int border, float pixelScale, Color tint) {
    if (!region.valid()) return;
    const IRect& s = region.src;
    int b = std::min({border, s.w / 2, s.h / 2});
    float bd = b * pixelScale;
    float sx[4] = {0, static_cast<float>(b), static_cast<float>(s.w - b), static_cast<float>(s.w)};
    float sy[4] = {0, static_cast<float>(b), static_cast<float>(s.h - b), static_cast<float>(s.h)};
    float dx[4] = {dst.x, dst.x + bd, dst.x + dst.w - bd, dst.x + dst.w};
    float dy[4] = {dst.y, dst.y + bd, dst.y + dst.h - bd, dst.y + dst.h};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            TextureRegion part{region.texture, {s.x + static_cast<int>(sx[i]), s.y + static_cast<int>(sy[j]),
                                                static_cast<int>(sx[i + 1] - sx[i]), static_cast<int>(sy[j + 1] - sy[j])}};
            drawScreen(part, {dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]}, tint);
        }
}

void Renderer::pushClip(Rect ref) {
    _clips.push_back(ref);
    applyClip();
}
void Renderer::popClip() {
    if (!_clips.empty()) _clips.pop_back();
    applyClip();
}
void Renderer::applyClip() {
    if (_clips.empty()) {
        SDL_RenderSetClipRect(_renderer, nullptr);
        return;
    }
    SDL_FRect f = toWindow(*this, _clips.back());
    SDL_Rect r{static_cast<int>(std::floor(f.x)), static_cast<int>(std::floor(f.y)), static_cast<int>(std::ceil(f.w)),
               static_cast<int>(std::ceil(f.h))};
    SDL_RenderSetClipRect(_renderer, &r);
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
    w = _windowW;
    h = _windowH;
    rgba.resize(static_cast<size_t>(w) * h * 4);
    return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(), w * 4) == 0;
}

bool Renderer::screenshot(const std::string& pngPath) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!readPixels(px, w, h)) {
        Log::error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    if (!stbi_write_png(pngPath.c_str(), w, h, 4, px.data(), w * 4)) {
        Log::error("screenshot: cannot write " + pngPath);
        return false;
    }
    return true;
}

}  // namespace ke
