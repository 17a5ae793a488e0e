/*
 * Links the church's dialogue to the story's state. Enter tells the flowchart whether both
 * ingredients are carried, before the screen opens; after that the player's actions start blocks,
 * and the blocks call back into handlers that exchange items and complete quests. The side door
 * depends on a quest that is completed in the minister's room.
 */
#include "game/story/second_floor/Castle_2F_Church.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"

namespace {
// Whether the hero came in with both things the holy water is made of; seen at the start only.
constexpr const char* 材料が揃っているか = "材料が揃っているか";
}  // namespace

Castle_2F_Church::Castle_2F_Church() {
    Handler("神父と会話", [this] { FlowchartStart(会話_神父); });
    Handler("シスターと会話", [this] { FlowchartStart(会話_シスター); });
    Handler("怪しい男と会話", [this] { FlowchartStart(会話_怪しい男); });
    Handler("おばあさんと会話", [this] { FlowchartStart(会話_おばあさん); });
    // Item and quest go together: the item can be used up later, while the quest keeps the fact
    // that it was received.
    Handler("空きビンを手に入れる", [this] {
        GetItem(ItemName::空きビン, true);
        CompleteQuest(QuestName::空きビンを手に入れた);
    });
    Handler("画面暗転", [this] { FadeDisplay(1, 3, 1); });
    Handler("聖水を作る音", [] {
        if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE("effect_uncurse_2");
    });
    // Both ingredients are used up for one holy water. Nothing is checked here, so the dialogue
    // must come this way only when the flag set in Enter was true.
    Handler("聖水を手に入れる", [this] {
        RemoveItem(ItemName::食塩);
        RemoveItem(ItemName::キレイな水);
        GetItem(ItemName::聖水, true);
        CompleteQuest(QuestName::聖水を手に入れた);
    });
    Handler("扉を調べる", [this] {
        // Asked anew at each try of the door, unlike the ingredients, which are looked up once per
        // visit.
        if (HasCompletedQuest(QuestName::怪しい人の情報を伝えた)) OpenTheDoorEvent(*_smallDoor);
        else FlowchartStart(カギのかかった扉);
    });
    FigureGestures(*this, "_priest").Emotion("ShowPriestEmotionHirameki", OnceEmotions::Type::Hirameki);
}

bool Castle_2F_Church::材料が揃っているか確かめる() const {
    return HasItem(ItemName::キレイな水) && HasItem(ItemName::食塩);
}

ke::Task Castle_2F_Church::Enter() {
    if (auto* f = Flowchart()) f->SetBooleanVariable(材料が揃っているか, 材料が揃っているか確かめる());
    co_await FadeOut(0.5f);
    GameStart();
}

static const RoomRegistration<Castle_2F_Church> registration{SceneName::CASTLE_2F_CHURCH};
