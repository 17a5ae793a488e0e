#pragma once
// The castle's ground-floor centre hall with the second-floor gallery above it: where the opening
// ends, where a continued game of the hero and most restarts arrive, where the soldier reports the
// monster in the courtyard (and the story moves to the fighter in the jail), and where the runaway
// chicken is seen for the second time.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;

class Castle_1F_Center : public Stage {
public:
    Castle_1F_Center();

protected:
    ke::Task Enter() override;

private:
    const Block 会話_兵士_A = UsesBlock("兵士_A");
    const Block 会話_兵士_B = UsesBlock("兵士_B");
    const Block 会話_兵士_C = UsesBlock("兵士_C");
    const Block 会話_兵士_D = UsesBlock("兵士_D");
    const Block 会話_兵士_E = UsesBlock("兵士_E");
    const Block 会話_ライバル勇者 = UsesBlock("ライバル勇者");
    const Block 会話_ライバル戦士 = UsesBlock("ライバル戦士");
    const Block 会話_ライバル魔法使い = UsesBlock("ライバル魔法使い");
    const Block 会話_ニワトリ = UsesBlock("ニワトリ", {.activate = false});
    const Block イベント_オープニングを終える = UsesBlock("オープニングを終える", {.activate = false});
    const Block イベント_中庭に魔物が出現する = UsesBlock("中庭に魔物が出現する", {.activate = false});
    // The left door before the courtyard battle.
    const Block 会話_大扉2F左は閉まっている = UsesBlock("大扉2F左は閉まっている");

    Part<Npc> _daijin = Needs<Npc>("_daijin");
    Part<Npc> _soldierA = Needs<Npc>("_soldier_A");
    Part<Npc> _soldierB = Needs<Npc>("_soldier_B");
    Part<Npc> _soldierE = Needs<Npc>("_soldier_E");
    Part<Npc> _soldierF = Needs<Npc>("_soldier_F");
    Part<Npc> _rivalHero = Needs<Npc>("_rivalHero");
    Part<Npc> _rivalFighter = Needs<Npc>("_rivalFighter");
    Part<Npc> _rivalWitch = Needs<Npc>("_rivalWitch");
    Part<Npc> _chicken = Needs<Npc>("_chicken");
    Part<DoorEvent> _bigDoorLeft2F = Needs<DoorEvent>("_bigDoorLeft2F");
    Part<ke::GameObject> _monsterEventCameraPosition = Needs<ke::GameObject>("_monsterEventCameraPosition");

    void オープニングを終える準備();
    void 中庭に魔物が出現するイベント準備();
    ke::Task 大臣が移動する();
    ke::Task 中庭に魔物が出現するイベント開始();
    ke::Task 中庭に魔物が出現するイベント終了();
    ke::Task ニワトリを見つける();

    bool _isLeftDoorActive = false;
};
