/*
 * Binds the names that the dialogue calls to C++ handlers and plays the room's scripted scenes. A
 * handler starts a dialogue block, records items and quests on the spot, or starts a task that
 * moves the figures over time and then passes on to a block or to the GameOver handler. Quests are
 * the state they share: the handlers and tasks complete them, and Enter reads them to decide who
 * stands in the room on the next visit. Enter places the figures first, waits for the fade and
 * only then calls GameStart.
 */
#include "game/story/ground_floor/Castle_1F_Left.hpp"

#include "engine/gfx/SpriteRenderer.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Constants.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using Emotion = OnceEmotions::Type;
using Status = Character::Status;
constexpr const char* PUNCH = "Punch";  // the captain's blow

// Does nothing when there is no AudioManager, so the handlers can call it without a test of their
// own.
void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
}  // namespace

Castle_1F_Left::Castle_1F_Left() {
    const std::pair<const char*, const Block*> talks[] = {
        {"メイドと話す", &会話_メイド},   {"兵士長と話す", &会話_兵士長}, {"兵士_Aと話す", &会話_兵士_A},
        {"兵士_Bと話す", &会話_兵士_B},   {"兵士_Cと話す", &会話_兵士_C}, {"兵士_Dと話す", &会話_兵士_D},
        {"兵士_Eと話す", &会話_兵士_E},   {"兵士_Fと話す", &会話_兵士_F}, {"兵士_Gと話す", &会話_兵士_G},
        {"兵士_Hと話す", &会話_兵士_H},   {"ニワトリと話す", &会話_ニワトリ}, {"魔法使いと話す", &会話_魔法使い},
    };
    // The lambda copies the pointer, because the table is a local of the constructor. The blocks
    // themselves are members and live as long as the room.
    for (const auto& [name, block] : talks)
        Handler(name, [this, block = block] {
            // Comes before the start of the block, so that the block already knows whether the
            // player has an item to offer.
            CheckItems();
            FlowchartStart(*block);
        });

    // The soup for the sick soldiers.
    Handler("アイテムを使う_シェフ特製の野菜スープ", [this] {
        FlowchartStart(CheckSelectItem(ItemName::シェフ特製の野菜スープ) ? イベント_シェフ特製の野菜スープを使う : イベント_メイド_困る);
    });
    Handler("画面暗転_メイド", [this] { FadeDisplay(1, 2, 1); });
    Handler("回復する音", [] { PlaySe(AUDIO::SE_EFFECT_UNCURSE_0); });
    Handler("シェフ特製の野菜スープを渡す", [this] {
        RemoveItem(ItemName::シェフ特製の野菜スープ);
        CompleteQuest(QuestName::シェフ特製の野菜スープを渡した);
        if (auto* f = Flowchart()) f->SetBooleanVariable(QuestName::シェフ特製の野菜スープを渡した, true);
    });
    Handler("おじいさんの事を聞いた", [this] { CompleteQuest(QuestName::中庭のおじいさんのことを聞いた); });
    Handler("ひとりごとの情報をきく", [this] { CompleteQuest(QuestName::ひとりごとの情報を聞いた); });

    // The chicken and the witch.
    Handler("ニワトリを見つける", HandlerEnd::StartsBlock(イベント_魔法使いになる, true), [this] { startTask(ニワトリを見つける()); });
    Handler("アイテムを使う_とても古そうな書物", [this] {
        FlowchartStart(CheckSelectItem(ItemName::とても古そうな書物) ? イベント_とても古そうな書物を使う : イベント_魔法使い_困る);
    });
    // The block named here is the one the task starts in its last line; change both together.
    Handler("とても古そうな書物を渡す", HandlerEnd::StartsBlock(イベント_フレイアが仲間になる, true),
            [this] { startTask(とても古そうな書物を渡す()); });

    // The captain.
    // The talk was started handing control back at its end: the blow keeps it from the player.
    Handler("兵士長に殺される", HandlerEnd::ChangesScene(), [this] {
        DeactivateAfterEvent();
        startTask(兵士長に殺される());
    });
    // Reached by name from the last line of 兵士長に殺される, once the death has been played.
    Handler("GameOver", HandlerEnd::ChangesScene(), [this] {
        Stage::GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
                        GameOverMessage::兵士長に殺される);
    });

    // Balloons (with their sound) and the witch's turns.
    FigureGestures(*this, "_chicken").Emotions("ShowChickenEmotion", {Emotion::Bikkuri});
    FigureGestures(*this, "_witch")
        .Emotions("ShowWitchEmotion", {Emotion::Question, Emotion::Sekimen, Emotion::Bikkuri})
        .Face("ChangeDirectionLeftWitch", CharacterDirection::LEFT)
        .Face("ChangeDirectionRightWitch", CharacterDirection::RIGHT);
    FigureGestures(*this, "_soldierLeader").Emotion("ShowEmotionKnightLeaderAnger", Emotion::Anger);
    FigureGestures(*this, "_maid").Emotion("ShowEmotionMaidFind", Emotion::Find);
}

ke::Task Castle_1F_Left::Enter() {
    // The sick lie under their blankets.
    for (auto* blanket : {&_blanket_0, &_blanket_1})
        if (auto* sprite = (*blanket)->getComponentInChildren<ke::SpriteRenderer>()) sprite->sortingLayer = ke::SortingLayer::Above;
    _chicken->SetActive(false);
    _witch->SetActive(false);
    _chickenAuraEffect->setActive(false);
    // The latest quest is tested first, because the earlier ones stay completed. With ニワトリを見つける_2
    // and _3 both done and the book not yet given, the second branch is taken and only the witch
    // appears.
    if (HasCompletedQuest(QuestName::とても古そうな書物を渡した)) {
        // She travels with the party now.
    } else if (HasCompletedQuest(QuestName::ニワトリを見つける_3)) {
        _witch->SetActive(true);
        _witch->Fade(1, 0);
    } else if (HasCompletedQuest(QuestName::ニワトリを見つける_2)) {
        _chicken->SetActive(true);
    }
    // Once the holy water is made he has gone upstairs to the king.
    if (HasCompletedQuest(QuestName::聖水を手に入れた)) _soldierLeader->SetActive(false);

    co_await FadeOut(0.5f);
    GameStart();
}

ke::Task Castle_1F_Left::ニワトリを見つける() {
    _chickenAuraEffect->setActive(true);
    co_await ke::wait(1);
    // Made transparent before she is switched on, so that she does not flash up at full strength
    // before her fade begins.
    _witch->Fade(0, 0);
    _witch->SetActive(true);
    _witch->Fade(1, 1.5f);
    _chicken->Fade(0, 1.5f);
    // Neither fade is awaited, so witch and chicken cross over together. This wait is as long as
    // the fades, which leaves the chicken invisible by the time it is switched off.
    co_await ke::wait(1.5f);
    _chicken->SetActive(false);
    co_await ke::wait(2);
    _witch->ChangeAnimation(CharacterDirection::RIGHT, Status::WALK);
    co_await ke::wait(0.5f);
    CompleteQuest(QuestName::ニワトリを見つける_3);
    FlowchartStart(イベント_魔法使いになる);
}

ke::Task Castle_1F_Left::とても古そうな書物を渡す() {
    // She walks to where the player stands, however far, and joins him.
    if (auto* p = Player()) co_await _witch->MoveX(p->Position().x, Character::Speed::NORMAL);
    _witch->SetActive(false);
    co_await ke::wait(1);
    // The player is asked for again after each wait instead of keeping a pointer across it;
    // without one, his pose and balloon are skipped but the quest still completes.
    if (auto* p = Player()) {
        p->TurnTo(CharacterDirection::DOWN);
        p->ChangeAnimation(Constants::CharacterAnimation::IDLE_DOWN);
    }
    co_await ke::wait(1);
    if (auto* p = Player()) p->OnceEmotions()->Show(Emotion::Find, true);
    PlaySe(AUDIO::SE_SYSTEM_ITEM_GET);
    co_await ke::wait(2.5f);
    RemoveItem(ItemName::とても古そうな書物);
    // From here on Enter leaves the witch hidden.
    CompleteQuest(QuestName::とても古そうな書物を渡した);
    FlowchartStart(イベント_フレイアが仲間になる);
}

ke::Task Castle_1F_Left::兵士長に殺される() {
    _soldierLeader->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(0.5f);
    auto* p = Player();
    if (!p) co_return;
    PlaySe(AUDIO::SE_EFFECT_PUNCH);
    co_await Attack(p->gameObject(), PUNCH);
    // Asked for again after each awaited step. If the player is gone, the remaining steps are
    // skipped and GameOver is still called.
    if ((p = Player())) co_await Death(*p);
    if ((p = Player())) co_await FallGrave(p->gameObject(), true);
    CallHandler("GameOver");
}

static const RoomRegistration<Castle_1F_Left> registration{SceneName::CASTLE_1F_LEFT};
