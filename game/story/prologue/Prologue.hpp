#pragma once
// What the watched scenes of the prologue share: balloons with or without their sound, and the
// covered cut on to the next scene of the chain.
#include "engine/core/Math.hpp"
#include "game/characters/Emotions.hpp"
#include "game/core/CharacterDirection.hpp"

class Npc;
namespace ke {
class GameObject;
}

namespace Prologue {

using Emotion = OnceEmotions::Type;

// A balloon over the figure (nothing when the map lacks it).
void Balloon(Npc* who, Emotion type, bool sound = true);

// Leaves for the next scene: the music fades over `musicFade`, the during-event flag is cleared,
// the arrival point is set and the cover closes over `duration`, opening again after `interval`.
void CutTo(const char* scene, ke::Vec2 arrival, CharacterDirection facing, float musicFade, float duration, float interval);

// The camera, no longer following anyone, put on a camera point of the map, or moved there over
// `seconds` with an out-sine ease (nothing when the map lacks the point).
void CameraAt(const ke::GameObject* point);
void CameraTo(const ke::GameObject* point, float seconds);

// A full-view overlay in the room's effects: the drifting fog (`smoke`, lying under the room's
// objects and people) or a plain tint (`sunlight`), both starting invisible.
ke::GameObject& AddFog(ke::GameObject& effects);
ke::GameObject& AddSunlight(ke::GameObject& effects);

}  // namespace Prologue
