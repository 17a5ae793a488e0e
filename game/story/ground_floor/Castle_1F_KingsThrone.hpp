#pragma once
// The throne room behind the centre hall. After the courtyard battle the hero stands here beside
// the fighter while the king and the minister praise them; the fighter joins the hero and the
// story goes back to the hall. At any other time the throne stands empty (the king and the
// minister are in their rooms upstairs) and the room is plain free play.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_1F_KingsThrone : public Stage {
public:
    Castle_1F_KingsThrone();

protected:
    ke::Task Enter() override;

private:
    const Block お褒めの言葉 = UsesBlock("お褒めの言葉", {.activate = false});

    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _daijin = Needs<Npc>("_daijin");
    Part<Npc> _king = Needs<Npc>("_king");
    Part<ke::GameObject> _cameraPosition = Needs<ke::GameObject>("_cameraPosition");

    void お褒めのお言葉_準備();
    ke::Task お褒めのお言葉_終了();
    void TransitionNext();
};
