#pragma once
// The jail under the castle, where Sigurd's part of the story begins: the monster report that
// empties the jail, the thin stick, the dropped key, his cell door, the thief next door and the
// guard before the stairs.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_B1_Jail : public Stage {
public:
    // Blocks of the room's dialogue.
    static constexpr const char* イベント_中庭に魔物が出現する = "中庭に魔物が出現する";
    static constexpr const char* イベント_シグルドのセリフ = "シグルドのセリフ";
    static constexpr const char* イベント_何も起こらなかった = "何も起こらなかった";
    static constexpr const char* イベント_細い木の棒を使う = "細い木の棒を使う";
    static constexpr const char* イベント_牢屋のカギを使う = "牢屋のカギを使う";
    static constexpr const char* イベント_兵士に見つかる = "兵士に見つかる";
    static constexpr const char* イベント_おじいさんの手紙を使う = "おじいさんの手紙を使う";
    static constexpr const char* イベント_カギが合わない = "カギが合わない";
    static constexpr const char* カギ = "カギ";
    static constexpr const char* ベッド = "ベッド";
    static constexpr const char* 通気口 = "通気口";
    static constexpr const char* つぼ = "つぼ";
    static constexpr const char* 階段前の兵士 = "階段前の兵士";
    static constexpr const char* シグルドの牢屋の扉 = "シグルドの牢屋の扉";
    static constexpr const char* 右の牢屋の扉 = "右の牢屋の扉";
    static constexpr const char* 左の牢屋の扉 = "左の牢屋の扉";
    // The ways out whose rooms are not open yet.
    static constexpr const char* この先はまだ進めない = "この先はまだ進めない";

    Castle_B1_Jail();

protected:
    ke::Task Start() override;

private:
    void FindParts();
    void PrepareWays();
    ke::Task TurnBack(ke::Vec2 step);
    void PutUpFurniture();
    void LightTheRoom();
    void SetKeyShown(bool shown);
    void 中庭に魔物が出現するイベント準備();
    void 牢屋の扉を開ける();
    ke::Task 中庭に魔物が出現するイベント開始();
    ke::Task 兵士が移動する();
    ke::Task FoundBySoldier();
    ke::Task 盗賊が移動する();
    void ShowTouzokuEmotion(int type);

    Npc* _soldier = nullptr;
    Npc* _entranceSoldier = nullptr;
    Npc* _touzoku = nullptr;
    ke::GameObject* _monsterEventCameraPosition = nullptr;
    ke::GameObject* _key = nullptr;
    ke::GameObject* _keySearchEvent = nullptr;
    ke::GameObject* _closedDoor = nullptr;
    ke::GameObject* _openedDoor = nullptr;
    ke::GameObject* _sigurdDoorEvent = nullptr;
    ke::GameObject* _foundBySoldierReachingEvent = nullptr;
};

void RegisterUndergroundRooms();
