#include "engine/gfx/SpriteRenderer.hpp"

#include "engine/scene/GameObject.hpp"

namespace ke {

void SpriteRenderer::renderWorld(Renderer& r) {
    if (!visible()) return;
    Vec2 scale = gameObject().lossyScale();
    if (flipY) scale.y = -scale.y;
    r.drawWorld(frame->region, gameObject().position() + offset, frame->pivot, color, flipX, scale,
                gameObject().worldRotation());
}

}  // namespace ke
