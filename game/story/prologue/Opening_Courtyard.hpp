#pragma once
// The story's first scene: the courtyard at midday. The camera comes down over the castle to the
// fountain, a young couple walk up to it and on to the wine merchant, then the fog rises, the
// sunlight and the music fade, the fountain stops and soldier H runs to the throne room.
// Watched only: nobody is given control here.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Opening_Courtyard : public Stage {
public:
    Opening_Courtyard();

protected:
    ke::Task Enter() override;

private:
    const Block オープニング_0 = UsesBlock("オープニング_0", {.activate = false});
    const Block オープニング_1 = UsesBlock("オープニング_1", {.activate = false});
    const Block 兵士 = UsesBlock("兵士", {.activate = false});

    Part<Npc> _young_man = Needs<Npc>("_young_man");
    Part<Npc> _young_woman = Needs<Npc>("_young_woman");
    Part<Npc> _soldier_H = Needs<Npc>("_soldier_H");
    Part<Npc> _oldMan = Needs<Npc>("_oldMan");
    Part<Npc> _mysteriousMan = Needs<Npc>("_mysteriousMan");
    Part<ke::GameObject> _cameraStartPosition = Needs<ke::GameObject>("_cameraStartPosition");
    Part<ke::GameObject> _cameraStopPosition = Needs<ke::GameObject>("_cameraStopPosition");
    Part<ke::GameObject> _hunsuiAnim = Needs<ke::GameObject>("_hunsuiAnim");
    ke::GameObject* _smoke = nullptr;
    ke::GameObject* _sunLight = nullptr;

    ke::Task StartOpening();
    ke::Task 二人移動();
    ke::Task 霧が出る();
    ke::Task 兵士が移動する();
    void 王の間へ移動する();
    void ShowSmoke();
    void 噴水がとまる();
};
