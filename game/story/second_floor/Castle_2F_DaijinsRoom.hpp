#pragma once
// The minister's office: he sets Rain on the trail of whoever brought the fog, hears his deduction
// (the right account earns Rain his gear back; blaming Sigurd costs the game), hears of the strange
// man's vanishing just before the monster report, of the blood note, and at last of the monster
// in the king's room, after which he hurries off to the king.
#include <string>

#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_2F_DaijinsRoom : public Stage {
public:
    Castle_2F_DaijinsRoom();

    // The minister's verdict on an account: the person it names when its three parts hang together
    // ("酒売りの商人", "シグルド", "変わった服装の男"), otherwise "支離滅裂".
    static std::string Deduce(const std::string& who, const std::string& what, const std::string& happened);

protected:
    ke::Task Enter() override;

private:
    const Block 会話_大臣 = UsesBlock("大臣");
    const Block 話し合い = UsesBlock("話し合い");

    Part<Npc> _daijin = Needs<Npc>("_daijin");

    bool 怪しい人の情報を集めたか() const;
    ke::Task 怪しい人と出会ったのを伝えた();
    void TransitionCastle1FCenter();
    ke::Task 大臣移動する();
};
