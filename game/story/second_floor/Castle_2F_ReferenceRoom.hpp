#pragma once
// The castle's reference room: three scholars, five shelves, a ladder and a book; the runaway
// chicken is first found here; once the minister has heard of the captain, the scholars and a
// book tell of monsters that hide inside people and of holy water that makes them show themselves.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_2F_ReferenceRoom : public Stage {
public:
    Castle_2F_ReferenceRoom();

protected:
    ke::Task Enter() override;

private:
    const Block 学者_A = UsesBlock("学者_A");
    const Block 学者_B = UsesBlock("学者_B");
    const Block 学者_C = UsesBlock("学者_C");
    const Block 本棚A = UsesBlock("本棚_A");
    const Block 本棚B = UsesBlock("本棚_B");
    const Block 本棚C = UsesBlock("本棚_C");
    const Block 本棚D = UsesBlock("本棚_D");
    const Block 本棚E = UsesBlock("本棚_E");
    const Block ハシゴ = UsesBlock("ハシゴ");
    const Block 本 = UsesBlock("本");
    const Block 会話_ニワトリ = UsesBlock("ニワトリ", {.activate = false});

    Part<Npc> _gakusha_A = Needs<Npc>("_gakusha_A");
    Part<Npc> _gakusha_B = Needs<Npc>("_gakusha_B");
    Part<Npc> _gakusha_C = Needs<Npc>("_gakusha_C");
    Part<Npc> _chicken = Needs<Npc>("_chicken");

    ke::Task ニワトリを見つける();
};
