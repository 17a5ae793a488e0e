#pragma once
// The ground floor's right wing: the smithy with its master smith, the kitchen with the head cook
// and his three cooks, a rest room, the corridor with the stairs down to the jail. The wing's item
// chain runs here: the chipped kitchen knife re-forged, the vegetables cut and cooked into the
// head cook's soup once the water runs, the bottle filled at the tap, and the night stone forged
// into the demon-slaying sword.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;

class Castle_1F_Right : public Stage {
public:
    Castle_1F_Right();

    // True exactly when the vegetables have been handed over and the power is back on.
    bool 野菜と水が用意できたか() const;

protected:
    ke::Task Enter() override;

private:
    const Block 会話_階段前の兵士 = UsesBlock("階段前の兵士");
    const Block 会話_親方 = UsesBlock("親方");
    const Block 会話_鍛冶場の兵士 = UsesBlock("鍛冶場の兵士");
    const Block 会話_料理長 = UsesBlock("料理長");
    const Block 会話_料理人_A = UsesBlock("料理人_A");
    const Block 会話_料理人_B = UsesBlock("料理人_B");
    const Block 会話_料理人_C = UsesBlock("料理人_C");
    const Block 会話_メイド = UsesBlock("メイド");
    // The rivals sulk with their backs turned: they do not turn to the player.
    const Block 会話_ライバル勇者 = UsesBlock("ライバル勇者", {.changeDir = false});
    const Block 会話_ライバル戦士 = UsesBlock("ライバル戦士", {.changeDir = false});
    const Block 会話_ライバル魔法使い = UsesBlock("ライバル魔法使い", {.changeDir = false});
    const Block 鍛冶場の包丁 = UsesBlock("鍛冶場の包丁");
    const Block 鍛冶場の窯 = UsesBlock("鍛冶場の窯");
    const Block 鍛冶場の鉄クズ = UsesBlock("鍛冶場の鉄クズ");
    const Block 調理場の水道 = UsesBlock("調理場の水道");
    const Block 調理場の食器棚 = UsesBlock("調理場の食器棚");
    const Block 調理場のタル = UsesBlock("調理場のタル");
    const Block 廊下の箱 = UsesBlock("廊下の箱");
    const Block 休憩室の本棚 = UsesBlock("休憩室の本棚");
    const Block イベント_欠けた包丁を使う = UsesBlock("欠けた包丁を使う");
    const Block イベント_親方怒る = UsesBlock("親方怒る");
    const Block イベント_包丁を使う = UsesBlock("包丁を使う", {.activate = false});
    const Block イベント_料理人A_困る = UsesBlock("料理人A_困る");
    const Block イベント_スープ用の野菜を手に入れる = UsesBlock("スープ用の野菜を手に入れる");
    const Block イベント_スープ用の野菜を使う = UsesBlock("スープ用の野菜を使う");
    const Block イベント_料理長_困る = UsesBlock("料理長_困る");
    const Block イベント_空きビンを使う = UsesBlock("空きビンを使う");
    const Block イベント_使えない = UsesBlock("使えない");
    const Block イベント_夜光石を使う = UsesBlock("夜光石を使う");

    Part<Npc> _soldier_A = Needs<Npc>("_soldier_A");
    Part<Npc> _soldier_B = Needs<Npc>("_soldier_B");
    Part<Npc> _rival_hero = Needs<Npc>("_rival_hero");
    Part<Npc> _rival_fighter = Needs<Npc>("_rival_fighter");
    Part<Npc> _rival_witch = Needs<Npc>("_rival_witch");
    Part<Npc> _cock_A = Needs<Npc>("_cock_A");
    Part<Npc> _cock_C = Needs<Npc>("_cock_C");
    Part<Npc> _cockCaptain = Needs<Npc>("_cockCaptain");
    Part<Npc> _blackSmith = Needs<Npc>("_blackSmith");
    Part<ke::GameObject> _swordEffect = Needs<ke::GameObject>("_swordEffect");
    Part<ke::GameObject> _roadBlock_0 = Needs<ke::GameObject>("_roadBlock_0");
    Part<ke::GameObject> _workbench = Needs<ke::GameObject>("_workbench");
    Part<ke::GameObject> _cuttingTable = Needs<ke::GameObject>("_cuttingTable");
    Part<ke::GameObject> _sink = Needs<ke::GameObject>("_sink");

    void ShowProp(ke::GameObject& prop, const char* state);
    ke::Task 野菜を切る();
    ke::Task 退魔の剣を手に入れる();
};
