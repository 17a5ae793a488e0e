#pragma once
// The victory parade: Rain, Sigurd and Freya walk down through the town between the soldiers while
// the townspeople and the rival hero react one after another; a soldier runs ahead, the party
// follows him out, and the staff roll begins. Watched, not played: everything runs on timers.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Ending_1 : public Stage {
public:
    Ending_1();

protected:
    ke::Task Enter() override;

private:
    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _witch = Needs<Npc>("_witch");
    Part<Npc> _soldier1 = Needs<Npc>("_soldier1");
    Part<Npc> _man = Needs<Npc>("_man");
    Part<Npc> _woman0 = Needs<Npc>("_woman0");
    Part<Npc> _woman1 = Needs<Npc>("_woman1");
    Part<Npc> _oldMan = Needs<Npc>("_oldMan");
    Part<Npc> _shounin = Needs<Npc>("_shounin");
    Part<Npc> _rival_hero = Needs<Npc>("_rival_hero");

    ke::Task チャート_0();
    void エンドロールへ();
};
