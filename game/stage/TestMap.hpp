#pragma once
// The development rooms "TestMap_0" and "TestMap_1": one of everything a room can have, reached
// from the title's test mode or the driver's goto.
#include "game/stage/Stage.hpp"

class TestMap : public Stage {
public:
    const Block 会話_兵士A = UsesBlock("会話_兵士A");
    const Block イベント_宝箱 = UsesBlock("イベント_宝箱");
    const Block イベント_たいまつを渡す = UsesBlock("イベント_たいまつを渡す");
    const Block 使えない = UsesBlock("使えない");
    const Block イベント_池 = UsesBlock("イベント_池", {.activate = false});
    const Block イベント_ニワトリ = UsesBlock("イベント_ニワトリ");
    const Block 会話_扉 = UsesBlock("会話_扉");

    TestMap();

private:
    ke::Task 池に落ちる();
    void 扉を開ける();
};

void RegisterTestMaps();
