/*
 * Runs the castle hall in three ways, chosen in Enter from the pending story events: the end of
 * the opening, the monster report, or plain free play. What must look right from the first moment
 * is arranged under the cover, and the screen clears afterwards. The constructor links names to
 * talks and event steps, so a dialogue block can start the next step when it has been read. Quests
 * and events written at the end of a step decide which people and which way the next visit gets.
 */
#include "game/story/ground_floor/Castle_1F_Center.hpp"

#include <vector>

#include "engine/scene/Scene.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Constants.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using Speed = Character::Speed;
using Emotion = OnceEmotions::Type;

}  // namespace

Castle_1F_Center::Castle_1F_Center() {
    Handler("兵士_Aと話す", [this] { FlowchartStart(会話_兵士_A); });
    Handler("兵士_Bと話す", [this] { FlowchartStart(会話_兵士_B); });
    Handler("兵士_Cと話す", [this] { FlowchartStart(会話_兵士_C); });
    Handler("兵士_Dと話す", [this] { FlowchartStart(会話_兵士_D); });
    Handler("兵士_Eと話す", [this] { FlowchartStart(会話_兵士_E); });
    Handler("ライバル勇者と話す", [this] { FlowchartStart(会話_ライバル勇者); });
    Handler("ライバル戦士と話す", [this] { FlowchartStart(会話_ライバル戦士); });
    Handler("ライバル魔法使いと話す", [this] { FlowchartStart(会話_ライバル魔法使い); });
    // Control comes back at the end of the run-off, or from the block when the chicken stays.
    Handler("ニワトリと会話", [this] { FlowchartStart(会話_ニワトリ, {.activate = false}); });
    // The flag set in Enter picks the answer: before the courtyard battle is won the door only
    // gives a line of talk, afterwards it opens.
    Handler("大扉2F左を開ける", [this] {
        if (_isLeftDoorActive) OpenTheDoorEvent(*_bigDoorLeft2F);
        else FlowchartStart(会話_大扉2F左は閉まっている, {.changeDir = false});
    });

    Handler("オープニングを終える準備", [this] { オープニングを終える準備(); });
    // The block is started without giving control back, because 大臣が移動する still has to run and does
    // that itself near its end.
    Handler("オープニングを終えるイベント開始", [this] { FlowchartStart(イベント_オープニングを終える, {.activate = false}); });
    Handler("大臣が移動する", HandlerEnd::GivesControl(), [this] { startTask(大臣が移動する()); });
    Handler("中庭に魔物が出現するイベント準備", [this] { 中庭に魔物が出現するイベント準備(); });
    Handler("中庭に魔物が出現するイベント開始", [this] { startTask(中庭に魔物が出現するイベント開始()); });
    Handler("中庭に魔物が出現するイベント終了", HandlerEnd::ChangesScene(), [this] { startTask(中庭に魔物が出現するイベント終了()); });
    Handler("ニワトリの鳴き声", [] {
        if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(AUDIO::SE_EFFECT_CHICKEN);
    });
    Handler("ニワトリを見つける", HandlerEnd::GivesControl(), [this] { startTask(ニワトリを見つける()); });
    FigureGestures(*this, "_chicken").Emotions("ShowChickenEmotion", {Emotion::Bikkuri});
    FigureGestures(*this, "_daijin").Emotions("ShowDaijinEmotion", {Emotion::Bikkuri});
    FigureGestures(*this, "_soldier_A").Emotions("ShowSoldierAEmotion", {Emotion::Question});
    // The block of a talk that gives control back although it was started to keep the player still.
    Handler("操作を戻す", HandlerEnd::GivesControl(), [this] { ActivateAfterEvent(); });
}

// --- the start -----------------------------------------------------------------------------------

ke::Task Castle_1F_Center::Enter() {
    // People who are only here at certain moments.
    _daijin->SetActive(false);
    _soldierF->SetActive(false);
    _chicken->SetActive(false);

    // Both answers are read once and used twice, for the preparation under the cover and for the
    // start after it. Should both events be pending, both preparations run but only the opening is
    // started.
    const bool openingEnds = HasEvent(EventName::オープニングを終える);
    const bool monsterReport = HasEvent(EventName::中庭に魔物が現れる);
    if (openingEnds) CallHandler("オープニングを終える準備");
    if (monsterReport) CallHandler("中庭に魔物が出現するイベント準備");
    // The chicken shows only between its two quests: with the first done and the second open it is
    // on, with both done it is off, and with the first still open it stays off from above.
    if (HasCompletedQuest(QuestName::ニワトリを見つける_1)) _chicken->SetActive(!HasCompletedQuest(QuestName::ニワトリを見つける_2));
    if (HasCompletedQuest(QuestName::中庭で魔物を倒した)) {
        _soldierE->ChangePosition({-2.5f, 13.25f});
        // The door and the flag go together: the handler for the door looks only at the flag, so
        // switching on one without the other would leave them at odds.
        _bigDoorLeft2F->Active();
        _isLeftDoorActive = true;
        for (auto* rival : {&_rivalHero, &_rivalFighter, &_rivalWitch}) (*rival)->SetActive(false);
    }

    if (openingEnds) {
        // GameStart is left out of the two event branches. The opening reaches it in 大臣が移動する, and
        // the monster report does not hand control over here but leads on to the jail.
        co_await FadeOut(3);
        CallHandler("オープニングを終えるイベント開始");
    } else if (monsterReport) {
        co_await FadeOut(3);
        InitializeUiPosition();
        co_await 中庭に魔物が出現するイベント開始();
    } else {
        co_await FadeOut(0.5f);
        InitializeUiPosition();
        GameStart();
    }
}

void Castle_1F_Center::オープニングを終える準備() {
    _daijin->SetActive(true);
    if (auto* p = Player()) {
        p->ChangeAnimation(Constants::CharacterAnimation::IDLE_RIGHT);
        p->ChangeDirection(CharacterDirection::RIGHT);
    }
}

void Castle_1F_Center::中庭に魔物が出現するイベント準備() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1);
    if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition(_monsterEventCameraPosition->position());
    if (auto* p = Player()) p->SetActive(false);
}

// --- the end of the opening ----------------------------------------------------------------------

ke::Task Castle_1F_Center::大臣が移動する() {
    Npc* daijin = _daijin.get();
    daijin->ChangeAnimation(CharacterDirection::RIGHT, Character::Status::WALK);
    co_await ke::wait(0.5f);
    co_await daijin->MoveX(6.5f, Speed::FAST);
    daijin->startTask(daijin->MoveY(12, Speed::FAST));  // up the stairs to his room; not waited for
    co_await ke::wait(1);
    // FadeIn closes the cover and FadeOut opens it. This one is not awaited, so the wait of the
    // same length below lets it finish before the minister vanishes.
    TransitionManager::Instance()->FadeIn(2);
    co_await ke::wait(2);
    // With the event removed, the next Enter no longer takes the opening branch.
    RemoveEvent(EventName::オープニングを終える);
    CompleteQuest(QuestName::オープニングを見た);
    daijin->SetActive(false);
    // Free play starts under the cover: the talk left the player frozen and its collision asleep.
    ForcefullyFlowchartFinishedAction();
    GameStart();
    co_await ke::wait(1);
    TransitionManager::Instance()->FadeOut(0.75f);
    InitializeUiPosition();
}

// --- the monster report --------------------------------------------------------------------------

ke::Task Castle_1F_Center::中庭に魔物が出現するイベント開始() {
    _soldierF->SetActive(true);
    co_await _soldierF->MoveY(-3.5f, Speed::VERY_FAST);
    co_await ke::wait(0.5f);
    _soldierF->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1.5f);
    for (auto* rival : {&_rivalFighter, &_rivalHero, &_rivalWitch})
        (*rival)->ChangeAnimation(CharacterDirection::LEFT, Character::Status::WALK);
    FlowchartStart(イベント_中庭に魔物が出現する, {.activate = false});
}

ke::Task Castle_1F_Center::中庭に魔物が出現するイベント終了() {
    co_await ke::wait(0.5f);
    for (auto* person : {&_soldierA, &_soldierB, &_soldierE, &_rivalFighter, &_rivalHero})
        (*person)->OnceEmotions()->Show(Emotion::Bikkuri, false);
    _rivalWitch->OnceEmotions()->Show(Emotion::Bikkuri, true);
    co_await ke::wait(2);
    // The story goes on with the fighter in the jail; the jail clears the event when his part starts.
    SetPlayableCharacter(PlayableCharacter::NAKED_FIGHTER);
    if (auto* p = Player()) p->SetWasActivateAfterEvent(false);
    // The playable character and the starting place are set before the change of scene is asked
    // for, so both are ready when the jail starts.
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_B1_JAIL, 3, 2);
}

// --- the chicken ---------------------------------------------------------------------------------

ke::Task Castle_1F_Center::ニワトリを見つける() {
    co_await _chicken->MoveX(-11.5f, Speed::VERY_FAST);
    _chicken->SetActive(false);
    // The quest is recorded before control returns, so the player cannot leave the hall with the
    // chicken gone but its quest still open.
    CompleteQuest(QuestName::ニワトリを見つける_2);
    ForcefullyFlowchartFinishedAction();
}

static const RoomRegistration<Castle_1F_Center> registration{SceneName::CASTLE_1F_CENTER};
