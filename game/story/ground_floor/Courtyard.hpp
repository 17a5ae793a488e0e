#pragma once
// The castle courtyard in the fog, on its three levels: the hero gathers the townspeople's news of
// the man in strange clothes, meets that man on the 3F terrace (he vanishes), gets the old man's
// letter and the way to open the treasure chest, and plugs the wine merchant's barrel for a bottle
// of his best wine (a torch near the wine is a game-over). While the story event of the battle is
// held the room plays the fighter's battle with the monster instead, and leaves for the throne room.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;
class ReachingEvent;

class Courtyard : public Stage {
public:
    Courtyard();

protected:
    ke::Task Enter() override;

private:
    // Talks.
    const Block 会話_兵士_A = UsesBlock("兵士_A");
    const Block 会話_兵士_B = UsesBlock("兵士_B");
    const Block 会話_兵士_C = UsesBlock("兵士_C");
    const Block 会話_兵士_D = UsesBlock("兵士_D");
    const Block 会話_兵士_E = UsesBlock("兵士_E");
    const Block 会話_兵士_F = UsesBlock("兵士_F");
    const Block 会話_兵士_G = UsesBlock("兵士_G");
    const Block 会話_兵士_H = UsesBlock("兵士_H");
    const Block 会話_兵士_M = UsesBlock("兵士_M");
    const Block 会話_兵士_N = UsesBlock("兵士_N");
    const Block 会話_噴水前のおじいさん = UsesBlock("噴水前のおじいさん");
    const Block 会話_酒売りの商人 = UsesBlock("酒売りの商人");
    const Block 会話_男性_A = UsesBlock("男性_A");
    const Block 会話_女性_A = UsesBlock("女性_A");
    const Block 会話_女性_B = UsesBlock("女性_B");
    // An ordinary chicken: control comes back when it has clucked.
    const Block 会話_ニワトリ = UsesBlock("ニワトリ");
    const Block イベント_霧に関する情報が集まった = UsesBlock("霧に関する情報が集まった");
    // The merchant and the item shown to him.
    const Block 会話_酒売りの商人_穴が塞がる = UsesBlock("酒売りの商人_穴が塞がる");
    const Block 会話_酒売りの商人_使えない = UsesBlock("酒売りの商人_使えない");
    const Block 会話_酒売りの商人_たいまつ = UsesBlock("酒売りの商人_たいまつ", {.activate = false});
    // The meeting on the 3F terrace.
    const Block イベント_怪しい人と出会う = UsesBlock("怪しい人と出会う", {.activate = false});
    // The battle: none of its blocks hands control back; the chain ends with the change of scene.
    const Block イベント_脱獄したシグルド = UsesBlock("脱獄したシグルド", {.activate = false});
    const Block イベント_バトル_0 = UsesBlock("バトル_0", {.activate = false, .changeDir = false});
    const Block イベント_バトル_1 = UsesBlock("バトル_1", {.activate = false});
    const Block イベント_バトル_2 = UsesBlock("バトル_2", {.activate = false});
    const Block イベント_バトル_3 = UsesBlock("バトル_3", {.activate = false});
    const Block イベント_バトル_4 = UsesBlock("バトル_4", {.activate = false});
    const Block イベント_バトル_5 = UsesBlock("バトル_5", {.activate = false});
    const Block イベント_バトル_6 = UsesBlock("バトル_6", {.activate = false});

    Part<DoorEvent> _bigDoor1F = Needs<DoorEvent>("_bigDoor1F");
    Part<DoorEvent> _bigDoor3F = Needs<DoorEvent>("_bigDoor3F");
    Part<DoorEvent> _smallDoorRight2F = Needs<DoorEvent>("_smallDoorRight2F");
    Part<DoorEvent> _smallDoorLeft2F = Needs<DoorEvent>("_smallDoorLeft2F");
    Part<ke::GameObject> _wallPreBroken = Needs<ke::GameObject>("_wallPreBroken");
    Part<ke::GameObject> _wallBroken = Needs<ke::GameObject>("_wallBroken");
    Part<ke::GameObject> _hunsui = Needs<ke::GameObject>("_hunsui");
    Part<ke::GameObject> _hunsuiAfter = Needs<ke::GameObject>("_hunsuiAfter");
    Part<Npc> _mysteriousMan = Needs<Npc>("_mysteriousMan");
    Part<Npc> _soldier_A = Needs<Npc>("_soldier_A");
    Part<Npc> _soldier_E = Needs<Npc>("_soldier_E");
    Part<Npc> _soldier_H = Needs<Npc>("_soldier_H");
    Part<Npc> _soldier_I = Needs<Npc>("_soldier_I");
    Part<Npc> _soldier_J = Needs<Npc>("_soldier_J");
    Part<Npc> _soldier_K = Needs<Npc>("_soldier_K");
    Part<Npc> _soldier_L = Needs<Npc>("_soldier_L");
    Part<Npc> _soldier_N = Needs<Npc>("_soldier_N");
    Part<Npc> _young_man = Needs<Npc>("_young_man");
    Part<Npc> _young_woman = Needs<Npc>("_young_woman");
    Part<Npc> _lady_b = Needs<Npc>("_lady_b");
    Part<Npc> _shounin_A = Needs<Npc>("_shounin_A");
    Part<Npc> _oldMan = Needs<Npc>("_oldMan");
    Part<Npc> _goblin = Needs<Npc>("_goblin");
    Part<Npc> _rival_hero = Needs<Npc>("_rival_hero");
    Part<Npc> _rival_fighter = Needs<Npc>("_rival_fighter");
    Part<Npc> _rival_witch = Needs<Npc>("_rival_witch");
    Part<ReachingEvent> _meetMysteriousManEvent = Needs<ReachingEvent>("_meetMysteriousManEvent");
    // The way into the pillar (a closed way while the pillar is not in the game).
    Part<ke::GameObject> _pillarEntranceTransitionEvent = Needs<ke::GameObject>("_pillarEntranceTransitionEvent");
    Part<ke::GameObject> _mysteriousmanEvent1CameraPosition = Needs<ke::GameObject>("_mysteriousmanEvent1CameraPosition");
    Part<ke::GameObject> _battleEventCameraPosition = Needs<ke::GameObject>("_battleEventCameraPosition");
    Part<ke::GameObject> _battleEventEndCameraPosition = Needs<ke::GameObject>("_battleEventEndCameraPosition");
    Part<ke::GameObject> _warpEffect_1 = Needs<ke::GameObject>("_warpEffect_1");
    ke::GameObject* _smoke = nullptr;

    void ShowSmoke();
    void 霧に関する情報が集まったかチェック();
    ke::Task MeetMysteriausManEvent();
    ke::Task WarpMysteriousMan1();
    ke::Task 穴が塞がる();
    ke::Task ワインに引火する();

    // The battle (the player is the fighter and never gets control).
    void 脱獄したシグルド準備();
    ke::Task 脱獄したシグルド();
    ke::Task カメラ移動_バトル開始();
    ke::Task バトル_0();
    ke::Task バトル_1();
    ke::Task バトル_2();
    ke::Task バトル_3();
    ke::Task バトル_4();
    ke::Task バトル_5();
    ke::Task 中庭で魔物と戦うイベント終了();
};
