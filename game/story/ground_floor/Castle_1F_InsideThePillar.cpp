/*
 * Lets the player search a wall and break it with the right item, and keeps it broken. The item
 * handler picks the talk by the selected item, 壁に穴が開く swaps the wall for rubble and records the
 * quest, and Enter repeats the swap on later visits.
 */
#include "game/story/ground_floor/Castle_1F_InsideThePillar.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/core/StoryVocabulary.hpp"

Castle_1F_InsideThePillar::Castle_1F_InsideThePillar() {
    Handler("壁を調べる", [this] {
        CheckItems();
        FlowchartStart(壁);
    });
    Handler("アイテムを使う_つるはし", [this] { FlowchartStart(CheckSelectItem(ItemName::つるはし) ? つるはしを使う : 使えない); });
    // The dialogue waits for the wall to break before it reads on.
    Handler("壁に穴が開く", [this]() -> ke::Task { return 壁に穴が開く(); });
    Handler("壁を消す", [this] { 壁を消す(); });
}

ke::Task Castle_1F_InsideThePillar::Enter() {
    _wallRubble->setActive(false);
    if (HasCompletedQuest(QuestName::つるはしを使った)) 壁を消す();
    co_await FadeOut(0.5f);
    GameStart();
}

void Castle_1F_InsideThePillar::壁を消す() {
    _wallBlock->setActive(false);
    _wallRubble->setActive(true);
    _wallSearchEvent->Inactive();
}

ke::Task Castle_1F_InsideThePillar::壁に穴が開く() {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE("effect_block");
    startTask(PlayOnceEffect(*_nailEffect));
    // The effect runs alongside, so the wall gives way 1 second after it starts, however long it
    // lasts.
    co_await ke::wait(1);
    壁を消す();
    CompleteQuest(QuestName::つるはしを使った);
    RemoveItem(ItemName::つるはし);
    AddEvent(EventName::中庭で魔物と戦う);
}

static const RoomRegistration<Castle_1F_InsideThePillar> registration{SceneName::CASTLE_1F_INSIDE_THE_PILLAR};
