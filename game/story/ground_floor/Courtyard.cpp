/*
 * Sets up the courtyard from the finished quests, answers the dialogue's handlers and plays a long
 * battle scene. Enter hides the occasional figures, brings back those the quests call for, and
 * then either gives the player control or, while the battle event is pending, prepares the battle
 * and plays its first task. From there tasks and dialogue blocks alternate: each task ends by
 * starting a block, and the handlers bound here let the dialogue call the next task, until the
 * last one changes the scene. The battle tasks build on the positions left by the ones before, so
 * their order matters.
 */
#include "game/story/ground_floor/Courtyard.hpp"

#include <string>

#include "engine/scene/Scene.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Constants.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/story/prologue/Prologue.hpp"

namespace {
using Speed = Character::Speed;
using Status = Character::Status;
using Emotion = OnceEmotions::Type;
namespace Anim = Constants::CharacterAnimation;

// The spawned effects: the monster's blow, the fighter's strike, the wine going up in flames. Strings that live
// as long as the game: the effect sequences keep a reference to the name they were given.
const std::string PUNCH_1 = "Punch";
const std::string ASSASSINATION = "Assassination";
const std::string FIRE_EFFECT = "FireExplosion";

// Silent when no AudioManager exists.
void PlaySe(const char* name) {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(name);
}

using Prologue::Balloon;

// Can return null, so the callers below test it before use.
CameraController* Camera() { return CameraController::InstanceIfPresent(); }

// The news the three townspeople give, each with the handler its block calls.
struct News {
    const char* handler;
    const char* quest;
};
// Used twice: the constructor makes a handler from each row, and the check for the complete set
// walks the same rows. A further row would therefore be both heard and required.
constexpr News NEWS[] = {
    {"怪しい人の情報1を聞く", QuestName::怪しい人の情報1を聞いた},
    {"怪しい人の情報2を聞く", QuestName::怪しい人の情報2を聞いた},
    {"怪しい人の情報3を聞く", QuestName::怪しい人の情報3を聞いた},
};
}  // namespace

Courtyard::Courtyard() {
    const struct {
        const char* handler;
        const Block* block;
    } talks[] = {
        {"兵士_Aと会話", &会話_兵士_A}, {"兵士_Bと会話", &会話_兵士_B}, {"兵士_Cと会話", &会話_兵士_C}, {"兵士_Dと会話", &会話_兵士_D},
        {"兵士_Eと会話", &会話_兵士_E}, {"兵士_Fと会話", &会話_兵士_F}, {"兵士_Gと会話", &会話_兵士_G}, {"兵士_Hと会話", &会話_兵士_H},
        {"兵士_Mと会話", &会話_兵士_M}, {"兵士_Nと会話", &会話_兵士_N},
        {"噴水前のおじいさんと会話", &会話_噴水前のおじいさん},
        {"男性_Aと会話", &会話_男性_A}, {"女性_Aと会話", &会話_女性_A}, {"女性_Bと会話", &会話_女性_B},
        // An ordinary chicken: the talk hands control back when it ends.
        {"ニワトリと会話", &会話_ニワトリ},
    };
    // Only the block pointer is copied into the handler, since the table and t are gone when the
    // constructor returns.
    for (const auto& t : talks) Handler(t.handler, [this, block = t.block] { FlowchartStart(*block); });
    // The merchant's talk offers the item window only to a player holding something.
    Handler("酒売りの商人と会話", [this] {
        CheckItems();
        FlowchartStart(会話_酒売りの商人);
    });

    Handler("大扉1Fを開ける", HandlerEnd::ChangesScene(), [this] { OpenTheDoorEvent(*_bigDoor1F); });
    Handler("大扉3Fを開ける", HandlerEnd::ChangesScene(), [this] { OpenTheDoorEvent(*_bigDoor3F); });
    Handler("小扉2F右を開ける", HandlerEnd::ChangesScene(), [this] { OpenTheDoorEvent(*_smallDoorRight2F); });
    Handler("小扉2F左を開ける", HandlerEnd::ChangesScene(), [this] { OpenTheDoorEvent(*_smallDoorLeft2F); });
    Handler("ShowSmoke", [this] { ShowSmoke(); });

    // The suspicious man.
    Handler("MeetMysteriausManEvent", HandlerEnd::StartsBlock(イベント_怪しい人と出会う),
            [this] { startTask(MeetMysteriausManEvent()); });
    // No block follows this task: it gives control back itself, in the callback of its closing
    // fade.
    Handler("WarpMysteriousMan1", HandlerEnd::GivesControl(), [this] { startTask(WarpMysteriousMan1()); });
    Handler("ShowMysteriousManEmotionDots", [this] { Balloon(_mysteriousMan.get(), Emotion::Dots); });
    for (const auto& news : NEWS)
        Handler(news.handler, [this, quest = news.quest] {
            // The quest is completed before the check, so that the piece just heard counts.
            // Whichever of the three comes last then completes the set.
            CompleteQuest(quest);
            霧に関する情報が集まったかチェック();
        });
    Handler("霧に関する情報が集まったかチェック", [this] { 霧に関する情報が集まったかチェック(); });
    Handler("進捗効果音", [] { PlaySe(AUDIO::SE_SYSTEM_ITEM_GET); });

    // The old man.
    Handler("おじいさんから手紙を受け取る", [this] {
        GetItem(ItemName::おじいさんの手紙, true);
        CompleteQuest(QuestName::おじいさんの手紙を受け取った);
    });
    Handler("宝箱の開け方を聞く", [this] { CompleteQuest(QuestName::宝箱の開け方を聞いた); });
    Handler("ShowOldManEmotionDots", [this] { Balloon(_oldMan.get(), Emotion::Dots); });
    Handler("ShowOldManEmotionQuestion", [this] { Balloon(_oldMan.get(), Emotion::Question); });
    Handler("ShowOldManEmotionBikkuri", [this] { Balloon(_oldMan.get(), Emotion::Bikkuri); });

    // The wine merchant.
    Handler("アイテムを使う_折れた木の棒", [this] {
        // Named after the stick, but it runs for whatever was picked in the item window: the stick
        // closes the hole, the torch has a block of its own, and other items get the refusal.
        if (CheckSelectItem(ItemName::折れた木の棒)) startTask(穴が塞がる());
        else if (CheckSelectItem(ItemName::たいまつ)) FlowchartStart(会話_酒売りの商人_たいまつ);
        else FlowchartStart(会話_酒売りの商人_使えない);
    });
    Handler("穴が塞がる", [this] { startTask(穴が塞がる()); });
    // The trade itself: the stick goes and the wine comes here, not in the task 穴が塞がる, which only
    // plays the merchant's reaction.
    Handler("高級ワインを手に入れる", [this] {
        RemoveItem(ItemName::折れた木の棒);
        GetItem(ItemName::高級ワイン, true);
        CompleteQuest(QuestName::高級ワインを手に入れた);
    });
    Handler("ワインに引火する", HandlerEnd::ChangesScene(), [this] { startTask(ワインに引火する()); });

    // The battle.
    Handler("脱獄したシグルド準備", [this] { 脱獄したシグルド準備(); });
    // The same task is awaited directly by Enter when the room opens with the battle.
    Handler("脱獄したシグルド", HandlerEnd::StartsBlock(イベント_脱獄したシグルド), [this] { startTask(脱獄したシグルド()); });
    Handler("カメラ移動_バトル開始", HandlerEnd::StartsBlock(イベント_バトル_0), [this] { startTask(カメラ移動_バトル開始()); });
    // Task and block numbers are one apart: the task バトル_0 ends by starting イベント_バトル_1, and so on
    // up to バトル_5, which starts イベント_バトル_6. The block given to StartsBlock must match the one in
    // the task's last line.
    Handler("バトル_0", HandlerEnd::StartsBlock(イベント_バトル_1), [this] { startTask(バトル_0()); });
    Handler("バトル_1", HandlerEnd::StartsBlock(イベント_バトル_2), [this] { startTask(バトル_1()); });
    Handler("バトル_2", HandlerEnd::StartsBlock(イベント_バトル_3), [this] { startTask(バトル_2()); });
    Handler("バトル_3", HandlerEnd::StartsBlock(イベント_バトル_4), [this] { startTask(バトル_3()); });
    Handler("バトル_4", HandlerEnd::StartsBlock(イベント_バトル_5), [this] { startTask(バトル_4()); });
    Handler("バトル_5", HandlerEnd::StartsBlock(イベント_バトル_6), [this] { startTask(バトル_5()); });
    Handler("中庭で魔物と戦うイベント終了", HandlerEnd::ChangesScene(), [this] { startTask(中庭で魔物と戦うイベント終了()); });
    FigureGestures(*this, "_soldier_I").Jump("SoldierIJump");
    Handler("ShowRivalHeroEmotionDots", [this] { Balloon(_rival_hero.get(), Emotion::Dots); });
    Handler("ShowRivalHeroEmotionFind", [this] { Balloon(_rival_hero.get(), Emotion::Find); });
    Handler("ShowRivalFighterEmotionFind", [this] { Balloon(_rival_fighter.get(), Emotion::Find); });
    Handler("ShowRivalWitchEmotionFind", [this] { Balloon(_rival_witch.get(), Emotion::Find); });
}

// --- the start -----------------------------------------------------------------------------------

ke::Task Courtyard::Enter() {
    // Must come before the ShowSmoke call, which returns at once while _smoke is null. Without an
    // effects object it stays null and the room opens without fog.
    if (Effects()) _smoke = &Prologue::AddFog(*Effects());
    CallHandler("ShowSmoke");

    // Those who are here only at certain moments.
    for (auto* who : {&_mysteriousMan, &_soldier_I, &_soldier_J, &_soldier_K, &_soldier_L, &_soldier_N, &_goblin,
                      &_rival_hero, &_rival_fighter, &_rival_witch})
        (*who)->SetActive(false);
    // The later states of the room are switched off by default; the quest tests below turn on
    // those already reached.
    _meetMysteriousManEvent->Inactive();
    _wallBroken->setActive(false);
    _hunsuiAfter->setActive(false);
    _pillarEntranceTransitionEvent->setActive(false);

    // He waits only between the two quests: after his story has been reported and before he has
    // been met. WarpMysteriousMan1 completes the second one, so the meeting does not come back on
    // a later visit.
    if (HasCompletedQuest(QuestName::怪しい人の情報を伝えた) && !HasCompletedQuest(QuestName::怪しい人と出会った)) {
        _mysteriousMan->SetActive(true);
        _meetMysteriousManEvent->Active();
    }
    // The two wall objects are swapped as a pair, and the way into the pillar opens with them. If
    // the battle is pending, the preparation below closes that way again.
    if (HasCompletedQuest(QuestName::つるはしを使った)) {
        _wallPreBroken->setActive(false);
        _wallBroken->setActive(true);
        _soldier_A->ChangePosition({-6.5f, 5.5f});
        _soldier_A->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
        _pillarEntranceTransitionEvent->setActive(true);
    }
    if (HasCompletedQuest(QuestName::動力スイッチをONにした)) {
        _hunsui->setActive(false);
        _hunsuiAfter->setActive(true);
    }
    if (HasCompletedQuest(QuestName::黒こしょうを使った)) _soldier_N->SetActive(true);

    const bool battle = HasEvent(EventName::中庭で魔物と戦う);
    // Runs before the fade, so that everyone already stands in place when the picture appears.
    if (battle) CallHandler("脱獄したシグルド準備");
    co_await FadeOut(battle ? 3.0f : 0.5f);
    if (battle) co_await 脱獄したシグルド();  // the player is given no control in the battle
    else GameStart();
}

void Courtyard::ShowSmoke() {
    // Null when Enter found no effects object to add the fog to.
    if (!_smoke) return;
    _smoke->setActive(true);
    // Puts the fog back to full strength, whatever alpha it had before.
    if (auto* smoke = _smoke->getComponent<Smoke>()) smoke->SetAlpha(1);
}

// --- the news and the suspicious man -------------------------------------------------------------

void Courtyard::霧に関する情報が集まったかチェック() {
    // Without this return, a later call would start the closing block again, and the check can be
    // called both from the news handlers and from the dialogue.
    if (HasCompletedQuest(QuestName::霧に関する情報が集まった)) return;
    // One missing piece is enough to stop: with two of three heard, the check ends here and
    // changes nothing.
    for (const auto& news : NEWS)
        if (!HasCompletedQuest(news.quest)) return;
    // CompleteQuest sets the dialogue's variable of the same name.
    CompleteQuest(QuestName::霧に関する情報が集まった);
    FlowchartStart(イベント_霧に関する情報が集まった);
}

ke::Task Courtyard::MeetMysteriausManEvent() {
    ReachingEventStart();
    // FadeIn covers the picture and FadeOut uncovers it, so the player and the camera jump to
    // their new places unseen between the two.
    co_await FadeIn(2);
    _meetMysteriousManEvent->Inactive();
    if (auto* p = Player()) {
        p->ChangePosition({-10.5f, 32.95f});
        p->ChangeDirection(CharacterDirection::LEFT);
        p->ChangeAnimation(Anim::IDLE_LEFT);
    }
    if (auto* cam = Camera()) {
        // Following has to end first, or the camera would be drawn away from the fixed point set
        // next.
        cam->DestroyTargetInfo();
        cam->SetPosition(_mysteriousmanEvent1CameraPosition->position());
    }
    co_await ke::wait(1);
    co_await FadeOut(2);
    co_await ke::wait(1);
    FlowchartStart(イベント_怪しい人と出会う);
}

ke::Task Courtyard::WarpMysteriousMan1() {
    // The effect is started and not awaited; the man is switched off half a second into it, so
    // that he seems to vanish inside it.
    if (auto* once = _warpEffect_1->getComponent<OnceEffect>()) once->Play();
    co_await ke::wait(0.5);
    _mysteriousMan->SetActive(false);
    co_await ke::wait(2);
    if (auto* p = Player(); p && p->OnceEmotions()) p->OnceEmotions()->Show(Emotion::Bikkuri, true);
    co_await ke::wait(1.5);
    CompleteQuest(QuestName::怪しい人と出会った);
    // GameResume is handed to the transition as a callback, so control returns as part of the fade
    // and not at this line.
    TransitionManager::Instance()->Fade([this] { GameResume(); }, 1.5f, 0.5f);
    EventManager::Instance()->SetIsDuringEvent(false);
}

// --- the wine merchant ---------------------------------------------------------------------------

ke::Task Courtyard::穴が塞がる() {
    co_await ke::wait(0.5);
    Balloon(_shounin_A.get(), Emotion::Bikkuri);
    co_await ke::wait(2);
    FlowchartStart(会話_酒売りの商人_穴が塞がる);
}

ke::Task Courtyard::ワインに引火する() {
    co_await ke::wait(0.5);
    auto* p = Player();
    if (!p) co_return;
    // The flames are started without waiting, so that fire, sound and shaking begin together.
    // Death, the pause and the grave then follow one after the other, and GameOver comes last
    // because it leaves the scene.
    startTask(SpownEffect(p->Position(), FIRE_EFFECT));
    PlaySe(AUDIO::SE_EFFECT_FIRE_EXPLOSION);
    p->Shake(0.25f, 0.25f, 10, 90, false, false);
    co_await Death(*p);
    co_await ke::wait(1);
    co_await FallGrave(p->gameObject(), true);
    GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
             GameOverMessage::ワインに引火);
}

// --- the battle ----------------------------------------------------------------------------------

void Courtyard::脱獄したシグルド準備() {
    // Called by Enter while the picture is still covered, so figures can be moved without being
    // seen to jump.
    HideControls();
    // The fighter comes out where the way back into the pillar lies; it opens after the battle.
    _pillarEntranceTransitionEvent->setActive(false);
    if (auto* p = Player()) {
        // Start of the fighter's path through the battle. The next tasks take him down to y 3.75,
        // across to x -2.5, down to y -1.25 and over to x 3; the moves name target coordinates,
        // not distances.
        p->ChangePosition({-8, 6});
        p->ChangeAnimation(Anim::IDLE_DOWN);
    }
    _young_man->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    _young_man->ChangePosition({5.5f, -5.75f});
    _young_woman->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    _young_woman->ChangePosition({6.5f, -5});
    _lady_b->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
    _shounin_A->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    _soldier_A->ChangeAnimation(CharacterDirection::DOWN, Status::WALK);
    _soldier_E->ChangePosition({4, 3});
    _soldier_H->ChangePosition({4.5f, -3.75f});
    _soldier_H->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    // All of these were hidden by Enter. The mysterious man stays hidden until バトル_5 brings him
    // in.
    for (auto* who : {&_soldier_I, &_soldier_J, &_soldier_K, &_soldier_L, &_goblin, &_rival_fighter, &_rival_hero, &_rival_witch})
        (*who)->SetActive(true);
    // The camera follows the fighter only until カメラ移動_バトル開始 drops the target.
    if (auto* cam = Camera(); cam && Player()) cam->StartTargetFollowing(&Player()->gameObject());
}

ke::Task Courtyard::脱獄したシグルド() {
    // Walks down from y 6, where the preparation put him, to y 3.75.
    if (auto* p = Player()) co_await p->MoveY(3.75f, Speed::NORMAL);
    FlowchartStart(イベント_脱獄したシグルド);
}

ke::Task Courtyard::カメラ移動_バトル開始() {
    if (auto* cam = Camera()) {
        cam->DestroyTargetInfo();
        // Not awaited, so the camera glides to the battlefield while the fighter walks to x -2.5.
        cam->Move(_battleEventCameraPosition->position(), 5, ke::Ease::Linear);
    }
    if (auto* p = Player()) {
        co_await p->MoveX(-2.5f, Speed::NORMAL);
        p->ChangeAnimation(Anim::IDLE_DOWN);
    }
    co_await ke::wait(1);
    FlowchartStart(イベント_バトル_0);
}

ke::Task Courtyard::バトル_0() {
    Npc* goblin = _goblin.get();
    Balloon(goblin, Emotion::Anger);
    co_await ke::wait(2);
    // One full turn on the spot, a tenth of a second for each side, ending with the goblin facing
    // down.
    for (auto dir : {CharacterDirection::RIGHT, CharacterDirection::UP, CharacterDirection::LEFT, CharacterDirection::DOWN}) {
        goblin->ChangeAnimation(dir, Status::WALK);
        co_await ke::wait(0.1);
    }
    goblin->Jump(1, 0.3f, 0.5f);
    co_await ke::wait(0.25);
    // Started and not awaited: the blow falls a quarter of a second after the jump begins, and the
    // three are thrown a quarter of a second after that, while its effect may still be playing.
    startTask(Attack(_rival_hero->gameObject(), PUNCH_1));
    co_await ke::wait(0.25);

    // The three are thrown flat: each slides away while it turns on its side, then lies facing on.
    auto thrown = [](Npc* who, bool vertical, float to, float angle, CharacterDirection lying) -> ke::Task {
        // Captures nothing and takes its values as arguments, which a coroutine copies into its
        // own frame. Captures would live in this local lambda, which is gone when thrown finishes,
        // possibly in the middle of the slide.
        auto slide = [](Npc* w, bool v, float t) -> ke::Task {
            if (v) co_await w->FixedDirectionMoveY(t, Anim::IDLE_UP, Speed::LIMITED_EXPRESS);
            else co_await w->FixedDirectionMoveX(t, Anim::IDLE_UP, Speed::LIMITED_EXPRESS);
        };
        // Runs beside the rotation instead of before it. The lying pose is set only once the
        // rotation is complete.
        who->startTask(slide(who, vertical, to));
        co_await who->Rotate(angle, 0.05f);
        who->ChangeAnimation(lying, Status::IDLE);
    };
    // The flag picks the axis and the next number is the target on it: the hero slides along y to
    // -4, the fighter along x to -1.5 and the witch along x to 2.5.
    _rival_hero->startTask(thrown(_rival_hero.get(), true, -4, -90, CharacterDirection::UP));
    _rival_fighter->startTask(thrown(_rival_fighter.get(), false, -1.5f, 90, CharacterDirection::RIGHT));
    _rival_witch->startTask(thrown(_rival_witch.get(), false, 2.5f, -90, CharacterDirection::RIGHT));
    co_await ke::wait(1);

    Balloon(_soldier_H.get(), Emotion::Bikkuri);
    for (auto* who : {&_soldier_I, &_soldier_J, &_soldier_K, &_soldier_L}) Balloon(who->get(), Emotion::Bikkuri, false);
    for (auto* who : {&_young_man, &_young_woman, &_shounin_A}) (*who)->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(2);
    Balloon(goblin, Emotion::Find);
    co_await ke::wait(2);
    FlowchartStart(イベント_バトル_1);
}

ke::Task Courtyard::バトル_1() {
    if (auto* p = Player()) {
        // Sets the end point of the last walk outright, so that the run down to y -1.25 starts
        // from the same spot in any case.
        p->ChangePosition({-2.5f, 3.75f});
        p->ChangeAnimation(Anim::IDLE_DOWN);
        co_await p->MoveY(-1.25f, Speed::FAST);
        p->ChangeDirection(CharacterDirection::RIGHT);
        p->ChangeAnimation(Anim::IDLE_RIGHT);
    }
    co_await ke::wait(0.5);
    FlowchartStart(イベント_バトル_2);
}

ke::Task Courtyard::バトル_2() {
    // Keeps the goblin from blocking the fighter, who is about to dash along the row to x 3.
    _goblin->DisableCollider();
    _goblin->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    co_await ke::wait(0.5);
    // The dash runs as a task of its own, which lets the strike begin a quarter of a second after
    // it starts. The pointer is passed as an argument, so it is kept in the coroutine's frame
    // after the temporary lambda is gone.
    if (auto* p = Player())
        p->startTask([](::Player* who) -> ke::Task {
            co_await who->MoveX(3, Speed::LIMITED_EXPRESS);
            who->ChangeAnimation(Anim::IDLE_RIGHT);
        }(p));
    co_await ke::wait(0.25);
    startTask(Attack(_goblin->gameObject(), ASSASSINATION));
    _goblin->ChangeAnimation(CharacterDirection::LEFT, Status::IDLE);
    co_await ke::wait(2.5);
    Balloon(_goblin.get(), Emotion::Question);
    co_await ke::wait(2);
    FlowchartStart(イベント_バトル_3);
}

ke::Task Courtyard::バトル_3() {
    // Shaking and fading both last 1.5 seconds and neither is awaited; the first wait lets them
    // finish together. The further second is a pause before the onlookers jump.
    _goblin->Shake(1.5f, 0.05f, 20, 90, false, false);
    _goblin->Fade(0, 1.5f);
    PlaySe(AUDIO::SE_EFFECT_BLOCK);
    co_await ke::wait(1.5);
    co_await ke::wait(1);
    for (auto* who : {&_soldier_H, &_soldier_I, &_soldier_J, &_soldier_K, &_soldier_L, &_young_man, &_young_woman, &_shounin_A})
        (*who)->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(1.5);
    if (auto* p = Player()) {
        p->ChangeDirection(CharacterDirection::DOWN);
        p->ChangeAnimation(Anim::IDLE_DOWN);
    }
    co_await ke::wait(0.5);
    FlowchartStart(イベント_バトル_4);
}

ke::Task Courtyard::バトル_4() {
    Npc* soldier = _soldier_I.get();
    // Two awaited legs, first across and then down. They end at (1.5, -1.25), on the fighter's row
    // and 1.5 to the left of him at x 3, which is why the soldier turns right and the fighter then
    // turns left.
    co_await soldier->MoveX(1.5f, Speed::VERY_FAST);
    co_await soldier->MoveY(-1.25f, Speed::VERY_FAST);
    soldier->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
    co_await ke::wait(0.5);
    Balloon(soldier, Emotion::Find);
    co_await ke::wait(2);
    if (auto* p = Player()) {
        p->ChangeAnimation(Anim::IDLE_LEFT);
        p->ChangeDirection(CharacterDirection::LEFT);
    }
    FlowchartStart(イベント_バトル_5);
}

ke::Task Courtyard::バトル_5() {
    // Soldier I leads the way towards the great door; the fighter follows him.
    Npc* soldier = _soldier_I.get();
    // Soldier and fighter get a task each, so that they walk at the same time while this one goes
    // on to the fade. The soldier goes up to y 3.75 and is then hidden; the fighter crosses to the
    // same column, x 1.5, and stops at y 2.75.
    soldier->startTask([](Npc* s) -> ke::Task {
        s->ChangeAnimation(CharacterDirection::UP, Status::WALK);
        co_await ke::wait(0.5);
        co_await s->MoveY(3.75f, Speed::NORMAL);
        s->SetActive(false);
    }(soldier));
    if (auto* p = Player())
        p->startTask([](::Player* who) -> ke::Task {
            who->ChangeDirection(CharacterDirection::LEFT);
            who->ChangeAnimation(Anim::IDLE_LEFT);
            co_await ke::wait(0.5);
            co_await who->MoveX(1.5f, Speed::NORMAL);
            co_await who->MoveY(2.75f, Speed::NORMAL);
            who->gameObject().setActive(false);
        }(p));
    co_await ke::wait(1);
    // The cover starts closing one second into the walk. Once it is complete, the mysterious man
    // is put in place and the camera cuts to him unseen.
    co_await FadeIn(3);
    _mysteriousMan->ChangePosition({0.5f, 16.5f});
    _mysteriousMan->SetActive(true);
    if (auto* cam = Camera()) cam->SetPosition(_battleEventEndCameraPosition->position());
    // Not awaited, so the picture starts to come back straight away.
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(3);
    co_await FadeOut(3);
    FlowchartStart(イベント_バトル_6);
}

ke::Task Courtyard::中庭で魔物と戦うイベント終了() {
    Npc* man = _mysteriousMan.get();
    man->startTask([](Npc* m) -> ke::Task {
        m->ChangeAnimation(CharacterDirection::UP, Status::WALK);
        co_await ke::wait(0.5);
        // Started and not awaited, so that he fades while still walking from y 16.5 towards 20.
        // Awaiting the walk would delay the fade until he had arrived.
        m->startTask(m->MoveY(20, Speed::NORMAL));
        m->Fade(0, 2);  // into the fog, before he reaches the wall behind him
    }(man));
    co_await ke::wait(1);
    // Enter plays the battle whenever this event is present, so it has to be gone before the room
    // is entered again. The event added next takes its place for the story to go on with.
    RemoveEvent(EventName::中庭で魔物と戦う);
    AddEvent(EventName::お褒めの言葉をもらう);
    // The castle's right wing reads this quest too: it clears the road block there and brings in
    // the three rivals.
    CompleteQuest(QuestName::中庭で魔物を倒した);
    // Written at once: a game killed under the closing cover continues as the hero.
    SetPlayableCharacter(PlayableCharacter::HERO);
    if (auto* p = Player()) p->SetWasActivateAfterEvent(false);
    // The arrival place is stored before the transition is started, ready for the throne room to
    // use.
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_1F_KINGS_THRONE_ENTRANCE, CharacterDirection::UP);
    TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_1F_KINGS_THRONE, 3, 0.5f);
}

// Constructing this static object ties the scene name to the class; nothing else here refers to
// it.
static const RoomRegistration<Courtyard> registration{SceneName::COURTYARD};
