#pragma once
// The jail under the castle, where Sigurd's part of the story begins: the monster report that
// empties the jail, the thin stick, the dropped key, his cell door, the thief next door and the
// guard before the stairs.
#include <vector>

#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;
class SearchEvent;
class ReachingEvent;

class Castle_B1_Jail : public Stage {
public:
    Castle_B1_Jail();

protected:
    ke::Task Enter() override;

private:
    // Blocks of the room's dialogue.
    const Block イベント_中庭に魔物が出現する = UsesBlock("中庭に魔物が出現する", {.activate = false});
    const Block イベント_シグルドのセリフ = UsesBlock("シグルドのセリフ");
    const Block イベント_何も起こらなかった = UsesBlock("何も起こらなかった");
    const Block イベント_細い木の棒を使う = UsesBlock("細い木の棒を使う");
    const Block イベント_牢屋のカギを使う = UsesBlock("牢屋のカギを使う");
    const Block イベント_兵士に見つかる = UsesBlock("兵士に見つかる");
    const Block イベント_おじいさんの手紙を使う = UsesBlock("おじいさんの手紙を使う");
    const Block イベント_カギが合わない = UsesBlock("カギが合わない");
    const Block カギ = UsesBlock("カギ");
    const Block ベッド = UsesBlock("ベッド");
    const Block 通気口 = UsesBlock("通気口");
    const Block つぼ = UsesBlock("つぼ");
    const Block 階段前の兵士 = UsesBlock("階段前の兵士");
    const Block シグルドの牢屋の扉 = UsesBlock("シグルドの牢屋の扉");
    const Block 右の牢屋の扉 = UsesBlock("右の牢屋の扉");
    const Block 左の牢屋の扉 = UsesBlock("左の牢屋の扉");

    Part<Npc> _soldier = Needs<Npc>("_soldier");
    Part<Npc> _entranceSoldier = Needs<Npc>("_entranceSoldier");
    Part<Npc> _touzoku = Needs<Npc>("_touzoku");
    Part<ke::GameObject> _monsterEventCameraPosition = Needs<ke::GameObject>("_monsterEventCameraPosition");
    Part<ke::GameObject> _key = Needs<ke::GameObject>("_key");
    Part<ke::GameObject> _closedDoor = Needs<ke::GameObject>("_closedDoor");
    Part<ke::GameObject> _openedDoor = Needs<ke::GameObject>("_openedDoor");
    Part<SearchEvent> _keySearchEvent = Needs<SearchEvent>("_keySearchEvent");
    Part<SearchEvent> _sigurdDoorEvent = Needs<SearchEvent>("_sigurdDoorEvent");
    Part<ReachingEvent> _foundBySoldierReachingEvent = Needs<ReachingEvent>("_foundBySoldierReachingEvent");
    // Beds, barrels and the like: the markers where their pictures go, with the picture.
    struct Furniture {
        Part<ke::GameObject> marker;
        const char* frame;
    };
    std::vector<Furniture> _furniture;

    void PutUpFurniture();
    void SetKeyShown(bool shown);
    void 中庭に魔物が出現するイベント準備();
    void 牢屋の扉を開ける();
    ke::Task 中庭に魔物が出現するイベント開始();
    ke::Task 兵士が移動する();
    ke::Task FoundBySoldier();
    ke::Task 盗賊が移動する();
    void ShowTouzokuEmotion(int type);
};
