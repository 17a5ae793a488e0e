#pragma once
// What a room handler does about the player's control, as the room declares it:
//
//   Handler("大臣が移動する", HandlerEnd::GivesControl(), [this]() -> ke::Task { ... GameStart(); });
//   Handler("地下牢へ移動する", HandlerEnd::ChangesScene(), [this] { ... });
//   Handler("宝箱を開ける", HandlerEnd::StartsBlock(イベント_宝箱), [this] { FlowchartStart(イベント_宝箱); });
//
// A block started without handing control back (UsesBlock("X", {.activate = false})) must, on
// every way through it, run a handler that gives control back, changes the scene or starts another
// block: the content check follows each block and reports the ways that end with the player frozen.
// A handler declared with nothing does none of these (the check cannot see into its C++).
#include <string>

#include "game/stage/RoomParts.hpp"

struct HandlerEnd {
    enum class Kind { Nothing, GivesControl, ChangesScene, StartsBlock };
    Kind kind = Kind::Nothing;
    std::string block;       // StartsBlock: the block it starts
    bool handsBack = false;  // StartsBlock: that block is started handing control back when it ends

    static HandlerEnd Nothing() { return {}; }
    // Hands control back to the player (ActivateAfterEvent, GameStart, GameResume).
    static HandlerEnd GivesControl() { return {Kind::GivesControl, {}, false}; }
    // Starts a covered scene change, a story cut or a game-over.
    static HandlerEnd ChangesScene() { return {Kind::ChangesScene, {}, false}; }
    // Starts the block; the check follows it in turn unless it is started handing control back.
    static HandlerEnd StartsBlock(const Block& block, bool handsBack = false) {
        return {Kind::StartsBlock, block.name(), handsBack};
    }
};
