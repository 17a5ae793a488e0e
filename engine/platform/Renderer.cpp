#include "engine/platform/Renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>

#include "engine/core/Log.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace ke {

namespace {
std::atomic<uint64_t> nextTextureId{1};
constexpr size_t MAX_SCALED_PIXELS = 4u << 20;   // 16 MB of pre-scaled screen art at most
constexpr uint64_t SCALED_COPY_FRAMES = 300;      // dropped after 5 s unused

bool thirtyTwoBit(uint32_t format) { return SDL_BYTESPERPIXEL(format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(format); }
}  // namespace

Texture::Texture(SDL_Texture* t, int w, int h) : _tex(t), _w(w), _h(h), _id(nextTextureId++) {}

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
    SDL_RendererInfo info{};
    _software = SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    Log::line(std::string("renderer: ") + (info.name ? info.name : "?") + (_software ? " (software)" : ""));
    _frameFormat = SDL_GetWindowPixelFormat(window);
    if (!thirtyTwoBit(_frameFormat)) _frameFormat = SDL_PIXELFORMAT_ARGB8888;
    updateViewport();
    return true;
}

void Renderer::shutdown() {
    _cache.clear();
    for (auto& [key, c] : _scaled) SDL_DestroyTexture(c.copy);
    _scaled.clear();
    _scaledPixels = 0;
    if (_worldTarget) SDL_DestroyTexture(_worldTarget);
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
    _worldTarget = _frameTexture = nullptr;
    _worldW = _worldH = _frameW = _frameH = 0;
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
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    bool opaque = true;
    for (size_t i = 0; i < argb.size(); ++i) {
        uint32_t p = rgba[i];  // bytes R, G, B, A
        argb[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        opaque = opaque && (p >> 24) == 0xFF;
    }
    // Art with transparency is stored as 0xAARRGGBB, the window's channel order (the software
    // renderer blends fastest without a channel swap); opaque art in the window's own format, so
    // that drawing it is a plain copy.
    uint32_t format = opaque ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888};
    SDL_Texture* t = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::error(std::string("texture: ") + SDL_GetError());
        return nullptr;
    }
    if (format == SDL_PIXELFORMAT_ARGB8888) {
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
    } else {
        std::vector<uint32_t> converted(argb.size());
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4, format, converted.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, converted.data(), w * 4);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    auto tex = std::make_shared<Texture>(t, w, h);
    tex->setOpaque(opaque);
    if (_software) tex->keepPixels(std::move(argb));
    return tex;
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

int Renderer::zoomFactor() const {
    // The largest whole number of window pixels per art pixel that still shows the camera's view.
    float artH = _camera.halfHeight * 2 * PIXELS_PER_UNIT;
    if (!(artH > 0) || _viewport.h <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor(_viewport.h / artH + 1e-4f)));
}

Vec2 Renderer::viewSizeWorld() const {
    // Pixel perfect: every art pixel is zoomFactor() window pixels square, so the view is the
    // viewport at that zoom (at least the camera's height, a little more where the window is taller).
    float unit = static_cast<float>(zoomFactor() * PIXELS_PER_UNIT);
    if (_viewport.w <= 0 || _viewport.h <= 0) return {_camera.halfHeight * 2 * 2.0f / 3.0f, _camera.halfHeight * 2};
    return {_viewport.w / unit, _viewport.h / unit};
}

void Renderer::ensureTargets() {
    int factor = zoomFactor();
    // The view in art pixels, rounded up, a pixel of margin each side and even (so the camera sits
    // on a pixel corner at the centre).
    int ww = (_viewport.w + factor - 1) / factor + 2, wh = (_viewport.h + factor - 1) / factor + 2;
    ww += ww & 1;
    wh += wh & 1;
    if (ww != _worldW || wh != _worldH || factor != _factor || !_worldTarget) {
        if (_worldTarget) SDL_DestroyTexture(_worldTarget);
        _worldW = ww;
        _worldH = wh;
        _factor = factor;
        // An opaque picture: copied, never blended.
        _worldTarget = SDL_CreateTexture(_renderer, _software ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888},
                                         SDL_TEXTUREACCESS_TARGET, ww, wh);
        SDL_SetTextureScaleMode(_worldTarget, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(_worldTarget, SDL_BLENDMODE_NONE);
        _worldPixels.assign(static_cast<size_t>(ww) * wh, 0);
        _frameW = 0;
    }
    if (!_software || (_frameW == _viewport.w && _frameH == _viewport.h && _frameTexture)) return;
    if (_frameTexture) SDL_DestroyTexture(_frameTexture);
    _frameW = _viewport.w;
    _frameH = _viewport.h;
    _frameTexture = SDL_CreateTexture(_renderer, _frameFormat, SDL_TEXTUREACCESS_STREAMING, _frameW, _frameH);
    SDL_SetTextureBlendMode(_frameTexture, SDL_BLENDMODE_NONE);
    // The world target's centre is the camera; the viewport's centre shows it.
    int offX = (_worldW * _factor - _frameW) / 2;
    _columnOf.resize(static_cast<size_t>(_frameW));
    for (int x = 0; x < _frameW; ++x) _columnOf[static_cast<size_t>(x)] = (x + offX) / _factor;
}

void Renderer::beginFrame(bool drawWorld) {
    _drawCalls = 0;
    updateViewport();
    _worldDrawn = drawWorld;
    _camPxX = static_cast<int>(std::lround(_camera.position.x * PIXELS_PER_UNIT));
    _camPxY = static_cast<int>(std::lround(_camera.position.y * PIXELS_PER_UNIT));
    if (!drawWorld) return;
    ensureTargets();
    SDL_SetRenderTarget(_renderer, _worldTarget);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
}

void Renderer::endWorldPass() {
    if (_worldDrawn && _software) upscaleWorldToWindow();
    if (_worldDrawn) SDL_SetRenderTarget(_renderer, nullptr);
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    if (!_worldDrawn) return;
    SDL_Rect vp{_viewport.x, _viewport.y, _viewport.w, _viewport.h};
    if (_software && _frameTexture) {
        SDL_RenderCopy(_renderer, _frameTexture, nullptr, &vp);
    } else {
        // The GPU scales by the whole factor; the viewport clips the margin.
        SDL_Rect dst{vp.x + vp.w / 2 - _worldW * _factor / 2, vp.y + vp.h / 2 - _worldH * _factor / 2, _worldW * _factor,
                     _worldH * _factor};
        SDL_RenderSetClipRect(_renderer, &vp);
        SDL_RenderCopy(_renderer, _worldTarget, nullptr, &dst);
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
    ++_drawCalls;
}

void Renderer::upscaleWorldToWindow() {
    if (!_frameTexture || SDL_RenderReadPixels(_renderer, nullptr, _frameFormat, _worldPixels.data(), _worldW * 4) != 0) return;
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_frameTexture, nullptr, &out, &pitch) != 0) return;
    const int f = _factor, offY = (_worldH * f - _frameH) / 2;
    const size_t rowBytes = static_cast<size_t>(_frameW) * 4;
    auto* base = static_cast<uint8_t*>(out);
    // Each art row is widened once; the window rows it covers are copies of that one.
    for (int y = 0; y < _frameH;) {
        int sy = (y + offY) / f;
        int rows = std::min(f - (y + offY) % f, _frameH - y);
        const uint32_t* src = _worldPixels.data() + static_cast<size_t>(sy) * _worldW;
        auto* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * pitch);
        for (int x = 0; x < _frameW; ++x) dst[x] = src[_columnOf[static_cast<size_t>(x)]];
        for (int r = 1; r < rows; ++r) std::memcpy(base + static_cast<size_t>(y + r) * pitch, dst, rowBytes);
        y += rows;
    }
    SDL_UnlockTexture(_frameTexture);
}

void Renderer::present() {
    SDL_RenderPresent(_renderer);
    ++_frame;
    if (_frame % 60 == 0 || _scaledPixels > MAX_SCALED_PIXELS) dropUnusedScaledCopies();
}

size_t Renderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    uint64_t h = k.texture * 0x9E3779B97F4A7C15ull;
    for (int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.w, k.h, static_cast<int>(k.flipX)})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h);
}

const Renderer::ScaledCopy* Renderer::scaledCopy(const TextureRegion& region, int w, int h, bool flipX) {
    const Texture& t = *region.texture;
    ScaledKey key{t.id(), region.src, w, h, flipX};
    if (auto it = _scaled.find(key); it != _scaled.end()) {
        it->second.lastFrame = _frame;
        return &it->second;
    }
    const IRect& s = region.src;
    if (t.pixels().size() < static_cast<size_t>(t.width()) * t.height() || s.x < 0 || s.y < 0 || s.x + s.w > t.width() ||
        s.y + s.h > t.height() || static_cast<size_t>(w) * h > MAX_SCALED_PIXELS)
        return nullptr;
    // Nearest neighbour, sampling each window pixel's centre.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    std::vector<int> cols(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x) {
        int sx = static_cast<int>((static_cast<int64_t>(2 * x + 1) * s.w) / (2 * w));
        cols[static_cast<size_t>(x)] = s.x + (flipX ? s.w - 1 - sx : sx);
    }
    for (int y = 0; y < h; ++y) {
        int sy = s.y + static_cast<int>((static_cast<int64_t>(2 * y + 1) * s.h) / (2 * h));
        const uint32_t* row = t.pixels().data() + static_cast<size_t>(sy) * t.width();
        uint32_t* out = px.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) out[x] = row[cols[static_cast<size_t>(x)]];
    }
    // Opaque art (window frames, bars) is kept in the window's format and copied, not blended.
    bool opaque = std::all_of(px.begin(), px.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
    uint32_t format = opaque ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888};
    SDL_Texture* copy = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!copy) return nullptr;
    if (opaque && format != SDL_PIXELFORMAT_ARGB8888) {
        std::vector<uint32_t> converted(px.size());
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4, format, converted.data(), w * 4);
        px.swap(converted);
    }
    SDL_UpdateTexture(copy, nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    auto& entry = _scaled.emplace(key, ScaledCopy{copy, w * h, _frame, opaque}).first->second;
    _scaledPixels += static_cast<size_t>(w) * h;
    return &entry;
}

void Renderer::dropUnusedScaledCopies() {
    // Copies not drawn for a while go; over the budget, the least recently drawn go first.
    std::vector<std::pair<uint64_t, ScaledKey>> byAge;
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (_frame - it->second.lastFrame > SCALED_COPY_FRAMES) {
            SDL_DestroyTexture(it->second.copy);
            _scaledPixels -= static_cast<size_t>(it->second.pixels);
            it = _scaled.erase(it);
        } else {
            byAge.emplace_back(it->second.lastFrame, it->first);
            ++it;
        }
    }
    if (_scaledPixels <= MAX_SCALED_PIXELS) return;
    std::sort(byAge.begin(), byAge.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [age, key] : byAge) {
        if (_scaledPixels <= MAX_SCALED_PIXELS / 2 || age == _frame) break;
        auto it = _scaled.find(key);
        SDL_DestroyTexture(it->second.copy);
        _scaledPixels -= static_cast<size_t>(it->second.pixels);
        _scaled.erase(it);
    }
}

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

static void setTint(SDL_Texture* t, Color c, bool opaque = false) {
    SDL_SetTextureColorMod(t, c.r8(), c.g8(), c.b8());
    SDL_SetTextureAlphaMod(t, c.a8());
    if (opaque) SDL_SetTextureBlendMode(t, c.a8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
    setTint(region.texture->sdl(), tint, region.texture->opaque());
    int flip = (flipX != (scale.x < 0) ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
    if (rot != 0 || flip) {
        SDL_Point center{pivX, h - pivY};
        SDL_RenderCopyEx(_renderer, region.texture->sdl(), &src, &dst, -rot, &center, static_cast<SDL_RendererFlip>(flip));
    } else {
        SDL_RenderCopy(_renderer, region.texture->sdl(), &src, &dst);
    }
    ++_drawCalls;
}

void Renderer::fill(const SDL_Rect* rect, const SDL_FRect* frect, Color c) {
    // An opaque fill is a plain store, not a blend.
    uint8_t a = c.a8();
    if (a == 0) return;
    if (a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r8(), c.g8(), c.b8(), a);
    if (rect) SDL_RenderFillRect(_renderer, rect);
    else SDL_RenderFillRectF(_renderer, frect);
    if (a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    ++_drawCalls;
}

void Renderer::fillWorld(Rect r, Color c) {
    int x0 = static_cast<int>(std::lround(r.x * PIXELS_PER_UNIT)) - _camPxX + _worldW / 2;
    int x1 = static_cast<int>(std::lround((r.x + r.w) * PIXELS_PER_UNIT)) - _camPxX + _worldW / 2;
    int y0 = _worldH / 2 - (static_cast<int>(std::lround((r.y + r.h) * PIXELS_PER_UNIT)) - _camPxY);
    int y1 = _worldH / 2 - (static_cast<int>(std::lround(r.y * PIXELS_PER_UNIT)) - _camPxY);
    SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
    fill(&dst, nullptr, c);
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
    if (d.w <= 0 || d.h <= 0) return;
    SDL_Rect src{region.src.x, region.src.y, region.src.w, region.src.h};
    int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
    if (_software && rot == 0 && (w != src.w || h != src.h) && !region.texture->pixels().empty())
        if (const ScaledCopy* copy = scaledCopy(region, w, h, flipX)) {
            setTint(copy->copy, tint, copy->opaque);
            SDL_Rect out{static_cast<int>(d.x), static_cast<int>(d.y), w, h};
            SDL_RenderCopy(_renderer, copy->copy, nullptr, &out);
            ++_drawCalls;
            return;
        }
    setTint(region.texture->sdl(), tint, region.texture->opaque());
    if (flipX || rot != 0)
        SDL_RenderCopyExF(_renderer, region.texture->sdl(), &src, &d, rot, nullptr, flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    else
        SDL_RenderCopyF(_renderer, region.texture->sdl(), &src, &d);
    ++_drawCalls;
}

void Renderer::fillScreen(Rect dst, Color c) {
    if (c.a <= 0) return;
    SDL_FRect d = toWindow(*this, dst);
    fill(nullptr, &d, c);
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
