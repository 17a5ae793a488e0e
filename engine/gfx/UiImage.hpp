#pragma once
// UI art in the screen pass: atlas frames drawn with every art pixel a whole number of reference
// pixels, so window frames, buttons and icons stay crisp on every screen.
#include "engine/gfx/Atlas.hpp"
#include "engine/platform/Renderer.hpp"

namespace ke {

// The frame's size in reference pixels at that scale.
Vec2 uiSize(const SpriteFrame& frame, int pixelScale);
// Top-left placement, centred placement.
void drawUiImage(Renderer& r, const SpriteFrame& frame, Vec2 topLeft, int pixelScale, Color tint = Color::white(),
                 bool flipX = false);
void drawUiImageCentered(Renderer& r, const SpriteFrame& frame, Vec2 centre, int pixelScale,
                         Color tint = Color::white());
// Nine-slice window art: `border` art pixels on each side stay unscaled (times pixelScale).
void drawUiNineSlice(Renderer& r, const SpriteFrame& frame, Rect dst, int border, int pixelScale,
                     Color tint = Color::white());
// The region of a named frame on any standard sheet (for ke::Image and ke::Button art); invalid if absent.
TextureRegion uiRegion(const std::string& frameName);

}  // namespace ke
