#pragma once
// The third floor's passage before the king's room. The guard keeps the great door shut until the
// captain has gone up to the king; from then on the guard lies knocked out and the door opens.
// After the holy water the king lies here where he fell, and once the minister has heard of the
// monster he waits at the king's side.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;

class Castle_3F_CenterPassage : public Stage {
public:
    Castle_3F_CenterPassage();

protected:
    ke::Task Enter() override;

private:
    const Block 会話_兵士 = UsesBlock("兵士");
    const Block 会話_倒れた兵士 = UsesBlock("倒れた兵士", {.changeDir = false});
    const Block 会話_倒れた王様 = UsesBlock("倒れた王様", {.changeDir = false});
    const Block 会話_大臣 = UsesBlock("大臣");

    Part<Npc> _soldier = Needs<Npc>("_soldier");
    Part<Npc> _soldier_rotate = Needs<Npc>("_soldier_rotate");
    Part<Npc> _king = Needs<Npc>("_king");
    Part<Npc> _daijin = Needs<Npc>("_daijin");
    Part<DoorEvent> _bigDoor = Needs<DoorEvent>("_bigDoor");
    bool _doorUsable = false;  // the guard is down: the great door opens
};
