/*
 * Sets the chest, the guard and the key from completed quests at entry, then lets searches and
 * talk start dialogue blocks that call back into the handlers. The guard is present after the
 * courtyard battle and gone once the pepper has been used; the key lies there from then until it
 * is taken. Choosing the pepper starts a block, and the guard's walk is a task of its own that
 * drops the key, takes the pepper away and completes the quest at its end.
 */
#include "game/story/underground/Castle_B1_RestRoom.hpp"

#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
}  // namespace

Castle_B1_RestRoom::Castle_B1_RestRoom() {
    Handler("宝箱を調べる", [this] { FlowchartStart(宝箱); });
    // The guard keeps his place and pose while he is spoken to.
    Handler("兵士と話す", [this] {
        CheckItems();
        FlowchartStart(兵士);
    });
    Handler("カギを調べる", [this] { FlowchartStart(カギ); });

    Handler("宝箱を開ける", [this] {
        OpenTheChest();
        PlaySe("system_unlock");
    });
    Handler("装備を手に入れる", [this] {
        // The chest's spot goes quiet and comes back, so the search button does not offer it again
        // while the find is shown.
        auto* events = EventManager::Instance();
        if (events) events->InactiveNearEvent();
        if (auto* p = Player()) p->OnceEmotions()->Show(OnceEmotions::Type::Find);
        PlaySe("system_item_get");
        if (events) {
            events->ActiveNearEvent();
            events->ClearSearchEvent();
            events->ClearSearchEventPosition();
        }
        CompleteQuest(QuestName::シグルドの装備を手に入れた);
    });
    Handler("装備する", [this] {
        // The new figure takes over the old one's position and direction, so the change happens on
        // the spot.
        if (auto* p = Player()) ChangePlayer(PlayableCharacter::FIGHTER, p->gameObject().position(), p->Direction());
    });

    Handler("アイテムを使う_黒こしょう", [this] {
        if (CheckSelectItem(ItemName::黒こしょう)) FlowchartStart(イベント_黒こしょうを使う);
        else FlowchartStart(イベント_使えない);
    });
    Handler("JumpSoldier", [this] { _castleSoldier->Jump(2, 0.3f, 0.5f); });
    // The handler returns once the task is started; the task itself ends the event with
    // ForcefullyFlowchartFinishedAction.
    Handler("兵士が移動する", HandlerEnd::GivesControl(), [this] { startTask(兵士が移動する()); });
    Handler("動力室のカギを手に入れる", [this] {
        SetKeyShown(false);
        GetItem(ItemName::動力室のカギ);
        CompleteQuest(QuestName::動力室のカギを手に入れた);
    });
    FigureGestures(*this, "_castleSoldier")
        .Emotions("ShowSoldierEmotion", {OnceEmotions::Type::Bikkuri, OnceEmotions::Type::Sleep, OnceEmotions::Type::Question});
}

void Castle_B1_RestRoom::SetKeyShown(bool shown) {
    // Picture and search spot are switched as a pair, or the player could search a key he cannot
    // see.
    _key->setActive(shown);
    _keySearchEvent.object()->setActive(shown);
}

void Castle_B1_RestRoom::OpenTheChest() {
    if (auto* a = _treasureBox->getComponent<ke::Animator>()) a->play("Open");
}

ke::Task Castle_B1_RestRoom::Enter() {
    if (HasCompletedQuest(QuestName::シグルドの装備を手に入れた))
        if (auto* a = _treasureBox->getComponent<ke::Animator>()) a->play("Opened");  // it stands open
    // A first setting from the battle alone; the pepper quest below overrides it.
    _castleSoldier->SetActive(HasCompletedQuest(QuestName::中庭で魔物を倒した));
    SetKeyShown(false);
    if (HasCompletedQuest(QuestName::黒こしょうを使った)) {
        _castleSoldier->SetActive(false);
        // If the player left after the guard ran out but without the key, it is lying here when he
        // returns.
        SetKeyShown(!HasCompletedQuest(QuestName::動力室のカギを手に入れた));
    }
    co_await FadeOut(0.5f);
    GameStart();
}

ke::Task Castle_B1_RestRoom::兵士が移動する() {
    _castleSoldier->ChangeAnimation(CharacterDirection::DOWN, Character::Status::WALK);
    co_await ke::wait(1);
    // The numbers are coordinates to reach, not distances: to y = -5, across to x = 0, then out at
    // y = -8.
    co_await _castleSoldier->MoveY(-5, Character::Speed::FAST);
    SetKeyShown(true);  // it fell from his belt where he sat
    co_await _castleSoldier->MoveX(0, Character::Speed::FAST);
    co_await _castleSoldier->MoveY(-8, Character::Speed::FAST);
    _castleSoldier->SetActive(false);  // out of the door
    RemoveItem(ItemName::黒こしょう);
    // Completed after the walk, so the quest stands for a guard who is gone and a key that has
    // dropped, the state Enter rebuilds.
    CompleteQuest(QuestName::黒こしょうを使った);
    ForcefullyFlowchartFinishedAction();
}

static const RoomRegistration<Castle_B1_RestRoom> registration{SceneName::CASTLE_B1_REST_ROOM};
