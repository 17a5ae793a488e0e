#include "engine/gfx/UiImage.hpp"

#include <cmath>

#include "engine/core/Log.hpp"

namespace ke {

Vec2 uiSize(const SpriteFrame& f, int s) {
    return {static_cast<float>(f.width() * s), static_cast<float>(f.height() * s)};
}

void drawUiImage(Renderer& r, const SpriteFrame& f, Vec2 tl, int s, Color tint, bool flipX) {
    Vec2 size = uiSize(f, s);
    r.drawScreen(f.region, {std::round(tl.x), std::round(tl.y), size.x, size.y}, tint, flipX);
}

void drawUiImageCentered(Renderer& r, const SpriteFrame& f, Vec2 c, int s, Color tint) {
    Vec2 size = uiSize(f, s);
    drawUiImage(r, f, {c.x - size.x / 2, c.y - size.y / 2}, s, tint);
}

void drawUiNineSlice(Renderer& r, const SpriteFrame& f, Rect dst, int border, int s, Color tint) {
    r.drawScreenNineSlice(f.region, dst, border, static_cast<float>(s), tint);
}

TextureRegion uiRegion(const std::string& name) {
    // The sheets of screen art first: the others are read only when something on them is asked for.
    for (const char* sheet : {"ui", "title"})
        if (auto a = Atlases::get(sheet))
            if (const SpriteFrame* f = a->frame(name)) return f->region;
    if (const SpriteFrame* f = Atlases::findFrame(name)) return f->region;
    Log::error("UI art not found: " + name);
    return {};
}

}  // namespace ke
