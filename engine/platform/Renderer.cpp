#include "engine/platform/Renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/Log.hpp"
#include "engine/core/Worker.hpp"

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

// Uploads 0xAARRGGBB pixels into a texture of `format`; the window's usual 0x..RRGGBB takes them
// as they are.
void upload(SDL_Texture* t, uint32_t format, int w, int h, const std::vector<uint32_t>& argb) {
    if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
        return;
    }
    std::vector<uint32_t> converted(argb.size());
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4, format, converted.data(), w * 4);
    SDL_UpdateTexture(t, nullptr, converted.data(), w * 4);
}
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
    for (SDL_Texture** t : {&_worldTarget, &_scaledTarget, &_frameTexture})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr;
    _worldW = _worldH = _frameW = _frameH = 0;
    if (_renderer) SDL_DestroyRenderer(_renderer);
    _renderer = nullptr;
}

Renderer::Decoded Renderer::decode(const std::string& path) {
    Decoded d;
    d.path = path;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &d.w, &d.h, &n, 4);
    if (!data) {
        d.error = stbi_failure_reason() ? stbi_failure_reason() : "cannot read";
        return d;
    }
    d.argb.resize(static_cast<size_t>(d.w) * d.h);
    d.opaque = toArgb(data, d.argb.data(), d.argb.size());  // here, on the worker when decoded ahead
    stbi_image_free(data);
    return d;
}

void Renderer::prefetchImages(std::function<std::vector<std::string>()> paths) {
    finishPrefetch();  // one batch at a time: a later one starts once the one before is in
    _prefetched = std::async(AHEAD_LAUNCH, [paths = std::move(paths)] {
        std::vector<Decoded> images;
        for (const auto& p : paths()) images.push_back(decode(p));
        return images;
    });
}

void Renderer::finishPrefetch() {
    if (!_prefetched.valid()) return;
    for (auto& image : _prefetched.get()) _prefetchedImages.push_back(std::move(image));
}

bool Renderer::prefetchDone() const {
    return !_prefetched.valid() || _prefetched.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TexturePtr Renderer::loadTexture(const std::string& path) {
    for (auto& [p, t] : _cache)
        if (p == path) return t;
    finishPrefetch();
    auto ahead = std::find_if(_prefetchedImages.begin(), _prefetchedImages.end(), [&](const Decoded& d) { return d.path == path; });
    Decoded image;
    if (ahead != _prefetchedImages.end()) {
        image = std::move(*ahead);
        _prefetchedImages.erase(ahead);
    } else {
        image = decode(path);
    }
    if (image.argb.empty()) {
        Log::error("texture " + path + ": " + image.error);
        return nullptr;
    }
    auto tex = makeTexture(image.w, image.h, std::move(image.argb), image.opaque);
    if (tex) _cache.emplace_back(path, tex);
    return tex;
}

bool Renderer::toArgb(const void* rgba, uint32_t* argb, size_t count) {
    const auto* in = static_cast<const uint8_t*>(rgba);
    uint32_t all = 0xFF000000u;
    for (size_t i = 0; i < count; ++i) {
        uint32_t p;  // bytes R, G, B, A
        std::memcpy(&p, in + i * 4, 4);
        all &= p;
        argb[i] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
    return all == 0xFF000000u;
}

TexturePtr Renderer::createTexture(int w, int h, std::vector<uint32_t> pixels) {
    if (!_renderer || w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h) return nullptr;
    // Turned into 0xAARRGGBB where they are (a picture handed over is not copied again).
    pixels.resize(static_cast<size_t>(w) * h);
    bool opaque = toArgb(pixels.data(), pixels.data(), pixels.size());
    return makeTexture(w, h, std::move(pixels), opaque);
}

TexturePtr Renderer::makeTexture(int w, int h, std::vector<uint32_t> argb, bool opaque) {
    if (!_renderer) return nullptr;
    // Art with transparency is stored as 0xAARRGGBB, the window's channel order (the software
    // renderer blends fastest without a channel swap); opaque art in the window's own format, so
    // that drawing it is a plain copy.
    uint32_t format = opaque ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888};
    SDL_Texture* t = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::error(std::string("texture: ") + SDL_GetError());
        return nullptr;
    }
    upload(t, format, w, h, argb);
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
    // The world fills the whole window. The 1280 x 1920 base layout is the largest that fits,
    // centred: a taller screen has reference pixels above and below it, a wider one beside it.
    _viewport = {0, 0, _windowW, _windowH};
    _refScale = std::min(_windowW / REFERENCE_WIDTH, _windowH / REFERENCE_HEIGHT);
    _refOrigin = {(_windowW - REFERENCE_WIDTH * _refScale) / 2, (_windowH - REFERENCE_HEIGHT * _refScale) / 2};
}

Rect Renderer::screenReference() const {
    if (_refScale <= 0 || _windowW <= 0 || _windowH <= 0) return {0, 0, REFERENCE_WIDTH, REFERENCE_HEIGHT};
    return {-_refOrigin.x / _refScale, -_refOrigin.y / _refScale, _windowW / _refScale, _windowH / _refScale};
}

int Renderer::zoomFactor() const {
    // The largest whole number of window pixels per art pixel that fits the camera's view.
    float artH = _camera.halfHeight * 2 * PIXELS_PER_UNIT;
    if (!(artH > 0) || _viewport.h <= 0) return 1;
    return std::max(1, static_cast<int>(std::floor(_viewport.h / artH + 1e-4f)));
}

Vec2 Renderer::viewSizeWorld() const {
    float hh = _camera.halfHeight;
    float aspect = _viewport.h > 0 ? static_cast<float>(_viewport.w) / _viewport.h : 2.0f / 3.0f;
    return {hh * 2 * aspect, hh * 2};
}

namespace {
// The mixing loops are built twice on a PC, for its baseline and for AVX2 (twice as wide), and the
// loader picks what the processor has.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define KE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define KE_WIDE_VECTORS
#endif

// One axis of "whole factor nearest-neighbour, then the remainder smoothed": for each of `out`
// window pixels, the art pixel(s) it shows. The whole-factor picture of `world` art pixels (the
// camera at its centre) is cut to `length` pixels from `start` (as the GPU's source rectangle),
// and that is stretched over the window, sampling at pixel centres.
void smoothedTaps(std::vector<Renderer::Tap>& taps, int out, int world, int factor, int start, int length) {
    taps.resize(static_cast<size_t>(out));
    const double step = static_cast<double>(length) / out;
    for (int i = 0; i < out; ++i) {
        double u = start + (i + 0.5) * step - 0.5;
        auto i0 = static_cast<int64_t>(std::floor(u));
        double t = u - static_cast<double>(i0);
        auto art = [&](int64_t scaled) { return static_cast<int>(std::clamp<int64_t>(scaled / factor, 0, world - 1)); };
        int a0 = art(std::max<int64_t>(i0, 0)), a1 = art(std::max<int64_t>(i0 + 1, 0));
        auto w = static_cast<uint16_t>(std::lround(t * 256));
        if (a0 == a1 || w == 0) taps[static_cast<size_t>(i)] = {a0, a0, 0};
        else if (w >= 256) taps[static_cast<size_t>(i)] = {a1, a1, 0};
        else taps[static_cast<size_t>(i)] = {a0, a1, w};
    }
}

// A whole row mixed, byte by byte in 16-bit arithmetic: a plain loop the compiler turns into
// vector instructions (the alpha bytes of both rows are opaque, and stay so).
KE_WIDE_VECTORS void mixRows(uint32_t* __restrict out, const uint32_t* __restrict a, const uint32_t* __restrict b, int n, uint32_t w) {
    auto* o = reinterpret_cast<uint8_t*>(out);
    const auto* pa = reinterpret_cast<const uint8_t*>(a);
    const auto* pb = reinterpret_cast<const uint8_t*>(b);
    const auto wa = static_cast<uint16_t>(256 - w), wb = static_cast<uint16_t>(w);
    for (int i = 0; i < 4 * n; ++i)
        o[i] = static_cast<uint8_t>(static_cast<uint16_t>(static_cast<uint16_t>(pa[i] * wa) + static_cast<uint16_t>(pb[i] * wb)) >> 8);
}
// A row of the window with one colour laid over it at alpha a: each byte becomes
// (byte * (255 - a) + term) / 255, rounded, where term = colour byte * a + 128 (one a channel byte).
KE_WIDE_VECTORS void blendSolidRow(uint32_t* __restrict row, const uint16_t* __restrict term, int n, uint16_t a) {
    auto* p = reinterpret_cast<uint8_t*>(row);
    const auto keep = static_cast<uint16_t>(255 - a);
    for (int i = 0; i < 4 * n; ++i) {
        const auto t = static_cast<uint16_t>(static_cast<uint16_t>(p[i] * keep) + term[i]);
        p[i] = static_cast<uint8_t>(static_cast<uint16_t>(t + (t >> 8)) >> 8);
    }
}
// first[i] becomes first[i] mixed with second[i] by its own weight (four, one a channel byte).
KE_WIDE_VECTORS void mixWeighted(uint32_t* __restrict first, const uint32_t* __restrict second, const uint16_t* __restrict weights, int n) {
    auto* a = reinterpret_cast<uint8_t*>(first);
    const auto* b = reinterpret_cast<const uint8_t*>(second);
    for (int i = 0; i < 4 * n; ++i) {
        const uint16_t w = weights[i];
        a[i] = static_cast<uint8_t>(static_cast<uint16_t>(static_cast<uint16_t>(a[i] * static_cast<uint16_t>(256 - w)) +
                                                           static_cast<uint16_t>(b[i] * w)) >> 8);
    }
}
// Art pixels laid over a row of the window by their own alpha (SDL's blend, up to its rounding):
// a loop without branches, which the compiler turns into vector instructions.
KE_WIDE_VECTORS void overRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i], d = dst[i], a = s >> 24;
        const uint32_t drb = d & 0xFF00FFu, dg = d & 0xFF00u;
        const uint32_t rb = (drb + (((s & 0xFF00FFu) - drb) * a >> 8)) & 0xFF00FFu;
        const uint32_t g = (dg + (((s & 0xFF00u) - dg) * a >> 8)) & 0xFF00u;
        const uint32_t da = a + ((d >> 24) * (a ^ 0xFFu) >> 8);
        const uint32_t mixed = rb | g | da << 24;
        dst[i] = a == 0 ? d : a == 0xFF ? s : mixed;
    }
}
}  // namespace

IRect Renderer::visibleWholeFactorRect() const {
    Vec2 view = viewSizeWorld();
    float visW = view.x * PIXELS_PER_UNIT * _factor, visH = view.y * PIXELS_PER_UNIT * _factor;
    return {static_cast<int>(std::lround((_worldW * _factor - visW) / 2)), static_cast<int>(std::lround((_worldH * _factor - visH) / 2)),
            static_cast<int>(std::lround(visW)), static_cast<int>(std::lround(visH))};
}

void Renderer::ensureTargets() {
    Vec2 view = viewSizeWorld();
    int ww = static_cast<int>(std::ceil(view.x * PIXELS_PER_UNIT)) + 2;
    int wh = static_cast<int>(std::ceil(view.y * PIXELS_PER_UNIT)) + 2;
    ww += ww & 1;
    wh += wh & 1;
    int factor = zoomFactor();
    bool sized = ww == _worldW && wh == _worldH && factor == _factor && _worldTarget;
    if (sized && _frameW == _viewport.w && _frameH == _viewport.h) return;
    for (SDL_Texture** t : {&_worldTarget, &_scaledTarget, &_frameTexture})
        if (*t) SDL_DestroyTexture(*t), *t = nullptr;
    _worldW = ww;
    _worldH = wh;
    _factor = factor;
    _frameW = _viewport.w;
    _frameH = _viewport.h;
    // Opaque pictures: copied, never blended.
    _worldTarget = SDL_CreateTexture(_renderer, _software ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888},
                                     SDL_TEXTUREACCESS_TARGET, ww, wh);
    SDL_SetTextureScaleMode(_worldTarget, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(_worldTarget, SDL_BLENDMODE_NONE);
    if (_software) {
        _frameTexture = SDL_CreateTexture(_renderer, _frameFormat, SDL_TEXTUREACCESS_STREAMING, _frameW, _frameH);
        SDL_SetTextureBlendMode(_frameTexture, SDL_BLENDMODE_NONE);
        _worldPixels.assign(static_cast<size_t>(ww) * wh, 0);
        IRect cut = visibleWholeFactorRect();
        smoothedTaps(_rowTaps, _frameH, wh, factor, cut.y, cut.h);
        std::vector<Tap> columns;
        smoothedTaps(columns, _frameW, ww, factor, cut.x, cut.w);
        _columnRuns.clear();
        _mixedColumns.clear();
        _mixWeights.clear();
        for (int x = 0; x < _frameW; ++x) {
            const Tap& t = columns[static_cast<size_t>(x)];
            if (!_columnRuns.empty() && _columnRuns.back().art == t.first) ++_columnRuns.back().count;
            else _columnRuns.push_back({t.first, 1});
            if (t.weight == 0) continue;
            _mixedColumns.push_back({x, t.first, t.second});
            _mixWeights.insert(_mixWeights.end(), 4, t.weight);
        }
        _mixFirst.assign(_mixedColumns.size(), 0);
        _mixSecond.assign(_mixedColumns.size(), 0);
        for (auto& row : _smoothedRows) row.assign(static_cast<size_t>(_frameW) + 3, 0);
    } else {
        _scaledTarget = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, ww * factor, wh * factor);
        SDL_SetTextureScaleMode(_scaledTarget, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(_scaledTarget, SDL_BLENDMODE_NONE);
    }
}

void Renderer::beginFrame(bool drawWorld) {
    _drawCalls = 0;
    _clearPending = false;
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
    if (_worldDrawn) {
        if (_software) {
            scaleWorldOnCpu();
        } else {
            SDL_SetRenderTarget(_renderer, _scaledTarget);
            SDL_RenderCopy(_renderer, _worldTarget, nullptr, nullptr);
        }
        SDL_SetRenderTarget(_renderer, nullptr);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    // The software renderer clears no pixel it is about to paint over: the world picture covers
    // the view, and in a covered frame the cover usually does (each clear is a pass over the window).
    if (_software && !_worldDrawn) _clearPending = true;
    else if (_software && _frameTexture) clearOutsideViewport();
    else SDL_RenderClear(_renderer);
    if (!_worldDrawn) return;
    SDL_Rect vp{_viewport.x, _viewport.y, _viewport.w, _viewport.h};
    if (_software) {
        SDL_RenderCopy(_renderer, _frameTexture, nullptr, &vp);
    } else {
        // The GPU smooths the remainder: the visible part of the whole-factor picture, filtered.
        IRect cut = visibleWholeFactorRect();
        SDL_Rect src{cut.x, cut.y, cut.w, cut.h};
        SDL_RenderCopy(_renderer, _scaledTarget, &src, &vp);
    }
    _drawCalls += 2;
}

void Renderer::scaleWorldOnCpu() {
    if (!_frameTexture || SDL_RenderReadPixels(_renderer, nullptr, _frameFormat, _worldPixels.data(), _worldW * 4) != 0) return;
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(_frameTexture, nullptr, &out, &pitch) != 0) return;
    // Art rows smoothed across once each (most window pixels are plain copies), kept for the two
    // rows a window row may mix.
    int held[2] = {-1, -1};
    auto across = [&](int artRow, int keep) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (held[k] == artRow) return _smoothedRows[k].data();
        int k = held[0] == keep ? 1 : 0;
        held[k] = artRow;
        const uint32_t* src = _worldPixels.data() + static_cast<size_t>(artRow) * _worldW;
        uint32_t* dst = _smoothedRows[k].data();
        // Runs of columns showing one art pixel (stored four at a time: the row has room to spare
        // at its end, and the next run writes over what one stored too many)...
        uint32_t* d = dst;
        for (const ColumnRun& run : _columnRuns) {
            const uint32_t p = src[run.art] | 0xFF000000u;
            for (int i = 0; i < run.count; i += 4) d[i] = d[i + 1] = d[i + 2] = d[i + 3] = p;
            d += run.count;
        }
        // ...then the columns that straddle two art pixels: gathered, mixed in one vector loop
        // with their own weights, put back.
        const size_t n = _mixedColumns.size();
        for (size_t i = 0; i < n; ++i) {
            _mixFirst[i] = src[_mixedColumns[i].first] | 0xFF000000u;
            _mixSecond[i] = src[_mixedColumns[i].second] | 0xFF000000u;
        }
        mixWeighted(_mixFirst.data(), _mixSecond.data(), _mixWeights.data(), static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) dst[_mixedColumns[i].x] = _mixFirst[i];
        return dst;
    };
    const size_t rowBytes = static_cast<size_t>(_frameW) * 4;
    auto* base = static_cast<uint8_t*>(out);
    for (int y = 0; y < _frameH; ++y) {
        const Tap& t = _rowTaps[static_cast<size_t>(y)];
        auto* dst = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * pitch);
        const uint32_t* a = across(t.first, -1);
        if (t.weight == 0) {
            std::memcpy(dst, a, rowBytes);
            continue;
        }
        mixRows(dst, a, across(t.second, t.first), _frameW, t.weight);
    }
    SDL_UnlockTexture(_frameTexture);
}

void Renderer::clearOutsideViewport() {
    const IRect& v = _viewport;
    SDL_Rect bars[4] = {{0, 0, _windowW, v.y},
                        {0, v.y + v.h, _windowW, _windowH - (v.y + v.h)},
                        {0, v.y, v.x, v.h},
                        {v.x + v.w, v.y, _windowW - (v.x + v.w), v.h}};
    SDL_Rect* end = std::remove_if(bars, bars + 4, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
    if (end == bars) return;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderFillRects(_renderer, bars, static_cast<int>(end - bars));
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
}

void Renderer::settleClear() {
    if (!_clearPending) return;
    _clearPending = false;
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
}

void Renderer::present() {
    settleClear();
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

namespace {
// True when the texture's pixels are kept and region `s` lies inside them.
bool samplable(const Texture& t, const IRect& s) {
    return t.pixels().size() >= static_cast<size_t>(t.width()) * t.height() && s.x >= 0 && s.y >= 0 && s.x + s.w <= t.width() &&
           s.y + s.h <= t.height();
}

// True when every pixel of region `s` (inside the texture) is opaque.
bool regionOpaque(const Texture& t, const IRect& s) {
    if (t.opaque()) return true;
    for (int y = s.y; y < s.y + s.h; ++y) {
        const uint32_t* row = t.pixels().data() + static_cast<size_t>(y) * t.width() + s.x;
        if (!std::all_of(row, row + s.w, [](uint32_t p) { return (p >> 24) == 0xFF; })) return false;
    }
    return true;
}

// Region `s` of texture `t` drawn w x h (nearest neighbour, each window pixel sampling its centre,
// optionally mirrored): the part `part` of that picture written to `out`, rows `pitch` pixels
// apart, or laid over what is there by its alpha (`blend`). Unblended, a row that samples the same
// art row as the one above is a copy of it.
void sampleNearest(const Texture& t, const IRect& s, int w, int h, bool flipX, IRect part, uint32_t* out, size_t pitch,
                   bool blend = false) {
    std::vector<int> cols(static_cast<size_t>(part.w));
    for (int x = 0; x < part.w; ++x) {
        int sx = static_cast<int>((static_cast<int64_t>(2 * (part.x + x) + 1) * s.w) / (2 * w));
        cols[static_cast<size_t>(x)] = s.x + (flipX ? s.w - 1 - sx : sx);
    }
    int lastSy = -1;
    std::vector<uint32_t> scaled(blend ? static_cast<size_t>(part.w) : 0);  // the art row blown up, for blending
    for (int y = 0; y < part.h; ++y) {
        int sy = s.y + static_cast<int>((static_cast<int64_t>(2 * (part.y + y) + 1) * s.h) / (2 * h));
        uint32_t* dst = out + static_cast<size_t>(y) * pitch;
        const uint32_t* row = t.pixels().data() + static_cast<size_t>(sy) * t.width();
        if (blend) {
            if (sy != lastSy)
                for (int x = 0; x < part.w; ++x) scaled[static_cast<size_t>(x)] = row[cols[static_cast<size_t>(x)]];
            lastSy = sy;
            overRow(dst, scaled.data(), part.w);
            continue;
        }
        if (sy == lastSy) {
            std::memcpy(dst, dst - pitch, static_cast<size_t>(part.w) * 4);
            continue;
        }
        if (w == s.w && !flipX) std::memcpy(dst, row + s.x + part.x, static_cast<size_t>(part.w) * 4);  // drawn as it is
        else
            for (int x = 0; x < part.w; ++x) dst[x] = row[cols[static_cast<size_t>(x)]];
        lastSy = sy;
    }
}
}  // namespace

bool Renderer::drawOnWindow(const TextureRegion& region, SDL_Rect d, bool flipX) {
    // Art drawn as it is (the picture of a scene, window frames, a logotype): copied or blended
    // straight into the window's pixels, scaled on the way, with no blown-up copy to make and keep.
    const Texture& t = *region.texture;
    const IRect& s = region.src;
    SDL_Surface* surface = windowSurface();
    if (!surface || !samplable(t, s)) return false;
    SDL_Rect visible = d;
    if (!clipToWindow(surface, visible)) return true;
    if (SDL_RenderFlush(_renderer) != 0) return false;
    auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(visible.y) * surface->pitch) + visible.x;
    sampleNearest(t, s, d.w, d.h, flipX, {visible.x - d.x, visible.y - d.y, visible.w, visible.h}, out,
                  static_cast<size_t>(surface->pitch) / 4, !regionOpaque(t, s));
    return true;
}

const Renderer::ScaledCopy* Renderer::scaledCopy(const TextureRegion& region, int w, int h, bool flipX) {
    const Texture& t = *region.texture;
    ScaledKey key{t.id(), region.src, w, h, flipX};
    if (auto it = _scaled.find(key); it != _scaled.end()) {
        it->second.lastFrame = _frame;
        return &it->second;
    }
    const IRect& s = region.src;
    if (!samplable(t, s) || static_cast<size_t>(w) * h > MAX_SCALED_PIXELS) return nullptr;
    // Opaque art (window frames, bars) is kept in the window's format and copied, not blended.
    bool opaque = regionOpaque(t, s);
    uint32_t format = opaque ? _frameFormat : uint32_t{SDL_PIXELFORMAT_ARGB8888};
    // In our own pixel layout the copy is written straight into the texture; otherwise it is made
    // in memory and converted on the way in.
    bool direct = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    SDL_Texture* copy = SDL_CreateTexture(_renderer, format, direct ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
    if (!copy) return nullptr;
    std::vector<uint32_t> px;
    uint32_t* out = nullptr;
    int pitch = w;  // in pixels
    void* locked = nullptr;
    if (direct && SDL_LockTexture(copy, nullptr, &locked, &pitch) == 0) {
        out = static_cast<uint32_t*>(locked);
        pitch /= 4;
    } else {
        direct = false;
        pitch = w;
        px.resize(static_cast<size_t>(w) * h);
        out = px.data();
    }
    sampleNearest(t, s, w, h, flipX, {0, 0, w, h}, out, static_cast<size_t>(pitch));
    if (direct) SDL_UnlockTexture(copy);
    else upload(copy, format, w, h, px);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    auto& entry = _scaled.emplace(key, ScaledCopy{copy, w * h, _frame, opaque}).first->second;
    _scaledPixels += static_cast<size_t>(w) * h;
    return &entry;
}

void Renderer::dropUnusedScaledCopies() {
    auto drop = [this](auto it) {
        SDL_DestroyTexture(it->second.copy);
        _scaledPixels -= static_cast<size_t>(it->second.pixels);
        return _scaled.erase(it);
    };
    // Copies not drawn for a while go; over the budget, the least recently drawn go first.
    std::vector<std::pair<uint64_t, ScaledKey>> byAge;
    for (auto it = _scaled.begin(); it != _scaled.end();) {
        if (_frame - it->second.lastFrame > SCALED_COPY_FRAMES) {
            it = drop(it);
        } else {
            byAge.emplace_back(it->second.lastFrame, it->first);
            ++it;
        }
    }
    if (_scaledPixels <= MAX_SCALED_PIXELS) return;
    std::sort(byAge.begin(), byAge.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [age, key] : byAge) {
        if (_scaledPixels <= MAX_SCALED_PIXELS / 2 || age == _frame) break;
        drop(_scaled.find(key));
    }
}

Vec2 Renderer::windowToReference(Vec2 p) const {
    return {(p.x - _refOrigin.x) / _refScale, (p.y - _refOrigin.y) / _refScale};
}
Vec2 Renderer::referenceToWindow(Vec2 r) const { return {r.x * _refScale + _refOrigin.x, r.y * _refScale + _refOrigin.y}; }

// The base layout's centre is the window's centre, where the camera looks.
Vec2 Renderer::worldToReference(Vec2 world) const {
    Vec2 view = viewSizeWorld();
    Rect screen = screenReference();
    float sx = screen.w / view.x, sy = screen.h / view.y;
    return {REFERENCE_WIDTH / 2 + (world.x - _camera.position.x) * sx, REFERENCE_HEIGHT / 2 - (world.y - _camera.position.y) * sy};
}

Vec2 Renderer::referenceToWorld(Vec2 ref) const {
    Vec2 view = viewSizeWorld();
    Rect screen = screenReference();
    float sx = screen.w / view.x, sy = screen.h / view.y;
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
    if (_clearPending && a == 255 && frect && _clips.empty()) {
        // An opaque fill over the whole view (a cover) takes the place of the frame's clear: only
        // the letterbox bars around the view are cleared. Whole pixels, rounded outwards.
        SDL_Rect r{static_cast<int>(std::floor(frect->x)), static_cast<int>(std::floor(frect->y)), 0, 0};
        r.w = static_cast<int>(std::ceil(frect->x + frect->w)) - r.x;
        r.h = static_cast<int>(std::ceil(frect->y + frect->h)) - r.y;
        const IRect& v = _viewport;
        if (r.x <= v.x && r.y <= v.y && r.x + r.w >= v.x + v.w && r.y + r.h >= v.y + v.h) {
            _clearPending = false;
            clearOutsideViewport();
            fill(&r, nullptr, c);
            return;
        }
    }
    settleClear();
    // A large see-through fill on the screen (a fading cover, the shade behind a window): the
    // software renderer's blended fill costs more than a whole frame of pictures.
    if (_software && frect && a < 255 && frect->w * frect->h >= 65536) {
        SDL_Rect d{static_cast<int>(std::lround(frect->x)), static_cast<int>(std::lround(frect->y)),
                   static_cast<int>(std::lround(frect->w)), static_cast<int>(std::lround(frect->h))};
        if (blendOnWindow(d, c, a)) {
            ++_drawCalls;
            return;
        }
    }
    if (a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, c.r8(), c.g8(), c.b8(), a);
    if (rect) SDL_RenderFillRect(_renderer, rect);
    else SDL_RenderFillRectF(_renderer, frect);
    if (a == 255) SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    ++_drawCalls;
}

SDL_Surface* Renderer::windowSurface() const {
    // The software renderer draws into the window's own pixels; drawing there ourselves (once what
    // is queued before is drawn) is several times quicker than its blends and scaled copies. Only
    // on the window, in our pixel layout.
    if (!_software || SDL_GetRenderTarget(_renderer) || !_window) return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    if (!surface || SDL_MUSTLOCK(surface) ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return nullptr;
    return surface;
}

bool Renderer::clipToWindow(SDL_Surface* surface, SDL_Rect& d) const {
    SDL_Rect bounds{0, 0, surface->w, surface->h}, clip;
    SDL_RenderGetClipRect(_renderer, &clip);
    if (!SDL_RectEmpty(&clip) && !SDL_IntersectRect(&bounds, &clip, &bounds)) return false;
    return SDL_IntersectRect(&d, &bounds, &d) == SDL_TRUE;
}

bool Renderer::blendOnWindow(SDL_Rect d, Color c, uint8_t a) {
    SDL_Surface* surface = windowSurface();
    if (!surface) return false;
    if (!clipToWindow(surface, d)) return true;
    if (SDL_RenderFlush(_renderer) != 0) return false;
    const uint16_t colour[4] = {c.b8(), c.g8(), c.r8(), 255};  // bytes B, G, R, A in memory
    std::vector<uint16_t> term(static_cast<size_t>(d.w) * 4);
    for (size_t i = 0; i < term.size(); ++i) term[i] = static_cast<uint16_t>(colour[i % 4] * a + 128);
    for (int y = d.y; y < d.y + d.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch) + d.x;
        blendSolidRow(row, term.data(), d.w, a);
    }
    return true;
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
    settleClear();
    SDL_FRect d = toWindow(*this, dst);
    // Snap to whole window pixels so pixel art keeps even edges.
    d.x = std::round(d.x);
    d.y = std::round(d.y);
    d.w = std::round(d.w);
    d.h = std::round(d.h);
    if (d.w <= 0 || d.h <= 0) return;
    SDL_Rect src{region.src.x, region.src.y, region.src.w, region.src.h};
    int w = static_cast<int>(d.w), h = static_cast<int>(d.h);
    if (_software && rot == 0 && tint.r8() == 255 && tint.g8() == 255 && tint.b8() == 255 && tint.a8() == 255 &&
        drawOnWindow(region, {static_cast<int>(d.x), static_cast<int>(d.y), w, h}, flipX)) {
        ++_drawCalls;
        return;
    }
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
    // Each edge lands on a whole window pixel once, shared by the pieces on either side of it:
    // rounding every piece's place and size on its own leaves a pixel of what lies under the frame
    // showing between two pieces whenever the screen's scale is not a whole number.
    auto snapX = [this](float x) { return (std::round(x * _refScale + _refOrigin.x) - _refOrigin.x) / _refScale; };
    auto snapY = [this](float y) { return (std::round(y * _refScale + _refOrigin.y) - _refOrigin.y) / _refScale; };
    float dx[4] = {snapX(dst.x), snapX(dst.x + bd), snapX(dst.x + dst.w - bd), snapX(dst.x + dst.w)};
    float dy[4] = {snapY(dst.y), snapY(dst.y + bd), snapY(dst.y + dst.h - bd), snapY(dst.y + dst.h)};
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
    settleClear();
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
