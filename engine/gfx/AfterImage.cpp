#include "engine/gfx/AfterImage.hpp"

#include "engine/core/Time.hpp"
#include "engine/scene/GameObject.hpp"

namespace ke {

SpriteRenderer* AfterImageTrail::source() {
    if (!_source) _source = gameObject().getComponent<SpriteRenderer>();
    return _source;
}

void AfterImageTrail::advance(float dt) {
    for (auto& g : _ghosts) g.age += dt;
    std::erase_if(_ghosts, [&](const Ghost& g) { return g.age >= showTime + fadeTime; });
    SpriteRenderer* s = source();
    if (!s) return;
    sortingLayer = s->sortingLayer;
    sortingOrder = s->sortingOrder - 1;
    _sinceLast += dt;
    if (_first || _sinceLast >= interval) {
        _first = false;
        _sinceLast = 0;
        if (s->visible()) {
            _ghosts.push_back({s->frame, gameObject().position() + s->offset, gameObject().lossyScale(),
                               gameObject().worldRotation(), s->flipX, s->color, 0});
            while (static_cast<int>(_ghosts.size()) > count) _ghosts.erase(_ghosts.begin());
        }
    }
}

void AfterImageTrail::update() { advance(useUnscaledTime ? Time::realDeltaTime() : Time::deltaTime()); }

float AfterImageTrail::sortY() const { return gameObject().position().y; }

void AfterImageTrail::renderWorld(Renderer& r) {
    for (auto& g : _ghosts) {
        float a = startAlpha;
        if (g.age > showTime) a *= 1.0f - (g.age - showTime) / fadeTime;
        if (a <= 0 || !g.frame) continue;
        r.drawWorld(g.frame->region, g.position, g.frame->pivot, g.color.withAlpha(g.color.a * a), g.flipX, g.scale,
                    g.rotation);
    }
}

}  // namespace ke
