/*
 * Keeps the guard and the door in step with one quest, 高級ワインを使った. Using the wine completes it and
 * activates the door at once; the guard's walk aside and his sleep follow as a separate task that
 * ends by starting the sleeping block. On later visits Enter rebuilds the same outcome without the
 * walk.
 */
#include "game/story/second_floor/Castle_2F_RightPassage.hpp"

#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"

Castle_2F_RightPassage::Castle_2F_RightPassage() {
    // The sleeping guard does not turn to whoever speaks to him.
    Handler("兵士と話す", [this] {
        // Worked out at each talk, so the same handler serves the guard awake and asleep.
        FlowchartStart(会話_兵士, {.changeDir = !HasCompletedQuest(QuestName::高級ワインを使った)});
    });
    Handler("アイテムを使う_高級ワイン", [this] {
        if (CheckSelectItem(ItemName::高級ワイン)) FlowchartStart(イベント_高級ワインを使う);
        else FlowchartStart(イベント_使えない);
    });
    Handler("高級ワインを使う", [this]() -> ke::Task { return 高級ワインを使う(); });
    Handler("画面暗転_兵士", [this]() -> ke::Task {
        // The task takes self as a parameter because a coroutine copies its parameters into its
        // own frame. Captures live in the lambda object, which may be gone by the time the task
        // resumes after a wait.
        return [](Castle_2F_RightPassage* self) -> ke::Task {
            co_await self->FadeIn(1);
            co_await ke::wait(1);
            co_await self->FadeOut(1);
        }(this);
    });
    Handler("右へ移動", HandlerEnd::StartsBlock(イベント_兵士_眠る, true), [this] { startTask(右へ移動()); });
    // The door: through once the guard sleeps; before that he steps in and speaks up.
    Handler("扉を開ける", [this] {
        if (_doorActive) OpenTheDoorEvent(*_smallDoor);
        else CallHandler("兵士と話す");
    });
    FigureGestures(*this, "_soldier")
        .Emotions("ShowSoldierEmotion", {OnceEmotions::Type::Find, OnceEmotions::Type::Bikkuri})
        .Emotion("兵士_眠る", OnceEmotions::Type::Sleep);
}

void Castle_2F_RightPassage::ActivateDoor() {
    // The flag is what the door's handler asks; it starts false with each new room object, so
    // Enter has to set it again.
    _doorActive = true;
    _smallDoor->Active();
}

ke::Task Castle_2F_RightPassage::Enter() {
    if (HasCompletedQuest(QuestName::高級ワインを使った)) {
        // The spot where 右へ移動 leaves him: from x -5.5 to -3.5, with y 1.75 unchanged.
        _soldier->ChangePosition({SLEEPING_X, SLEEPING_Y});
        _soldier->ChangeAnimation(CharacterDirection::DOWN, Character::Status::IDLE);
        ActivateDoor();
    } else {
        _soldier->ChangePosition({POST_X, SLEEPING_Y});
    }
    co_await FadeOut(0.5f);
    GameStart();
}

ke::Task Castle_2F_RightPassage::高級ワインを使う() {
    co_await ke::wait(1);
    RemoveItem(ItemName::高級ワイン);
    // Recorded before he walks off, so the next visit finds him asleep.
    CompleteQuest(QuestName::高級ワインを使った);
    ActivateDoor();
}

ke::Task Castle_2F_RightPassage::右へ移動() {
    _soldier->ChangeAnimation(CharacterDirection::RIGHT, Character::Status::WALK);
    co_await ke::wait(1);
    co_await _soldier->MoveX(SLEEPING_X, Character::Speed::SLOW);
    co_await ke::wait(1);
    _soldier->ChangeAnimation(CharacterDirection::DOWN, Character::Status::IDLE);
    co_await ke::wait(1);
    FlowchartStart(イベント_兵士_眠る);
}

static const RoomRegistration<Castle_2F_RightPassage> registration{SceneName::CASTLE_2F_RIGHT_PASSAGE};
