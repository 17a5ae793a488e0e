#pragma once
// The dark vault at the end of the drained channel: the party's battle with the slime, which
// blows cannot hurt and only the witch's fire burns; then the rusted door and, behind it, the
// bones of a soldier and the note he wrote in his blood.
#include <array>

#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class SearchEvent;

class Castle_B1_Room_2 : public Stage {
public:
    Castle_B1_Room_2();

protected:
    ke::Task Enter() override;

private:
    // The battle's blocks keep control: each ends in the next step of the battle.
    const Block 二人_0 = UsesBlock("二人_0", {.activate = false});
    const Block 二人_1 = UsesBlock("二人_1", {.activate = false});
    const Block 三人_0 = UsesBlock("三人_0", {.activate = false});
    const Block 三人_1 = UsesBlock("三人_1", {.activate = false});
    const Block 三人_2 = UsesBlock("三人_2", {.activate = false});
    const Block 扉 = UsesBlock("扉");
    const Block ガイコツ = UsesBlock("ガイコツ");

    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _witch = Needs<Npc>("_witch");
    Part<ke::GameObject> _closedDoor = Needs<ke::GameObject>("_closedDoor");
    Part<ke::GameObject> _openedDoor = Needs<ke::GameObject>("_openedDoor");
    Part<SearchEvent> _doorEvent = Needs<SearchEvent>("_doorEvent");
    Part<ke::GameObject> _slime = Needs<ke::GameObject>("_slime");
    Part<ke::GameObject> _powerUpEffect = Needs<ke::GameObject>("_powerUpEffect");
    Part<ke::GameObject> _magicCircle = Needs<ke::GameObject>("_magicCircle");
    std::array<Part<ke::GameObject>, 3> _fires = {Needs<ke::GameObject>("_fire_0"), Needs<ke::GameObject>("_fire_1"),
                                                  Needs<ke::GameObject>("_fire_2")};

    void 松明をつける();
    void NPCに松明をつける();
    void OpenTheDoor();
    ke::Task 二人で戦う();
    ke::Task 三人で戦う();
    ke::Task Opening(bool withWitch);
    ke::Task 二人の攻撃();
    // Steps up to the slime, hops and strikes it (the blow does nothing).
    ke::Task StrikeTheSlime(Npc& attacker, const char* effect);
    ke::Task スライムに殺される();
    ke::Task 魔法使いの攻撃();
    ke::Task 集合する();
    ke::Task 冒険を再開();
};
