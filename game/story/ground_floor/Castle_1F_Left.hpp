#pragma once
// The ground floor's left wing, the soldiers' quarters: the stern soldier captain (angering him is
// the end), his soldiers, two of them sick in bed since the fog, and the maid who nurses them and
// takes the head cook's soup. The runaway chicken is found here the third time and turns back into
// the witch, who joins the party once she has the very old book.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_1F_Left : public Stage {
public:
    Castle_1F_Left();

protected:
    ke::Task Enter() override;

private:
    const Block 会話_メイド = UsesBlock("メイド");
    const Block 会話_兵士長 = UsesBlock("兵士長");
    const Block 会話_兵士_A = UsesBlock("兵士_A");
    const Block 会話_兵士_B = UsesBlock("兵士_B");
    const Block 会話_兵士_C = UsesBlock("兵士_C");
    const Block 会話_兵士_D = UsesBlock("兵士_D");
    const Block 会話_兵士_E = UsesBlock("兵士_E");
    const Block 会話_兵士_F = UsesBlock("兵士_F");
    // The two in bed do not turn.
    const Block 会話_兵士_G = UsesBlock("兵士_G", {.changeDir = false});
    const Block 会話_兵士_H = UsesBlock("兵士_H", {.changeDir = false});
    const Block 会話_ニワトリ = UsesBlock("ニワトリ", {.activate = false});
    const Block 会話_魔法使い = UsesBlock("魔法使い");
    const Block イベント_シェフ特製の野菜スープを使う = UsesBlock("シェフ特製の野菜スープを使う");
    const Block イベント_メイド_困る = UsesBlock("メイド_困る");
    const Block イベント_とても古そうな書物を使う = UsesBlock("とても古そうな書物を使う", {.activate = false});
    const Block イベント_魔法使い_困る = UsesBlock("魔法使い_困る");
    const Block イベント_魔法使いになる = UsesBlock("魔法使いになる");
    const Block イベント_フレイアが仲間になる = UsesBlock("フレイアが仲間になる");

    Part<Npc> _chicken = Needs<Npc>("_chicken");
    Part<Npc> _witch = Needs<Npc>("_witch");
    Part<Npc> _soldierLeader = Needs<Npc>("_soldierLeader");
    Part<Npc> _maid = Needs<Npc>("_maid");
    Part<ke::GameObject> _chickenAuraEffect = Needs<ke::GameObject>("_chickenAuraEffect");
    Part<ke::GameObject> _blanket_0 = Needs<ke::GameObject>("_blanket_0");
    Part<ke::GameObject> _blanket_1 = Needs<ke::GameObject>("_blanket_1");

    ke::Task ニワトリを見つける();
    ke::Task とても古そうな書物を渡す();
    ke::Task 兵士長に殺される();
};
