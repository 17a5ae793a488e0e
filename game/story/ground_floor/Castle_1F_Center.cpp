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
#include "game/core/TransitionManager.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/PlayerManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StoryVocabulary.hpp"

namespace {
using Speed = Character::Speed;
using Emotion = OnceEmotions::Type;

// The quests the hall's dialogue branches on.
constexpr const char* MIRRORED_QUESTS[] = {QuestName::中庭で魔物を倒した, QuestName::怪しい人の情報を伝えた,
                                           QuestName::ひとりごとの情報を聞いた};

// The walk-in ways out of the hall: the passage, its closed twin, the handler of the twin, the
// line it shows and the step back into the hall.
struct Passage {
    const char* name;
    const char* closed;
    const char* handler;
    const char* block;
    ke::Vec2 back;
};
const Passage PASSAGES[] = {
    {"_frontGate", "_frontGateClosed", "正面の門から出る", Castle_1F_Center::会話_この先へは進めない, {0, 1}},
    {"_backRoad", "_backRoadClosed", "奥の通路へ進む", Castle_1F_Center::会話_この先へは進めない, {0, -1}},
    {"_rightRoad", "_rightRoadClosed", "右の通路へ進む", Castle_1F_Center::会話_この先へは進めない, {-1, 0}},
    {"_leftRoad", "_leftRoadClosed", "左の通路へ進む", Castle_1F_Center::会話_この先へは進めない, {1, 0}},
    {"_rightRoad2F", "_rightRoad2FClosed", "2F右の通路へ進む", Castle_1F_Center::会話_この先へは進めない, {-1, 0}},
    {"_leftRoad2F", "_leftRoad2FClosed", "2F左の通路へ進む", Castle_1F_Center::会話_この先へは進めない, {1, 0}},
    {"_backStair2F", "_backStair2FClosed", "3Fへの階段を上る", Castle_1F_Center::会話_階段はまだ上れない, {0, -1}},
};

bool SceneInGame(const std::string& scene) { return ke::SceneManager::instance().hasScene(scene); }
}  // namespace

Castle_1F_Center::Castle_1F_Center() {
    for (const char* b : {会話_兵士_A, 会話_兵士_B, 会話_兵士_C, 会話_兵士_D, 会話_兵士_E, 会話_ライバル勇者, 会話_ライバル戦士,
                          会話_ライバル魔法使い, 会話_ニワトリ, イベント_オープニングを終える, イベント_中庭に魔物が出現する,
                          会話_この先へは進めない, 会話_階段はまだ上れない, 会話_大扉2F左は閉まっている})
        UsesBlock(b);

    Handler("兵士_Aと話す", [this] { FlowchartStart(会話_兵士_A, true, true); });
    Handler("兵士_Bと話す", [this] { FlowchartStart(会話_兵士_B, true, true); });
    Handler("兵士_Cと話す", [this] { FlowchartStart(会話_兵士_C, true, true); });
    Handler("兵士_Dと話す", [this] { FlowchartStart(会話_兵士_D, true, true); });
    Handler("兵士_Eと話す", [this] { FlowchartStart(会話_兵士_E, true, true); });
    Handler("ライバル勇者と話す", [this] { FlowchartStart(会話_ライバル勇者, true, true); });
    Handler("ライバル戦士と話す", [this] { FlowchartStart(会話_ライバル戦士, true, true); });
    Handler("ライバル魔法使いと話す", [this] { FlowchartStart(会話_ライバル魔法使い, true, true); });
    // Control comes back at the end of the run-off, or from the block when the chicken stays.
    Handler("ニワトリと会話", [this] { FlowchartStart(会話_ニワトリ, false, true); });
    Handler("大扉2F右を開ける", [this] { OpenDoorOrSayClosed("_bigDoorRight2F"); });
    Handler("大扉2F左を開ける", [this] {
        if (_isLeftDoorActive) OpenDoorOrSayClosed("_bigDoorLeft2F");
        else FlowchartStart(会話_大扉2F左は閉まっている, true, false);
    });

    Handler("オープニングを終える準備", [this] { オープニングを終える準備(); });
    Handler("オープニングを終えるイベント開始", [this] { FlowchartStart(イベント_オープニングを終える, false, true); });
    Handler("大臣が移動する", [this] { startTask(大臣が移動する()); });
    Handler("中庭に魔物が出現するイベント準備", [this] { 中庭に魔物が出現するイベント準備(); });
    Handler("中庭に魔物が出現するイベント開始", [this] { startTask(中庭に魔物が出現するイベント開始()); });
    Handler("中庭に魔物が出現するイベント終了", [this] { startTask(中庭に魔物が出現するイベント終了()); });
    Handler("ニワトリの鳴き声", [] {
        if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(AUDIO::SE_EFFECT_CHICKEN);
    });
    Handler("ニワトリを見つける", [this] { startTask(ニワトリを見つける()); });
    Handler("ShowChickenEmotionBikkuri", [this] {
        if (auto* n = Person("_chicken")) n->OnceEmotions()->Show(Emotion::Bikkuri, true);
    });
    Handler("ShowDaijinEmotionBikkuri", [this] {
        if (auto* n = Person("_daijin")) n->OnceEmotions()->Show(Emotion::Bikkuri, true);
    });
    Handler("ShowSoldierAEmotionQuestion", [this] {
        if (auto* n = Person("_soldier_A")) n->OnceEmotions()->Show(Emotion::Question, true);
    });
    // The block of a talk that gives control back although it was started to keep the player still.
    Handler("操作を戻す", [this] { ActivateAfterEvent(); });

    for (const auto& p : PASSAGES) {
        const Passage* passage = &p;
        Handler(p.handler, [this, passage] { startTask(TurnBack(passage->block, passage->back)); });
    }
}

Npc* Castle_1F_Center::Person(const char* name) const {
    auto* o = gameObject().scene()->findDeep(name);
    return o ? o->getComponent<Npc>() : nullptr;
}

void Castle_1F_Center::ShowPerson(const char* name, bool shown) const {
    if (auto* o = gameObject().scene()->findDeep(name)) o->setActive(shown);
}

DoorEvent* Castle_1F_Center::Door(const char* name) const {
    auto* o = gameObject().scene()->findDeep(name);
    return o ? o->getComponent<DoorEvent>() : nullptr;
}

// --- the start -----------------------------------------------------------------------------------

ke::Task Castle_1F_Center::Start() {
    co_await WaitDebugModePreparation();
    co_await Initialize();
    MirrorQuestsToFlowchart();
    for (const char* q : MIRRORED_QUESTS)
        if (Flowchart()) Flowchart()->SetBooleanVariable(q, HasCompletedQuest(q));

    // People who are only here at certain moments.
    ShowPerson("_daijin", false);
    ShowPerson("_soldier_F", false);
    ShowPerson("_chicken", false);
    PreparePassages();

    const bool openingEnds = HasEvent(EventName::オープニングを終える);
    const bool monsterReport = HasEvent(EventName::中庭に魔物が現れる);
    if (openingEnds) CallHandler("オープニングを終える準備");
    if (monsterReport) CallHandler("中庭に魔物が出現するイベント準備");
    if (HasCompletedQuest(QuestName::ニワトリを見つける_1)) {
        ShowPerson("_chicken", true);
        if (HasCompletedQuest(QuestName::ニワトリを見つける_2)) ShowPerson("_chicken", false);
    }
    if (HasCompletedQuest(QuestName::中庭で魔物を倒した)) {
        if (auto* e = Person("_soldier_E")) e->ChangePosition({-2.5f, 13.25f});
        if (auto* door = Door("_bigDoorLeft2F")) door->Active();
        _isLeftDoorActive = true;
        for (const char* r : {"_rivalHero", "_rivalFighter", "_rivalWitch"}) ShowPerson(r, false);
    }

    if (openingEnds) {
        co_await FadeOut(3);
        CallHandler("オープニングを終えるイベント開始");
    } else if (monsterReport) {
        co_await FadeOut(3);
        InitializeUiPosition();
        // Run here rather than through the handler: a sequence must not start another one on
        // the component whose sequences are being stepped.
        co_await 中庭に魔物が出現するイベント開始();
    } else {
        co_await FadeOut(0.5f);
        InitializeUiPosition();
        GameStart();
    }
}

void Castle_1F_Center::オープニングを終える準備() {
    ShowPerson("_daijin", true);
    if (auto* p = Player()) {
        p->ChangeAnimation(Constants::CharacterAnimation::IDLE_RIGHT);
        p->ChangeDirection(CharacterDirection::RIGHT);
    }
}

void Castle_1F_Center::中庭に魔物が出現するイベント準備() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1);
    if (auto* point = gameObject().scene()->findDeep("_monsterEventCameraPosition"))
        if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition(point->position());
    if (auto* p = Player()) p->SetActive(false);
}

// --- the end of the opening ----------------------------------------------------------------------

ke::Task Castle_1F_Center::大臣が移動する() {
    auto* daijin = Person("_daijin");
    if (!daijin) co_return;
    daijin->ChangeAnimation(CharacterDirection::RIGHT, Character::Status::WALK);
    co_await ke::wait(0.5f);
    co_await daijin->MoveX(6.5f, Speed::FAST);
    daijin->startTask(daijin->MoveY(12, Speed::FAST));  // up the stairs to his room; not waited for
    co_await ke::wait(1);
    TransitionManager::Instance()->FadeIn(2);
    co_await ke::wait(2);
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
    auto* f = Person("_soldier_F");
    if (f) {
        f->SetActive(true);
        co_await f->MoveY(-3.5f, Speed::VERY_FAST);
    }
    co_await ke::wait(0.5f);
    if (f) f->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1.5f);
    for (const char* r : {"_rivalFighter", "_rivalHero", "_rivalWitch"})
        if (auto* n = Person(r)) n->ChangeAnimation(CharacterDirection::LEFT, Character::Status::WALK);
    FlowchartStart(イベント_中庭に魔物が出現する, false, true);
}

ke::Task Castle_1F_Center::中庭に魔物が出現するイベント終了() {
    co_await ke::wait(0.5f);
    for (const char* name : {"_soldier_A", "_soldier_B", "_soldier_E", "_rivalFighter", "_rivalHero"})
        if (auto* n = Person(name)) n->OnceEmotions()->Show(Emotion::Bikkuri, false);
    if (auto* w = Person("_rivalWitch")) w->OnceEmotions()->Show(Emotion::Bikkuri, true);
    co_await ke::wait(2);
    // The story goes on with the fighter in the jail; the jail clears the event when his part starts.
    SetPlayableCharacter(PlayableCharacter::NAKED_FIGHTER);
    if (auto* p = Player()) p->SetWasActivateAfterEvent(false);
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_B1_JAIL, 3, 2);
}

// --- the chicken ---------------------------------------------------------------------------------

ke::Task Castle_1F_Center::ニワトリを見つける() {
    auto* chicken = Person("_chicken");
    if (chicken) {
        co_await chicken->MoveX(-11.5f, Speed::VERY_FAST);
        chicken->SetActive(false);
    }
    CompleteQuest(QuestName::ニワトリを見つける_2);
    ForcefullyFlowchartFinishedAction();
}

// --- the ways on ---------------------------------------------------------------------------------

void Castle_1F_Center::PreparePassages() {
    auto* scene = gameObject().scene();
    for (const auto& p : PASSAGES) {
        auto* way = scene->findDeep(p.name);
        auto* closed = scene->findDeep(p.closed);
        auto* exit = way ? way->getComponent<TransitionEvent>() : nullptr;
        bool open = exit && SceneInGame(exit->destination.GetTargetScene());
        if (way) way->setActive(open);
        if (closed)
            if (auto* r = closed->getComponent<ReachingEvent>()) open ? r->Inactive() : r->Active();
    }
}

void Castle_1F_Center::OpenDoorOrSayClosed(const char* doorName) {
    auto* door = Door(doorName);
    if (door && SceneInGame(door->GetTargetScene())) OpenTheDoorEvent(*door);
    else FlowchartStart(会話_この先へは進めない, true, false);
}

ke::Task Castle_1F_Center::TurnBack(const char* block, ke::Vec2 step) {
    auto* p = Player();
    if (!p || CurrentState() == State::TALK) co_return;
    FlowchartStart(block, false, false);
    co_await ke::until([this] { return CurrentState() == State::IDLE; });
    if ((p = Player())) {
        ke::Vec2 at = p->gameObject().position();
        if (step.x != 0) co_await p->MoveX(at.x + step.x, Speed::NORMAL);
        else co_await p->MoveY(at.y + step.y, Speed::NORMAL);
    }
    ForcefullyFlowchartFinishedAction();
}

void RegisterGroundFloorRooms() { RegisterRoom<Castle_1F_Center>(SceneName::CASTLE_1F_CENTER); }
