#pragma once
// The second floor's right passage: a guard who lets nobody through to the treasure room, until
// the fine wine sends him aside and to sleep.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;

class Castle_2F_RightPassage : public Stage {
public:
    Castle_2F_RightPassage();

    // Where the guard sleeps once he has had the wine, clear of the door (his place on the map, so
    // that nobody arriving before the door finds him there), and his post before the door.
    static constexpr float SLEEPING_X = -3.5f;
    static constexpr float SLEEPING_Y = 1.75f;
    static constexpr float POST_X = -5.5f;

protected:
    ke::Task Enter() override;

private:
    const Block 会話_兵士 = UsesBlock("兵士");
    const Block イベント_高級ワインを使う = UsesBlock("高級ワインを使う", {.activate = false});
    const Block イベント_使えない = UsesBlock("使えない");
    const Block イベント_兵士_眠る = UsesBlock("兵士_眠る", {.changeDir = false});

    Part<Npc> _soldier = Needs<Npc>("_soldier");
    Part<DoorEvent> _smallDoor = Needs<DoorEvent>("_smallDoor");

    bool _doorActive = false;

    void ActivateDoor();
    ke::Task 高級ワインを使う();
    ke::Task 右へ移動();
};
