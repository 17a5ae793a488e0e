#pragma once
// What the two closing scenes share: the staff roll's text, the closing picture (the castle at night
// with the fog still lying over the land and the man in strange clothes standing in it), the way
// the picture comes and goes, and the host chicken's walk on.
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/Character.hpp"
#include "game/widgets/StoryCanvas.hpp"

class Npc;

namespace ClosingRoll {
inline constexpr ke::Vec2 CHICKEN_START{7.5f, -0.25f};  // just beyond the right edge of the view

// The roles, under the studio's name, and every font, library and tool the game ships or is built
// with, with its authors and licence as its package states them.
const std::vector<ScrollText::Line>& StaffLines();

struct Parts {
    ScrollText* roll = nullptr;
    ke::Image* picture = nullptr;
};
// The roll below the screen and the picture, hidden, on the layer.
Parts Make(ke::GameObject& layer);

// Rolls the text up and off the top of the screen in `seconds`, linear, and waits for it.
ke::Task Roll(ScrollText& roll, float seconds);
// After a pause of a second: the picture revealed in colour and fill over 3 s, held 2 s, then
// faded out with the music over 3 s, and a pause of 1.5 s.
ke::Task ShowPicture(ke::Image& picture);
// The chicken fades in over 1.5 s while it walks to the middle, then walks on the spot facing the
// player; a frame and a second later the caller starts its dialogue.
ke::Task ChickenEnters(Npc& chicken, Character::Speed speed);
}  // namespace ClosingRoll
