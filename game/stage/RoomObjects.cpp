#include "game/stage/RoomObjects.hpp"

#include "engine/core/Log.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"

ke::GameObject* SpawnSprite(ke::GameObject& parent, const std::string& name, const std::string& sprite, const std::string& state,
                            ke::Vec2 position, int sortingLayer) {
    auto& o = parent.addChild(name);
    o.setPosition(position);
    auto& sr = o.addComponent<ke::SpriteRenderer>();
    sr.sortingLayer = sortingLayer;
    auto& anim = o.addComponent<ke::Animator>();
    if (!anim.addStates(sprite)) return &o;  // logged by the animator: an unknown sprite
    if (!state.empty() && anim.hasState(state)) {
        anim.setDefaultState(state);
        anim.play(state);
    }
    return &o;
}
