#pragma once
// The flashback in the town below the castle: Rain and Sigurd come up the street to a stall, the
// merchant shows a fine armour, Sigurd takes off his own to try it on (with nothing under it),
// and the soldiers drag both of them off to the jail. Watched only.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Opening_Town : public Stage {
public:
    Opening_Town();

protected:
    ke::Task Enter() override;

private:
    const Block CHART_0 = UsesBlock("チャート_0", {.activate = false});
    const Block CHART_1 = UsesBlock("チャート_1", {.activate = false});
    const Block CHART_2 = UsesBlock("チャート_2", {.activate = false});

    Part<ke::GameObject> _cameraStartPosition = Needs<ke::GameObject>("_cameraStartPosition");
    Part<ke::GameObject> _cameraStopPosition_0 = Needs<ke::GameObject>("_cameraStopPosition_0");
    Part<ke::GameObject> _cameraStopPosition_1 = Needs<ke::GameObject>("_cameraStopPosition_1");
    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _nakedFighter = Needs<Npc>("_nakedFighter");
    Part<Npc> _shounin = Needs<Npc>("_shounin");
    Part<Npc> _soldier_left = Needs<Npc>("_soldier_left");
    Part<Npc> _soldier_right = Needs<Npc>("_soldier_right");
    Part<Npc> _lady = Needs<Npc>("_lady");
    Part<ke::GameObject> _yoroi = Needs<ke::GameObject>("_yoroi");

    ke::Task WalkIn();
    ke::Task Chart_1();
    ke::Task Chart_2();
    ke::Task Chart_3();
    void 地下牢へ移動する();
    void BothFace(CharacterDirection dir);
};
