/*
 * Plays the town scene as a chain of walks and dialogue blocks. Enter starts CHART_0 after the
 * reveal; Chart_1 and Chart_2 each move the figures and then start the block of the same number,
 * and Chart_3 has the two dragged off and leaves for the jail. Chart_2 exchanges _fighter for
 * _nakedFighter, and the later steps work on the second figure. The way out also completes the
 * quest by which the jail knows that the town has been seen.
 */
#include "game/story/prologue/Opening_Town.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/prologue/Prologue.hpp"

using Prologue::Emotion;
using Speed = Character::Speed;
using Status = Character::Status;

Opening_Town::Opening_Town() {
    // Chart_1 in mixed case is the movement, CHART_1 in capitals the dialogue block that follows
    // it.
    Handler("Chart_1", HandlerEnd::StartsBlock(CHART_1), [this] { startTask(Chart_1()); });
    Handler("Chart_2", HandlerEnd::StartsBlock(CHART_2), [this] { startTask(Chart_2()); });
    Handler("Chart_3", HandlerEnd::ChangesScene(), [this] { startTask(Chart_3()); });
    Handler("地下牢へ移動する", HandlerEnd::ChangesScene(), [this] { 地下牢へ移動する(); });
    Handler("鎧を見せる", [this] {
        if (_yoroi) _yoroi->setActive(true);
    });
    Handler("二人で左を見る", [this] { BothFace(CharacterDirection::LEFT); });
    Handler("二人で右を見る", [this] { BothFace(CharacterDirection::RIGHT); });
    Handler("二人で下を見る", [this] { BothFace(CharacterDirection::DOWN); });
    Handler("二人で吹き出し", [this] {
        Prologue::Balloon(_hero.get(), Emotion::Dots);
        Prologue::Balloon(_nakedFighter.get(), Emotion::Dots);
    });
    // Turns (standing) and balloons (each with its sound) by the figures' names.
    FigureGestures(*this, "_hero").Faces("HeroChangeDirection").Emotions("ShowHeroEmotion", {Emotion::Find, Emotion::Hirameki, Emotion::Dots});
    FigureGestures(*this, "_fighter").Faces("FighterChangeDirection").Emotions("ShowFighterEmotion", {Emotion::Find, Emotion::Hirameki});
    FigureGestures(*this, "_nakedFighter")
        .Faces("NakedFighterChangeDirection")
        .Emotions("ShowNakedFighterEmotion", {Emotion::Ase, Emotion::Question});
    FigureGestures(*this, "_shounin").Emotions("ShowShouninEmotion", {Emotion::Find});
    FigureGestures(*this, "_soldier_right").Emotions("ShowRightSoldierEmotion", {Emotion::Bikkuri});
    FigureGestures(*this, "_soldier_left").Emotions("ShowLeftSoldierEmotion", {Emotion::Anger, Emotion::Bikkuri});
}

// Turns _nakedFighter, not _fighter, so until Chart_2 has exchanged them the armoured figure does
// not turn with the hero.
void Opening_Town::BothFace(CharacterDirection dir) {
    for (Npc* n : {_hero.get(), _nakedFighter.get()})
        if (n) n->ChangeAnimation(dir, Status::IDLE);
}

ke::Task Opening_Town::Enter() {
    // Sigurd in his armour; the undressed figure and the armour on the stall come later.
    if (_nakedFighter) _nakedFighter->SetActive(false);
    if (_yoroi) _yoroi->setActive(false);
    HideControls();
    Prologue::CameraAt(_cameraStartPosition.get());
    // The camera's way up, the walk-in and the reveal start together.
    Prologue::CameraTo(_cameraStopPosition_0.get(), 5);
    // Started without waiting: CHART_0 begins after the 5 s reveal and 2 s more, whether or not
    // the walk is over.
    startTask(WalkIn());
    co_await FadeOut(5);
    co_await ke::wait(2);
    FlowchartStart(CHART_0);
}

ke::Task Opening_Town::WalkIn() {
    if (_hero) _hero->startTask(_hero->MoveY(-0.5f, Speed::NORMAL));
    // Only the fighter's walk is awaited, and then both are set standing. Targets or speeds that
    // made the hero arrive later would put him in the idle pose while still moving.
    if (_fighter) co_await _fighter->MoveY(-1, Speed::NORMAL);
    for (Npc* n : {_hero.get(), _fighter.get()})
        if (n) n->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
}

ke::Task Opening_Town::Chart_1() {
    co_await ke::wait(1);
    if (_hero) _hero->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    co_await ke::wait(1);
    Prologue::CameraTo(_cameraStopPosition_1.get(), 1.5f);
    auto toStall = [](Npc* who) -> ke::Task {
        if (!who) co_return;
        co_await who->MoveY(0.85f, Speed::NORMAL);
        who->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    };
    if (_hero) _hero->startTask(toStall(_hero.get()));
    // Waiting for the fighter covers both: after WalkIn he is at y -1 and has 1.85 to go to y
    // 0.85, while the hero at y -0.5 has 1.35 at the same speed.
    co_await toStall(_fighter.get());
    co_await ke::wait(0.5);
    Prologue::Balloon(_shounin.get(), Emotion::Find);
    co_await ke::wait(2);
    FlowchartStart(CHART_1);
}

ke::Task Opening_Town::Chart_2() {
    co_await ke::wait(1);
    // Not a fade: the undressed figure stands there a moment before the armoured one goes.
    if (_nakedFighter) {
        // Moved before he is switched on, so he appears right where the armoured figure stands and
        // not at his own starting place.
        if (_fighter) _nakedFighter->ChangePosition(_fighter->Position());
        _nakedFighter->SetActive(true);
        _nakedFighter->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    }
    co_await ke::wait(0.1);
    if (_fighter) _fighter->SetActive(false);
    co_await ke::wait(1);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(3);
    // One surprise sound for the three of them.
    Prologue::Balloon(_soldier_left.get(), Emotion::Bikkuri, false);
    Prologue::Balloon(_soldier_right.get(), Emotion::Bikkuri, false);
    Prologue::Balloon(_lady.get(), Emotion::Bikkuri, true);
    co_await ke::wait(2);
    // Each soldier comes to a stand beside the one he takes, a step away from him.
    constexpr float BESIDE = 1.4f;
    // The target comes from where the hero stands: with him at x 1, the soldier stops at x 2.4. A
    // missing figure counts as x 0. This walk runs by itself, and only the left soldier's is
    // awaited below.
    if (Npc* right = _soldier_right.get()) right->startTask(right->MoveX((_hero ? _hero->Position().x : 0) + BESIDE, Speed::VERY_FAST));
    if (Npc* left = _soldier_left.get()) {
        // He first comes up to y 0.85, the row the two reached in Chart_1, and only then walks
        // along it to the fighter's left side.
        co_await left->MoveY(0.85f, Speed::VERY_FAST);
        co_await left->MoveX((_nakedFighter ? _nakedFighter->Position().x : 0) - BESIDE, Speed::VERY_FAST);
    }
    Prologue::Balloon(_soldier_left.get(), Emotion::Anger);
    co_await ke::wait(2);
    FlowchartStart(CHART_2);
}

ke::Task Opening_Town::Chart_3() {
    co_await ke::wait(0.5);
    BothFace(CharacterDirection::DOWN);
    // Dragged off to the west: the two keep facing down as they are pulled along.
    if (_soldier_left) _soldier_left->startTask(_soldier_left->MoveX(-10, Speed::FAST));
    // The four targets, -10, -9, -8 and -7, lie one unit apart from left soldier to right soldier,
    // so the group keeps its order with the two captives in the middle. All four moves start
    // together, since none is awaited.
    if (_nakedFighter) _nakedFighter->startTask(_nakedFighter->FixedDirectionMoveX(-9, "IdleDown", Speed::FAST));
    if (_hero) _hero->startTask(_hero->FixedDirectionMoveX(-8, "IdleDown", Speed::FAST));
    if (_soldier_right) _soldier_right->startTask(_soldier_right->MoveX(-7, Speed::FAST));
    co_await ke::wait(1);
    地下牢へ移動する();  // the cover closes over 5 s while the four are still on their way
}

void Opening_Town::地下牢へ移動する() {
    // Must be done before the scene changes: Opening_Jail tests this quest in Enter, and without
    // it would play its first visit again, with the tutorial, and lead back here. Kept in this
    // method so that Chart_3 and the direct handler both complete it.
    CompleteQuest(QuestName::城下町でのイベントを見た);
    Prologue::CutTo(SceneName::OPENING_JAIL, CharacterPosition::CASTLE_B1_JAIL_HERO_INIT, CharacterDirection::DOWN, 1, 5, 1.5f);
}

static const RoomRegistration<Opening_Town> registration{SceneName::OPENING_TOWN};
