#pragma once
// The guards' rest room beside the jail: Sigurd's gear in the chest, and after the courtyard
// battle the sleepy guard with the power-room key, who cannot stand black pepper.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class SearchEvent;

class Castle_B1_RestRoom : public Stage {
public:
    Castle_B1_RestRoom();

protected:
    ke::Task Enter() override;

private:
    const Block 宝箱 = UsesBlock("宝箱");
    const Block 兵士 = UsesBlock("兵士", {.changeDir = false});
    const Block カギ = UsesBlock("カギ");
    const Block イベント_黒こしょうを使う = UsesBlock("黒こしょうを使う", {.activate = false, .changeDir = false});
    const Block イベント_使えない = UsesBlock("使えない", {.changeDir = false});

    Part<Npc> _castleSoldier = Needs<Npc>("_castleSoldier");
    Part<ke::GameObject> _treasureBox = Needs<ke::GameObject>("_treasureBox");
    Part<ke::GameObject> _key = Needs<ke::GameObject>("_key");
    Part<SearchEvent> _keySearchEvent = Needs<SearchEvent>("_keySearchEvent");

    void SetKeyShown(bool shown);
    void OpenTheChest();
    ke::Task 兵士が移動する();
};
