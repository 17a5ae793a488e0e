#include "game/story/third_floor/Castle_3F_CenterPassage.hpp"

#include "game/characters/Npc.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"

namespace {
constexpr float LYING = 90;  // the knocked-out guard and the fainted king lie on their sides
}  // namespace

Castle_3F_CenterPassage::Castle_3F_CenterPassage() {
    Handler("兵士と会話", [this] { FlowchartStart(会話_兵士); });
    Handler("倒れた兵士と会話", [this] { FlowchartStart(会話_倒れた兵士); });
    Handler("倒れた王様と会話", [this] { FlowchartStart(会話_倒れた王様); });
    Handler("大臣と会話", [this] { FlowchartStart(会話_大臣); });
    // The door leads through only once the guard is down; before that he speaks up instead. The
    // door object itself stays in place, so the great door is drawn in either state.
    Handler("大扉を開ける", HandlerEnd::ChangesScene(), [this] {
        if (_doorUsable) OpenTheDoorEvent(*_bigDoor);
        else FlowchartStart(会話_兵士);
    });
}

ke::Task Castle_3F_CenterPassage::Enter() {
    const bool guardDown = HasCompletedQuest(QuestName::ひとりごとの情報を聞いた);
    _soldier->SetActive(!guardDown);
    _soldier_rotate->SetActive(guardDown);
    _soldier_rotate->ChangeRotate(LYING, false);
    _doorUsable = guardDown;
    _bigDoor->Active();
    _king->SetActive(HasCompletedQuest(QuestName::聖水を使った));
    _king->ChangeRotate(-LYING, false);
    _daijin->SetActive(HasCompletedQuest(QuestName::魔物のことを大臣に話した));
    co_await FadeOut(0.5f);
    GameStart();
}

static const RoomRegistration<Castle_3F_CenterPassage> registration{SceneName::CASTLE_3F_CENTER_PASSAGE};
