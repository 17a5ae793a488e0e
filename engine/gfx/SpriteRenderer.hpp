#pragma once
// A sprite drawn in the world pass: one atlas frame at the object's position (the frame's pivot on
// it), with colour and alpha, flips and the object's scale and rotation. Sorting: layer, order,
// then higher on the map behind lower (the frame loop sorts WorldRenderables that way).
#include "engine/gfx/Atlas.hpp"
#include "engine/platform/Renderer.hpp"

namespace ke {

class SpriteRenderer : public WorldRenderable {
public:
    SpriteRenderer() { sortingLayer = SortingLayer::Default; }
    explicit SpriteRenderer(const SpriteFrame* f, int layer = SortingLayer::Default) : frame(f) { sortingLayer = layer; }

    const SpriteFrame* frame = nullptr;
    Color color = Color::white();  // multiplied with the art; color.a is the sprite's alpha
    bool flipX = false;
    bool flipY = false;
    Vec2 offset;                   // world units from the object's position
    // Sorting y taken from another point than the object (for example a wall top drawn as one sprite).
    float sortYOffset = 0;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
    bool visible() const { return frame != nullptr && color.a > 0; }

    float sortY() const override { return gameObject().position().y + sortYOffset; }
    void renderWorld(Renderer& r) override;
};

}  // namespace ke
