#pragma once
// Shortcuts for putting compiled art on scene objects.
#include <string>

#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"

namespace ke {

// Adds a SpriteRenderer and an Animator holding every state of the named sprite (looked up on the
// standard sheets) and shows its first state at once. Null, with an error logged, if unknown.
Animator* addAnimatedSprite(GameObject& obj, const std::string& spriteName, int sortingLayer = SortingLayer::Characters);
// Adds a SpriteRenderer showing one named frame. Null, with an error logged, if unknown.
SpriteRenderer* addSpriteFrame(GameObject& obj, const std::string& frameName, int sortingLayer = SortingLayer::Default);

}  // namespace ke
