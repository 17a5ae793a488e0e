#pragma once
// Small scene objects the rooms create while they run: props, effects, the grave.
#include <string>

#include "engine/core/Math.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/GameObject.hpp"

// An object showing a sprite of the art (its animator plays `state`, or the sprite's first state).
ke::GameObject* SpawnSprite(ke::GameObject& parent, const std::string& name, const std::string& sprite, const std::string& state,
                            ke::Vec2 position, int sortingLayer = ke::SortingLayer::Default);
