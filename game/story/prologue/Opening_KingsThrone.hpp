#pragma once
// The second scene of the prologue: soldier H bursts into the throne room with the news of the
// fog; the minister decides who shall look into it and hurries off with him to the jail.
// Watched only.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Opening_KingsThrone : public Stage {
public:
    Opening_KingsThrone();

protected:
    ke::Task Enter() override;

private:
    const Block CHART_0 = UsesBlock("チャート_0", {.activate = false});

    Part<Npc> _king = Needs<Npc>("_king");
    Part<Npc> _daijin = Needs<Npc>("_daijin");
    Part<Npc> _castleSoldier = Needs<Npc>("_castleSoldier");
    Part<ke::GameObject> _cameraPosition = Needs<ke::GameObject>("_cameraPosition");

    ke::Task Phase_0();
    ke::Task Phase_1();
    void 地下牢へ移動する();
};
