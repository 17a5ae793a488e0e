/*
 * Plays the scene as a relay between dialogue blocks and coroutines. Enter makes the fog and the
 * sunlight, then StartOpening brings the camera down and starts オープニング_0. 二人移動 and 霧が出る each end
 * by starting the next block, and 兵士が移動する ends in the change of scene. The fog and light made in
 * Enter are kept in _smoke and _sunLight for the later steps, which skip them when they are null.
 */
#include "game/story/prologue/Opening_Courtyard.hpp"

#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/prologue/Prologue.hpp"

using Prologue::Emotion;
using Speed = Character::Speed;
using Status = Character::Status;

// The declared end of a handler has to agree with the last thing its coroutine does: 二人移動 is
// entered with StartsBlock(オープニング_1) and its last line starts that block.
Opening_Courtyard::Opening_Courtyard() {
    Handler("二人移動", HandlerEnd::StartsBlock(オープニング_1), [this] { startTask(二人移動()); });
    Handler("霧が出る", HandlerEnd::StartsBlock(兵士), [this] { startTask(霧が出る()); });
    Handler("兵士が移動する", HandlerEnd::ChangesScene(), [this] { startTask(兵士が移動する()); });
    Handler("王の間へ移動する", HandlerEnd::ChangesScene(), [this] { 王の間へ移動する(); });
    Handler("ShowSmoke", [this] { ShowSmoke(); });
    Handler("噴水がとまる", [this] { 噴水がとまる(); });
    Handler("ChangeManDirectionRight", [this] {
        if (_young_man) _young_man->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
    });
    // The balloons the dialogue shows, each with its sound.
    FigureGestures(*this, "_oldMan").Emotions("ShowOldManEmotion", {Emotion::Dots});
    FigureGestures(*this, "_mysteriousMan").Emotions("ShowMysteriousManEmotion", {Emotion::Dots});
    FigureGestures(*this, "_young_woman")
        .Emotions("ShowWomanEmotion", {Emotion::Find, Emotion::Bikkuri, Emotion::Question, Emotion::Heart});
    FigureGestures(*this, "_young_man").Emotions("ShowManEmotion", {Emotion::Find, Emotion::Question, Emotion::Bikkuri});
}

ke::Task Opening_Courtyard::Enter() {
    if (Effects()) {
        _smoke = &Prologue::AddFog(*Effects());
        _sunLight = &Prologue::AddSunlight(*Effects());
        _sunLight->getComponent<SunLight>()->SetAlpha(1);
    }
    HideControls();
    Prologue::CameraAt(_cameraStartPosition.get());
    // The reveal (5 s) and the camera's way down (10 s) overlap.
    TransitionManager::Instance()->FadeOut(5);
    co_await StartOpening();
}

// CameraTo is not awaited, so the wait of 10 s stands for the camera's travel time; change the two
// numbers together.
ke::Task Opening_Courtyard::StartOpening() {
    Prologue::CameraTo(_cameraStopPosition.get(), 10);
    co_await ke::wait(10);
    auto walkUp = [](Npc* who) -> ke::Task {
        if (!who) co_return;
        co_await who->MoveY(-1.5f, Speed::FAST);
        who->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    };
    // He walks in a task of his own while hers is awaited, so the two go up together and the next
    // second counts from her arrival.
    if (_young_man) _young_man->startTask(walkUp(_young_man.get()));
    co_await walkUp(_young_woman.get());
    co_await ke::wait(1);
    FlowchartStart(オープニング_0);
}

ke::Task Opening_Courtyard::二人移動() {
    // The pointer is passed as a parameter, not captured: the coroutine keeps a copy of its
    // parameters, while the lambda object itself is gone at the end of this statement, long before
    // the walk is over.
    if (Npc* woman = _young_woman.get())
        woman->startTask([](Npc* w) -> ke::Task {
            w->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
            co_await ke::wait(1);
            co_await w->MoveX(4.5f, Speed::FAST);
            w->ChangeAnimation(CharacterDirection::RIGHT, Status::IDLE);
        }(woman));
    co_await ke::wait(1);
    if (Npc* man = _young_man.get()) {
        man->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
        co_await ke::wait(1);
        // Moves take the coordinate to reach, not a distance. Both stood at y -1.5 after
        // StartOpening; she keeps that row to x 4.5, while he changes to y -0.5 on the way, so
        // they end one unit apart and not on the same spot.
        co_await man->MoveX(3.5f, Speed::FAST);
        co_await man->MoveY(-0.5f, Speed::FAST);
        co_await man->MoveX(4.5f, Speed::FAST);
        man->ChangeAnimation(CharacterDirection::RIGHT, Status::IDLE);
    }
    co_await ke::wait(1);
    FlowchartStart(オープニング_1);
}

ke::Task Opening_Courtyard::霧が出る() {
    // The music and the sunlight fade over 8 s; the soldier reacts after 5, while they still fade.
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(8);
    if (_sunLight) _sunLight->getComponent<SunLight>()->Fadeout(8);
    ShowSmoke();
    co_await ke::wait(5);
    Npc* h = _soldier_H.get();
    Prologue::Balloon(h, Emotion::Question);
    co_await ke::wait(2.5);
    // The pauses add up to 3 s and run even without the soldier, so the block 兵士 starts 14 s after
    // the fog began in either case.
    const struct {
        CharacterDirection dir;
        double pause;
    } lookRound[] = {{CharacterDirection::UP, 0.75}, {CharacterDirection::LEFT, 0.75}, {CharacterDirection::DOWN, 1.5}};
    for (const auto& look : lookRound) {
        if (h) h->ChangeAnimation(look.dir, Status::WALK);
        co_await ke::wait(look.pause);
    }
    Prologue::Balloon(h, Emotion::Bikkuri);
    co_await ke::wait(2);
    if (h) h->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1.5);
    FlowchartStart(兵士);
}

ke::Task Opening_Courtyard::兵士が移動する() {
    if (Npc* h = _soldier_H.get()) {
        co_await h->MoveX(0.5f, Speed::VERY_FAST);
        // Not awaited, or the cover would start to close only after he had reached y 7.
        h->startTask(h->MoveY(7, Speed::VERY_FAST));
    }
    co_await ke::wait(1);
    王の間へ移動する();  // the cover closes while he is still running
}

void Opening_Courtyard::王の間へ移動する() {
    Prologue::CutTo(SceneName::OPENING_KINGS_THRONE, CharacterPosition::OPENING_KINGS_THRONE_INIT, CharacterDirection::DOWN,
                    1, 3, 0.5f);
}

void Opening_Courtyard::ShowSmoke() {
    if (!_smoke) return;
    auto* smoke = _smoke->getComponent<Smoke>();
    // Alpha goes to 0 before the object is switched on, so the fog cannot appear at full strength
    // for a moment. Calling this again starts the fade over from clear.
    smoke->SetAlpha(0);
    _smoke->setActive(true);
    smoke->Fadein(8);
}

void Opening_Courtyard::噴水がとまる() {
    if (_hunsuiAnim)
        if (auto* anim = _hunsuiAnim->getComponent<ke::Animator>()) anim->play("Stopped");
}

static const RoomRegistration<Opening_Courtyard> registration{SceneName::OPENING_COURTYARD};
