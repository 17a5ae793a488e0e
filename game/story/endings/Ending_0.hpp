#pragma once
// The celebration after the battle, in the throne room: the king thanks Rain, Sigurd and Freya
// before the minister and six soldiers, startles everyone with a victory parade through the town,
// and the cheering carries on into the parade. Watched, not played.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Ending_0 : public Stage {
public:
    Ending_0();

protected:
    ke::Task Enter() override;

private:
    const Block チャート_0 = UsesBlock("チャート_0", {.activate = false});

    Part<ke::GameObject> _initialCameraPosition = Needs<ke::GameObject>("_initialCameraPosition");
    Part<Npc> _king = Needs<Npc>("_king");
    Part<Npc> _daijin = Needs<Npc>("_daijin");
    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _witch = Needs<Npc>("_witch");
    Part<Npc> _soldier0 = Needs<Npc>("_soldier0");
    Part<Npc> _soldier1 = Needs<Npc>("_soldier1");
    Part<Npc> _soldier2 = Needs<Npc>("_soldier2");
    Part<Npc> _soldier3 = Needs<Npc>("_soldier3");
    Part<Npc> _soldier4 = Needs<Npc>("_soldier4");
    Part<Npc> _soldier5 = Needs<Npc>("_soldier5");

    ke::Task 王様移動();
    void 全員驚き();
    ke::Task 祝福();
    void エンディング1へ();
};
