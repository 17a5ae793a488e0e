/*
 * Plays the scene in two parts with the dialogue between them. Enter uncovers the room and runs
 * Phase_0, which brings the soldier in and starts CHART_0; Phase_1, called by its handler name,
 * sends the minister and the soldier running and leaves for the jail.
 */
#include "game/story/prologue/Opening_KingsThrone.hpp"

#include "game/characters/Npc.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/prologue/Prologue.hpp"

using Prologue::Emotion;
using Speed = Character::Speed;
using Status = Character::Status;

Opening_KingsThrone::Opening_KingsThrone() {
    Handler("Phase_1", HandlerEnd::ChangesScene(), [this] { startTask(Phase_1()); });
    Handler("地下牢へ移動する", HandlerEnd::ChangesScene(), [this] { 地下牢へ移動する(); });
    FigureGestures(*this, "_king").Jump("JumpKing").Emotions("ShowKingEmotion", {Emotion::Bikkuri, Emotion::Dots});
    FigureGestures(*this, "_daijin").Jump("JumpDaijin").Emotions("ShowDaijinEmotion", {Emotion::Bikkuri});
}

ke::Task Opening_KingsThrone::Enter() {
    HideControls();
    Prologue::CameraAt(_cameraPosition.get());
    co_await FadeOut(3);
    co_await Phase_0();
}

ke::Task Opening_KingsThrone::Phase_0() {
    if (Npc* s = _castleSoldier.get()) {
        co_await s->MoveY(-0.5f, Speed::VERY_FAST);
        s->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
        co_await ke::wait(0.5);
        // Two jumps of 0.3 s take 0.6 s, so the 2 s wait below leaves a pause before the minister
        // reacts.
        s->Jump(2, 0.3f, 0.25f);
        co_await ke::wait(2);
    }
    Prologue::Balloon(_daijin.get(), Emotion::Bikkuri);
    co_await ke::wait(2);
    if (_daijin) _daijin->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    co_await ke::wait(0.5);
    FlowchartStart(CHART_0);
}

ke::Task Opening_KingsThrone::Phase_1() {
    co_await ke::wait(0.5);
    Npc* both[] = {_daijin.get(), _castleSoldier.get()};
    for (Npc* n : both)
        if (n) n->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(1);
    for (Npc* n : both)
        if (n) n->ChangeAnimation(CharacterDirection::DOWN, Status::WALK);
    co_await ke::wait(0.5);
    // Each runs in his own task, so they leave side by side; awaiting the moves here would send
    // them one after the other.
    for (Npc* n : both)
        if (n) n->startTask(n->MoveY(-6, Speed::VERY_FAST));
    地下牢へ移動する();  // the music and the cover go while they run
}

void Opening_KingsThrone::地下牢へ移動する() {
    // Opening_Town leads to the same scene and position; here the town's quest is left alone, and
    // that is how Opening_Jail knows its first visit.
    Prologue::CutTo(SceneName::OPENING_JAIL, CharacterPosition::CASTLE_B1_JAIL_HERO_INIT, CharacterDirection::DOWN, 3, 3, 1.5f);
}

static const RoomRegistration<Opening_KingsThrone> registration{SceneName::OPENING_KINGS_THRONE};
