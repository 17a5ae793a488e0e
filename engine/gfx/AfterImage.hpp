#pragma once
// An after-image trail behind a moving sprite: every `interval` seconds a copy of the sprite's
// current frame is left where it is; each copy shows for `showTime` and then fades over `fadeTime`.
// At most `count` copies exist at once (the oldest goes first). Drawn just behind the sprite.
#include <vector>

#include "engine/gfx/SpriteRenderer.hpp"

namespace ke {

class AfterImageTrail : public WorldRenderable {
public:
    int count = 2;
    float interval = 0.05f;
    float showTime = 0.1f;
    float fadeTime = 0.05f;
    float startAlpha = 0.6f;
    bool useUnscaledTime = false;

    struct Ghost {
        const SpriteFrame* frame;
        Vec2 position, scale;
        float rotation;
        bool flipX;
        Color color;
        float age;
    };
    const std::vector<Ghost>& ghosts() const { return _ghosts; }
    void clear() { _ghosts.clear(); }

    void advance(float dt);  // update() calls it with the frame time
    void update() override;
    float sortY() const override;
    void renderWorld(Renderer& r) override;

private:
    SpriteRenderer* source();
    std::vector<Ghost> _ghosts;
    float _sinceLast = 0;
    bool _first = true;
    SpriteRenderer* _source = nullptr;
};

}  // namespace ke
