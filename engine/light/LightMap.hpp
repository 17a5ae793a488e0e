#pragma once
// The light layer of one frame, at art resolution: darkness everywhere at the room's ambient level,
// lights cutting it with a radial falloff in a few flat bands, ordered-dithered at their edges so the
// result looks drawn rather than blurred. The dither pattern is fixed to world pixels, so it does not
// crawl while the camera scrolls.
//
// The layer is applied in two parts: what is below full light multiplies the world (darkness), what is
// above adds to it (a glow, for lights brighter than 1 or rooms lit and then some).
#include <cstdint>
#include <vector>

#include "engine/core/Math.hpp"

namespace ke {

struct LightSource {
    Vec2 position;         // world units
    Color color = Color::white();
    float intensity = 1;   // up to 1: how much of the darkness it takes away; above 1: a glow on top
    float radius = 3;      // world units, where the light ends
    float innerRadius = 0; // fraction of the radius at full intensity
    float falloff = 1;     // exponent of the fall from the inner radius to the edge (1 = linear)
};

// Which world pixels the layer covers: a `width` x `height` view whose centre is the art pixel
// corner (`cameraPixelX`, `cameraPixelY`) (world units x 16, rounded), as the world pass draws it.
struct LightView {
    int width = 0, height = 0;
    int cameraPixelX = 0, cameraPixelY = 0;
    int pixelsPerUnit = 16;
};

struct LightStyle {
    int bands = 6;      // flat levels per unit of intensity; 0 = smooth
    bool dither = true; // ordered dither between bands
    float glowStrength = 1;
};

class LightMap {
public:
    // `ambient`: the room's light where no source reaches (colour times intensity; white = lit).
    void build(const LightView& view, Color ambient, const std::vector<LightSource>& lights, const LightStyle& style = {});

    int width() const { return _w; }
    int height() const { return _h; }
    // Light reaching pixel (x, y), row 0 at the top; channels may exceed 1.
    Color at(int x, int y) const;
    // Whether any pixel is darker than full light / brighter than it.
    bool hasDarkness() const { return _dark; }
    bool hasGlow() const { return _glow; }
    // RGBA bytes as 0xAABBGGRR words: the multiply part (min(light, 1)) and the add part (light - 1).
    const std::vector<uint32_t>& multiplyPixels() const { return _mul; }
    const std::vector<uint32_t>& glowPixels() const { return _add; }

    // The art pixel of the view's column / row (world pixel index, x to the right, y up).
    static int worldPixelX(const LightView& v, int x) { return v.cameraPixelX - v.width / 2 + x; }
    static int worldPixelY(const LightView& v, int y) { return v.cameraPixelY + v.height / 2 - 1 - y; }

private:
    int _w = 0, _h = 0;
    std::vector<float> _rgb;  // 3 floats a pixel
    std::vector<uint32_t> _mul, _add;
    bool _dark = false, _glow = false;
};

}  // namespace ke
