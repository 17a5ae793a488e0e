#pragma once
// The treasure room: one chest with a lock of two questions, which opens only when both are
// answered as its maker, the old man by the fountain, tells. Inside lies a very old book.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Castle_2F_TreasureRoom : public Stage {
public:
    Castle_2F_TreasureRoom();

protected:
    ke::Task Enter() override;

private:
    const Block 宝箱 = UsesBlock("宝箱");

    Part<ke::GameObject> _treasureBox = Needs<ke::GameObject>("_treasureBox");

    void PlayChest(const char* state);
};
