#include "engine/light/LightMap.hpp"

#include <algorithm>
#include <cmath>

namespace ke {

namespace {

// 4 x 4 ordered dither thresholds in (0, 1).
constexpr float BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
float threshold(int x, int y) { return (BAYER[y & 3][x & 3] + 0.5f) / 16.0f; }

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

uint32_t rgba(float r, float g, float b) {
    return static_cast<uint32_t>(byte(r)) | (static_cast<uint32_t>(byte(g)) << 8) | (static_cast<uint32_t>(byte(b)) << 16) |
           0xFF000000u;
}

}  // namespace

void LightMap::build(const LightView& view, Color ambient, const std::vector<LightSource>& lights, const LightStyle& style) {
    _w = std::max(0, view.width);
    _h = std::max(0, view.height);
    size_t n = static_cast<size_t>(_w) * static_cast<size_t>(_h);
    _rgb.resize(n * 3);
    for (size_t i = 0; i < n; ++i) {
        _rgb[i * 3] = ambient.r;
        _rgb[i * 3 + 1] = ambient.g;
        _rgb[i * 3 + 2] = ambient.b;
    }
    const float ppu = static_cast<float>(view.pixelsPerUnit);
    const float lack[3] = {std::clamp(1 - ambient.r, 0.0f, 1.0f), std::clamp(1 - ambient.g, 0.0f, 1.0f),
                           std::clamp(1 - ambient.b, 0.0f, 1.0f)};
    for (const LightSource& l : lights) {
        if (l.intensity <= 0 || l.radius <= 0) continue;
        // The centre sits on a pixel corner, as sprites do; distances are to pixel centres.
        float cx = std::round(l.position.x * ppu), cy = std::round(l.position.y * ppu);
        float rad = l.radius * ppu;
        float inner = std::clamp(l.innerRadius, 0.0f, 0.999f);
        int x0 = std::max(0, static_cast<int>(std::floor(cx - rad)) - (view.cameraPixelX - view.width / 2));
        int x1 = std::min(_w - 1, static_cast<int>(std::ceil(cx + rad)) - (view.cameraPixelX - view.width / 2));
        int yTop = view.cameraPixelY + view.height / 2 - 1;
        int y0 = std::max(0, yTop - static_cast<int>(std::ceil(cy + rad)));
        int y1 = std::min(_h - 1, yTop - static_cast<int>(std::floor(cy - rad)));
        for (int y = y0; y <= y1; ++y) {
            int wy = worldPixelY(view, y);
            float dy = static_cast<float>(wy) + 0.5f - cy;
            for (int x = x0; x <= x1; ++x) {
                int wx = worldPixelX(view, x);
                float dx = static_cast<float>(wx) + 0.5f - cx;
                float t = std::sqrt(dx * dx + dy * dy) / rad;
                if (t >= 1) continue;
                float f = t <= inner ? 1.0f : std::pow(1.0f - (t - inner) / (1.0f - inner), std::max(0.01f, l.falloff));
                float v = f * l.intensity;
                if (style.bands > 0) {
                    float b = static_cast<float>(style.bands);
                    float off = style.dither ? threshold(wx, wy) : 0.5f;
                    v = std::floor(v * b + off) / b;
                    if (v <= 0) continue;
                }
                // Up to 1 a light takes away the darkness; beyond 1 it adds a glow on top.
                float base = std::min(v, 1.0f), over = std::max(v - 1.0f, 0.0f);
                float* p = &_rgb[(static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)) * 3];
                p[0] += l.color.r * (base * lack[0] + over);
                p[1] += l.color.g * (base * lack[1] + over);
                p[2] += l.color.b * (base * lack[2] + over);
            }
        }
    }
    _mul.resize(n);
    _add.resize(n);
    _dark = _glow = false;
    const float g = style.glowStrength;
    for (size_t i = 0; i < n; ++i) {
        float r = _rgb[i * 3], gg = _rgb[i * 3 + 1], b = _rgb[i * 3 + 2];
        _mul[i] = rgba(r, gg, b);
        _add[i] = rgba((r - 1) * g, (gg - 1) * g, (b - 1) * g);
        // Compare the bytes drawn, so a value a hair off full light does not cost a pass.
        _dark |= (_mul[i] & 0x00FFFFFFu) != 0x00FFFFFFu;
        _glow |= (_add[i] & 0x00FFFFFFu) != 0;
    }
}

Color LightMap::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return Color::black();
    const float* p = &_rgb[(static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)) * 3];
    return {p[0], p[1], p[2], 1};
}

}  // namespace ke
