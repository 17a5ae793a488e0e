#include "game/stage/TestMap.hpp"

#include "engine/scene/Scene.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/core/StoryVocabulary.hpp"

TestMap::TestMap() {
    Handler("兵士_Aと話す", [this] { FlowchartStart(会話_兵士A); });
    Handler("たいまつをもらう", [this] { GetItem(ItemName::たいまつ); });
    Handler("宝箱を調べる", [this] {
        if (HasItem(ItemName::細い木の棒)) FlowchartStart(会話_扉);
        else FlowchartStart(イベント_宝箱);
    });
    Handler("宝箱を開ける", [this] {
        if (auto* chest = gameObject().scene()->findDeep("_chest"))
            if (auto* a = chest->getComponent<ke::Animator>()) a->play("Open");
        GetItem(ItemName::細い木の棒);
        CompleteQuest(QuestName::細い木の棒を手に入れた);
    });
    Handler("アイテムを使う_たいまつ", [this] {
        if (CheckSelectItem(ItemName::たいまつ)) FlowchartStart(イベント_たいまつを渡す);
        else FlowchartStart(使えない);
    });
    Handler("たいまつを渡した", [this] { RemoveItem(ItemName::たいまつ); });
    Handler("扉を調べる", [this] { 扉を開ける(); });
    Handler("池に近づく", [this] {
        ReachingEventStart();
        FlowchartStart(イベント_池);
    });
    // The pond's block ends here: once it has closed, the fall and the game-over.
    Handler("池に落ちる", HandlerEnd::ChangesScene(), [this] { startTask(池に落ちる()); });
    Handler("カメラを池に向ける", [this] {
        if (auto* p = gameObject().scene()->findDeep("_cameraPosition_0")) ChangeCameraPosition(p->position());
    });
    Handler("ニワトリが来た", [this] { ShowPlayerEmotion(0); });
}

void TestMap::扉を開ける() {
    std::vector<DoorEvent*> doors;
    gameObject().scene()->collect(doors);
    if (doors.empty()) return;
    OpenTheDoorEvent(*doors.front());
}

ke::Task TestMap::池に落ちる() {
    co_await ke::until([this] { return CurrentState() == State::IDLE; });
    if (auto* p = Player()) {
        co_await Death(*p);
        co_await FallGrave(p->gameObject());
    }
    GameOver(SceneName::TEST_MAP_0, {0, 0}, CharacterDirection::DOWN, GameOverMessage::兵士に見つかる);
}

void RegisterTestMaps() {
    RegisterRoom<TestMap>(SceneName::TEST_MAP_0);
    RegisterRoom<TestMap>(SceneName::TEST_MAP_1);
}
