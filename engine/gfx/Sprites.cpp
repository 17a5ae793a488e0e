#include "engine/gfx/Sprites.hpp"

#include "engine/core/Log.hpp"

namespace ke {

Animator* addAnimatedSprite(GameObject& obj, const std::string& spriteName, int sortingLayer) {
    const SpriteSet* set = Atlases::findSprite(spriteName);
    if (!set || set->states.empty()) {
        Log::error("sprite not found: " + spriteName);
        return nullptr;
    }
    auto& sprite = obj.addComponent<SpriteRenderer>(set->states.front().frames.front(), sortingLayer);
    (void)sprite;
    auto& anim = obj.addComponent<Animator>();
    anim.addStates(*set);
    anim.play(set->states.front().name);
    return &anim;
}

SpriteRenderer* addSpriteFrame(GameObject& obj, const std::string& frameName, int sortingLayer) {
    const SpriteFrame* f = Atlases::findFrame(frameName);
    if (!f) {
        Log::error("sprite frame not found: " + frameName);
        return nullptr;
    }
    return &obj.addComponent<SpriteRenderer>(f, sortingLayer);
}

}  // namespace ke
