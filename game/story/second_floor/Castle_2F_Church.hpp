#pragma once
// The castle church: the priest who gives the empty bottle once Rain has read of holy water and
// makes it from salt and clean water; the sister, a chatty old churchgoer, a shy man praying to
// the wall; and the side door to the back room, open once the minister has the deduction.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;

class Castle_2F_Church : public Stage {
public:
    Castle_2F_Church();

protected:
    ke::Task Enter() override;

private:
    const Block 会話_神父 = UsesBlock("神父");
    const Block 会話_シスター = UsesBlock("シスター");
    const Block 会話_怪しい男 = UsesBlock("怪しい男", {.changeDir = false});
    const Block 会話_おばあさん = UsesBlock("おばあさん");
    const Block カギのかかった扉 = UsesBlock("カギのかかった扉");

    Part<Npc> _priest = Needs<Npc>("_priest");
    Part<DoorEvent> _smallDoor = Needs<DoorEvent>("_smallDoor");

    bool 材料が揃っているか確かめる() const;
};
