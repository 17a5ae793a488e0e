#pragma once
// The hero's cell in the jail, visited twice in the prologue. First visit: a panel shows how to
// play, then the player looks round the cell (bed, air vent, pot, cell door); the cell door leads
// to the memory of the town. Second visit (after the town, quest "城下町でのイベントを見た"): the
// jailer opens the cell on the minister's orders and leads the hero out, while Sigurd stays.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class StoryPanel;

class Opening_Jail : public Stage {
public:
    Opening_Jail();

protected:
    ke::Task Enter() override;

private:
    const Block CHART_0 = UsesBlock("チャート_0", {.activate = false});
    const Block CHART_1 = UsesBlock("チャート_1", {.activate = false});
    const Block CHART_2 = UsesBlock("チャート_2", {.activate = false});
    const Block ベッド = UsesBlock("ベッド");
    const Block 通気口 = UsesBlock("通気口");
    const Block つぼ = UsesBlock("つぼ");
    const Block 牢屋の扉 = UsesBlock("牢屋の扉");

    Part<ke::GameObject> _cameraPosition_0 = Needs<ke::GameObject>("_cameraPosition_0");
    Part<ke::GameObject> _cameraPosition_1 = Needs<ke::GameObject>("_cameraPosition_1");
    Part<ke::GameObject> _closedDoor = Needs<ke::GameObject>("_closedDoor");
    Part<ke::GameObject> _openedDoor = Needs<ke::GameObject>("_openedDoor");
    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _soldier = Needs<Npc>("_soldier");
    Part<Npc> _sigurd = Needs<Npc>("_sigurd");
    StoryPanel* _tutorial = nullptr;  // the panel on how to play, first visit

    void BuildTutorial();
    void チュートリアルを表示する();
    ke::Task PushTutorialOkButton();
    ke::Task AfterTutorial();
    void 城下町へ移動する();
    void 連れ出される準備();
    ke::Task Phase_0();
    ke::Task Phase_1();
    ke::Task Phase_2();
    void 城内部へ移動する();
};
