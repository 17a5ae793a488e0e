/*
 * Nearly everything here is a lookup from a thing the player examines to its dialogue block, with
 * two handlers that record what was learnt about monsters. The chicken is the exception: its
 * dialogue starts a task that runs it out of the room, completes its quest and returns control,
 * and Enter reads that quest to keep it away on later visits.
 */
#include "game/story/second_floor/Castle_2F_ReferenceRoom.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"

Castle_2F_ReferenceRoom::Castle_2F_ReferenceRoom() {
    Handler("学者Aと話す", [this] { FlowchartStart(学者_A); });
    Handler("学者Bと話す", [this] { FlowchartStart(学者_B); });
    Handler("学者Cと話す", [this] { FlowchartStart(学者_C); });
    // Control comes back at the end of the chicken's run-off, not with the block.
    Handler("ニワトリと話す", [this] { FlowchartStart(会話_ニワトリ); });
    Handler("本棚Aを調べる", [this] { FlowchartStart(本棚A); });
    Handler("本棚Bを調べる", [this] { FlowchartStart(本棚B); });
    Handler("本棚Cを調べる", [this] { FlowchartStart(本棚C); });
    Handler("本棚Dを調べる", [this] { FlowchartStart(本棚D); });
    Handler("本棚Eを調べる", [this] { FlowchartStart(本棚E); });
    Handler("ハシゴを調べる", [this] { FlowchartStart(ハシゴ); });
    Handler("本を調べる", [this] { FlowchartStart(本); });
    // This quest and the next are separate, so the talk and the book can be done in either order.
    Handler("魔物について学者と話す", [this] { CompleteQuest(QuestName::魔物について学者と話した); });
    Handler("魔物についての本を読む", [this] { CompleteQuest(QuestName::魔物についての本を読んだ); });
    Handler("ニワトリの鳴き声", [] {
        if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE("effect_chicken");
    });
    // The task outlives the handler, hence GivesControl: control returns from the end of the task.
    Handler("ニワトリを見つける", HandlerEnd::GivesControl(), [this] { startTask(ニワトリを見つける()); });
    FigureGestures(*this, "_chicken").Emotion("ShowChickenEmotionBikkuri", OnceEmotions::Type::Bikkuri);
}

ke::Task Castle_2F_ReferenceRoom::Enter() {
    // Done before the screen opens, so the chicken is never seen vanishing.
    if (HasCompletedQuest(QuestName::ニワトリを見つける_1)) _chicken->SetActive(false);
    co_await FadeOut(0.5f);
    GameStart();
}

ke::Task Castle_2F_ReferenceRoom::ニワトリを見つける() {
    // Awaited, so the chicken disappears only on reaching y 0 and not in the middle of its run.
    co_await _chicken->MoveY(0, Character::Speed::VERY_FAST);
    _chicken->SetActive(false);
    CompleteQuest(QuestName::ニワトリを見つける_1);
    // Must stay the last step: without it the player would remain without control after the run.
    ForcefullyFlowchartFinishedAction();
}

static const RoomRegistration<Castle_2F_ReferenceRoom> registration{SceneName::CASTLE_2F_REFERENCE_ROOM};
