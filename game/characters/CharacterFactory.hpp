#pragma once
// Builds character objects from the art: "Body" (sprite and animator with the nine states),
// "Shadow", "OnceEmotions" with the thirteen balloons, and for the player its physics body, the
// four hit boxes, "Items" and "RoopEmotions".
#include <string>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/characters/Character.hpp"
#include "game/core/CharacterDirection.hpp"

class Player;
class Npc;
class Hero;

// Player collider and hit boxes (world units, from the feet).
inline constexpr float PLAYER_RADIUS = 0.3f;

Player& CreatePlayer(ke::GameObject& parent, const std::string& sprite, ke::Vec2 position = {},
                     CharacterDirection direction = CharacterDirection::DOWN);
Npc& CreateNpc(ke::GameObject& parent, const std::string& name, const std::string& sprite, ke::Vec2 position,
               CharacterDirection direction = CharacterDirection::DOWN, Character::Status status = Character::Status::WALK);
Hero& CreateHero(ke::GameObject& parent, const std::string& name, const std::string& sprite, ke::Vec2 position);

// The player of the current room: the model for a playable character's name (PlayerManager),
// created inactive at a point and facing a direction, and registered with PlayerManager.
Player& SpawnPlayer(ke::GameObject& characters, const std::string& playableCharacter, ke::Vec2 position,
                    CharacterDirection direction);

void RegisterCharacters();
