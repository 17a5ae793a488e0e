#pragma once
// The development rooms "TestMap_0" and "TestMap_1": one of everything a room can have, reached
// from the title's test mode or the driver's goto.
#include "game/stage/Stage.hpp"

class TestMap : public Stage {
public:
    static constexpr const char* 会話_兵士A = "会話_兵士A";
    static constexpr const char* イベント_宝箱 = "イベント_宝箱";
    static constexpr const char* イベント_たいまつを渡す = "イベント_たいまつを渡す";
    static constexpr const char* 使えない = "使えない";
    static constexpr const char* イベント_池 = "イベント_池";
    static constexpr const char* イベント_ニワトリ = "イベント_ニワトリ";
    static constexpr const char* 会話_扉 = "会話_扉";

    TestMap();

private:
    ke::Task 池に落ちる();
    void 扉を開ける();
};

void RegisterTestMaps();
