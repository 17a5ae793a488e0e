#pragma once
// The castle's ground-floor centre hall with the second-floor gallery above it: where the opening
// ends, where a continued game of the hero and most restarts arrive, where the soldier reports the
// monster in the courtyard (and the story moves to the fighter in the jail), and where the runaway
// chicken is seen for the second time.
#include "engine/core/Task.hpp"
#include "engine/core/Math.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;

class Castle_1F_Center : public Stage {
public:
    static constexpr const char* 会話_兵士_A = "兵士_A";
    static constexpr const char* 会話_兵士_B = "兵士_B";
    static constexpr const char* 会話_兵士_C = "兵士_C";
    static constexpr const char* 会話_兵士_D = "兵士_D";
    static constexpr const char* 会話_兵士_E = "兵士_E";
    static constexpr const char* 会話_ライバル勇者 = "ライバル勇者";
    static constexpr const char* 会話_ライバル戦士 = "ライバル戦士";
    static constexpr const char* 会話_ライバル魔法使い = "ライバル魔法使い";
    static constexpr const char* 会話_ニワトリ = "ニワトリ";
    static constexpr const char* イベント_オープニングを終える = "オープニングを終える";
    static constexpr const char* イベント_中庭に魔物が出現する = "中庭に魔物が出現する";
    // The lines of the ways on that lead to rooms not open yet, and of the locked left door.
    static constexpr const char* 会話_この先へは進めない = "この先へは進めない";
    static constexpr const char* 会話_階段はまだ上れない = "階段はまだ上れない";
    static constexpr const char* 会話_大扉2F左は閉まっている = "大扉2F左は閉まっている";

    Castle_1F_Center();

protected:
    ke::Task Start() override;

private:
    Npc* Person(const char* name) const;
    void ShowPerson(const char* name, bool shown) const;
    DoorEvent* Door(const char* name) const;

    void オープニングを終える準備();
    void 中庭に魔物が出現するイベント準備();
    ke::Task 大臣が移動する();
    ke::Task 中庭に魔物が出現するイベント開始();
    ke::Task 中庭に魔物が出現するイベント終了();
    ke::Task ニワトリを見つける();

    // The ways on: a walk-in passage whose room is in the game leads there; otherwise its
    // closed twin shows a line and the player steps back into the hall.
    void PreparePassages();
    void OpenDoorOrSayClosed(const char* doorName);
    ke::Task TurnBack(const char* block, ke::Vec2 step);

    bool _isLeftDoorActive = false;
};

void RegisterGroundFloorRooms();
