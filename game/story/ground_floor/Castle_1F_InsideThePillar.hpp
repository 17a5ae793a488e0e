#pragma once
// The narrow way up inside a courtyard pillar, at the top of the stairs from the big underground
// room: the wall of stones that Sigurd breaks with the pickaxe to reach the courtyard battle.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class SearchEvent;

class Castle_1F_InsideThePillar : public Stage {
public:
    Castle_1F_InsideThePillar();

protected:
    ke::Task Enter() override;

private:
    const Block 壁 = UsesBlock("壁");
    const Block つるはしを使う = UsesBlock("つるはしを使う");
    const Block 使えない = UsesBlock("使えない");

    Part<ke::GameObject> _wallBlock = Needs<ke::GameObject>("_wallBlock");
    Part<SearchEvent> _wallSearchEvent = Needs<SearchEvent>("_wallSearchEvent");
    Part<ke::GameObject> _nailEffect = Needs<ke::GameObject>("_nailEffect");
    Part<ke::GameObject> _wallRubble = Needs<ke::GameObject>("_wallRubble");  // the stones left of it

    void 壁を消す();
    ke::Task 壁に穴が開く();
};
