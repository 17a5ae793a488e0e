/*
 * Drives a room whose look is rebuilt from completed quests on entry and then changed by handlers
 * that events and dialogue blocks call by name. The usual path is a search or a reached spot, a
 * block, and a handler that gives an item, completes a quest or puts pictures and search spots
 * away. Longer scenes are coroutines: where the handler is marked GivesControl, the task reports
 * the end itself with ForcefullyFlowchartFinishedAction. Torches 1 to 4 share one check through
 * TORCH_QUESTS, while torch 0 has its own quest and uncovers the night stone. A quest that changes
 * the room's look needs its branch in Enter as well as its handler.
 */
#include "game/story/underground/Castle_B1_Room_1.hpp"

#include <string>

#include "engine/tiles/TileMapRenderer.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/RoomToolkit.hpp"
#include "game/stage/Rooms.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}

// Indexed by torch number. Torch 0 has no lighting quest, so loops over this table start at 1.
constexpr const char* TORCH_QUESTS[5] = {nullptr, QuestName::松明_1に火をつけた, QuestName::松明_2に火をつけた,
                                         QuestName::松明_3に火をつけた, QuestName::松明_4に火をつけた};

// The channel's bed, below the bridge: arriving there (from the vault) the player is under it.
constexpr ke::Rect CHANNEL_BED{10, 8, 5, 38};
// The cobra's corridor: turned back from it, the player stands here, facing it.
constexpr float COBRA_RETREAT_Y = 4.0f;
}  // namespace

Castle_B1_Room_1::Castle_B1_Room_1() {
    Handler("看板を調べる", [this] { FlowchartStart(看板); });
    Handler("空の箱を調べる", [this] { FlowchartStart(空の箱); });
    Handler("貼り紙を調べる", [this] { FlowchartStart(貼り紙); });

    Handler("木の棒を調べる", [this] { FlowchartStart(木の棒); });
    Handler("木の棒を手に入れる", [this] {
        GetItem(ItemName::太い木の棒);
        CompleteQuest(QuestName::太い木の棒を手に入れた);
    });
    // Taking the stick and removing its picture are separate handlers, so the block decides when
    // it vanishes; Enter repeats the removal from the quest.
    Handler("木の棒を消す", [this] { PutAway(_woodStick, _woodStickSearchEvent); });
    Handler("つるはしを調べる", [this] { FlowchartStart(つるはし); });
    Handler("つるはしを手に入れる", [this] {
        GetItem(ItemName::つるはし);
        CompleteQuest(QuestName::つるはしを手に入れた);
    });
    Handler("つるはしを消す", [this] { PutAway(_tsuruhashi, _tsuruhashiSearchEvent); });
    Handler("夜光石を調べる", [this] { FlowchartStart(夜光石); });
    Handler("夜光石を手に入れる", [this] {
        GetItem(ItemName::夜光石);
        CompleteQuest(QuestName::夜光石を手に入れた);
    });
    Handler("夜光石を消す", [this] { PutAway(_nightStone, _nightStoneSearchEvent); });

    Handler("暗闇", [this] { FlowchartStart(イベント_暗闇); });
    Handler("暗闇から離れる", HandlerEnd::GivesControl(), [this] { startTask(暗闇から離れる()); });

    // n is captured by value, so the handlers keep their own index after the loop has ended.
    for (int n = 0; n < 5; ++n) Handler("松明_" + std::to_string(n) + "を調べる", [this, n] { FlowchartStart(松明[n]); });
    Handler("アイテムを使う_太い木の棒", [this] {
        if (CheckSelectItem(ItemName::太い木の棒)) FlowchartStart(イベント_太い木の棒を使う);
        else if (CheckSelectItem(ItemName::折れた木の棒)) FlowchartStart(イベント_折れた木の棒を使う);
        else FlowchartStart(イベント_使えない);
    });
    Handler("たいまつを手に入れる", [this] {
        GetItem(ItemName::たいまつ);
        RemoveItem(ItemName::太い木の棒);
        CompleteQuest(QuestName::たいまつを手に入れた);
    });
    Handler("たいまつをつける音", [] { PlaySe("effect_fire"); });
    Handler("松明をつける", [this] { 松明をつける(); });
    for (int n = 1; n <= 4; ++n) {
        Handler("アイテムを使う_たいまつ_" + std::to_string(n), [this, n] {
            // The wrong item leaves before anything in the room or the quests has changed.
            if (!CheckSelectItem(ItemName::たいまつ)) {
                FlowchartStart(イベント_使えない);
                return;
            }
            LightingTorch(n);
            PlaySe("effect_fire");
            // Must come before CheckAllTorch, which counts quests and not flames: with 1 to 3
            // done, the fourth torch would otherwise not open the way.
            CompleteQuest(TORCH_QUESTS[n]);
            CheckAllTorch();
        });
        Handler("LightingTorch_" + std::to_string(n), [this, n] { LightingTorch(n); });
    }
    Handler("CheckAllTorch", [this] { CheckAllTorch(); });
    Handler("OpenTheWay", [this] { startTask(OpenTheWay()); });

    Handler("コブラと出会う", [this] {
        // Switched off first so that the spot does not fire again during the scene; コブラから離れる
        // switches it back on.
        _meetCobraReachingEvent->Inactive();
        FlowchartStart(イベント_コブラと出会う);
    });
    Handler("コブラを倒す", HandlerEnd::GivesControl(), [this] { startTask(コブラを倒す()); });
    Handler("コブラに倒される", HandlerEnd::ChangesScene(), [this] { startTask(コブラに倒される()); });
    // Not yet equipped: Sigurd steps back from the cobra, which keeps its corridor.
    Handler("コブラから離れる", HandlerEnd::GivesControl(), [this] { startTask(コブラから離れる()); });

    Handler("動力室の扉を調べる", [this] {
        if (HasCompletedQuest(QuestName::動力室のカギを開けた)) OpenTheDoorEvent(*_door);
        else FlowchartStart(動力室の扉);
    });
    Handler("アイテムを使う_動力室のカギ", [this] {
        if (!CheckSelectItem(ItemName::動力室のカギ)) {
            FlowchartStart(イベント_使えない);
            return;
        }
        PlaySe("system_unlock");
        FlowchartStart(イベント_動力室のカギを使う);
    });
    Handler("動力室のカギを開ける", HandlerEnd::ChangesScene(), [this] {
        // With this quest complete, the next search of the door opens it directly instead of
        // starting its block.
        CompleteQuest(QuestName::動力室のカギを開けた);
        OpenTheDoorEvent(*_door);
    });

    Handler("橋の下を通れるようにする", [this] { BridgeOver(false); });
    Handler("橋の上を通れるようにする", [this] { BridgeOver(true); });

    Handler("アイテムを使う_キレイな水", [this] {
        if (CheckSelectItem(ItemName::キレイな水)) startTask(たいまつに水をかける());
        else FlowchartStart(イベント_使えない);
    });
    Handler("たいまつに水をかける", [this] { startTask(たいまつに水をかける()); });

    Handler("GameOver", HandlerEnd::ChangesScene(), [this] {
        GameOver(SceneName::CASTLE_B1_JAIL, CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::コブラに殺される);
    });
}

ke::Task Castle_B1_Room_1::Enter() {
    if (HasCompletedQuest(QuestName::太い木の棒を手に入れた)) PutAway(_woodStick, _woodStickSearchEvent);
    if (HasCompletedQuest(QuestName::たいまつを手に入れた)) 松明をつける();
    for (int n = 1; n <= 4; ++n) {
        // The flame is hidden first and shown again by LightingTorch if its quest is done: with
        // just torch 2 lit, flames 1, 3 and 4 stay hidden.
        _woodLight[n]->setActive(false);
        if (HasCompletedQuest(TORCH_QUESTS[n])) LightingTorch(n);
    }
    // On a later visit the rock is simply gone, without the wait, sound and block of OpenTheWay.
    if (AllTorchesLit()) _wallBlock->destroy();
    if (HasCompletedQuest(QuestName::つるはしを手に入れた)) PutAway(_tsuruhashi, _tsuruhashiSearchEvent);
    if (HasCompletedQuest(QuestName::コブラを倒した)) {
        _cobra->SetActive(false);
        _meetCobraReachingEvent->Inactive();
    }
    FloodOrDrain();
    // Hidden by default. The stone comes back below if the torch has been put out and the stone
    // not yet taken.
    _nightStone->setActive(false);
    _nightStoneSearchEvent->Inactive();
    _deadTorch[0]->setActive(false);
    if (HasCompletedQuest(QuestName::たいまつに水をかけた)) {
        PutOutTorch0();
        _woodLightSearchEvent[0]->Inactive();
        if (!HasCompletedQuest(QuestName::夜光石を手に入れた)) ShowNightStone(0);
    }
    // Over or under the bridge by where the player arrives: nothing stores it.
    ke::Vec2 at = Player() ? Player()->Position() : ke::Vec2{0, 0};
    // The way under the bridge needs both a drained channel and an arrival inside its bed;
    // otherwise the player starts on the upper way.
    BridgeOver(!(HasCompletedQuest(QuestName::排水スイッチをONにした) && CHANNEL_BED.contains(at)));
    co_await FadeOut(0.5f);
    GameStart();
}

// The picture is destroyed, not hidden, so it cannot be shown again during this visit;
// ShowNightStone must not follow this call for the stone.
void Castle_B1_Room_1::PutAway(Part<ke::GameObject>& thing, Part<SearchEvent>& spot) {
    if (thing) thing->destroy();
    if (spot) spot->Inactive();
}

void Castle_B1_Room_1::松明をつける() {
    SetLight(RoomLighting::PLAYER_LIGHT, true);
    // With a light in hand the dark passage no longer turns the player back.
    _darknessReachingEvent->Inactive();
}

// Changes the pictures and closes the search spot, so a lit torch is not offered again. Completing
// the quest is left to the caller. n has to be within 0 to 4, the size of the arrays.
void Castle_B1_Room_1::LightingTorch(int n) {
    _woodLight[n]->setActive(true);
    _deadTorch[n]->setActive(false);
    _woodLightSearchEvent[n]->Inactive();
}

// Leaves the torch's search spot alone; both callers close it themselves.
void Castle_B1_Room_1::PutOutTorch0() {
    _woodLight[0]->setActive(false);
    _deadTorch[0]->setActive(true);
}

bool Castle_B1_Room_1::AllTorchesLit() const {
    for (int n = 1; n <= 4; ++n)
        if (!HasCompletedQuest(TORCH_QUESTS[n])) return false;
    return true;
}

// After the third torch the check fails, so the event ends here and control goes back. After the
// fourth, OpenTheWay carries on with a block of its own, and the event is not ended here.
void Castle_B1_Room_1::CheckAllTorch() {
    if (AllTorchesLit()) {
        startTask(OpenTheWay());
        return;
    }
    ClearSearchEvent();
    ForcefullyFlowchartFinishedAction();
}

ke::Task Castle_B1_Room_1::OpenTheWay() {
    co_await ke::wait(1.5);
    if (_wallBlock) _wallBlock->destroy();
    PlaySe("effect_block");
    FlowchartStart(イベント_道がひらける);
}

// Enter passes 0 because the stone was already uncovered; the water scene passes 1 to let its
// light come up over a second.
void Castle_B1_Room_1::ShowNightStone(float seconds) {
    _nightStone->setActive(true);
    _nightStoneSearchEvent->Active();
    TweenLight(_nightStone.name(), 1, seconds);
}

// Called from Enter alone: the drain switch is in Castle_B1_PowerRoom, so the water does not
// change while the player is here.
void Castle_B1_Room_1::FloodOrDrain() {
    bool drained = HasCompletedQuest(QuestName::排水スイッチをONにした);
    _beforeWater->setActive(!drained);
    _afterWater->setActive(drained);
    SetCollider("_waterCollider", !drained);
}

// On the Floor layer the bridge lies beneath the player, on Above it covers him. The two colliders
// are set opposite to each other, so the walls of one way do not block the other.
void Castle_B1_Room_1::BridgeOver(bool over) {
    if (auto* r = _bridge->getComponent<ke::TileMapRenderer>()) r->sortingLayer = over ? ke::SortingLayer::Floor : ke::SortingLayer::Above;
    SetCollider("_bridgeOverCollider", over);
    SetCollider("_bridgeUnderCollider", !over);
}

ke::Task Castle_B1_Room_1::暗闇から離れる() {
    if (auto* p = Player()) {
        co_await p->MoveX(DARKNESS_RETREAT_X, Character::Speed::FAST);
        // Fetched again because the player may have gone or been replaced while the walk was
        // awaited.
        if ((p = Player())) {
            p->ChangeDirection(CharacterDirection::LEFT);
            p->ChangeAnimation(Player::GetAnimationName(CharacterDirection::LEFT));
        }
    }
    ForcefullyFlowchartFinishedAction();
}

ke::Task Castle_B1_Room_1::コブラから離れる() {
    if (auto* p = Player()) {
        co_await p->MoveY(COBRA_RETREAT_Y, Character::Speed::FAST);
        if ((p = Player())) {
            p->ChangeDirection(CharacterDirection::UP);
            p->ChangeAnimation(Player::GetAnimationName(CharacterDirection::UP));
        }
    }
    // Switched back on after the walk to y = 4; any earlier, the spot could fire while the player
    // was still on it.
    _meetCobraReachingEvent->Active();
    ForcefullyFlowchartFinishedAction();
}

ke::Task Castle_B1_Room_1::コブラを倒す() {
    if (auto* p = Player()) p->Jump(1, 0.3f, 0.25f);
    co_await Attack(_cobra->gameObject(), "Assassination");
    co_await ke::wait(0.5);
    // Shake and fade are not awaited but run together for 1.5 seconds, the length of the wait
    // below. Hiding the cobra sooner would cut them off.
    _cobra->Shake(1.5f, 0.05f, 20, 90, false, false);
    _cobra->Fade(0, 1.5f);
    PlaySe("effect_block");
    co_await ke::wait(1.5);
    _cobra->SetActive(false);
    _meetCobraReachingEvent->Inactive();
    CompleteQuest(QuestName::コブラを倒した);
    ForcefullyFlowchartFinishedAction();
}

// The player is looked up anew for the blow, the death and the grave, since he may be gone after
// an await. The scene ends through the "GameOver" handler, so control is not given back here.
ke::Task Castle_B1_Room_1::コブラに倒される() {
    _cobra->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(0.5);
    if (auto* p = Player()) co_await Attack(p->gameObject(), "Nail");
    if (auto* p = Player()) co_await Death(*p);
    if (auto* p = Player()) co_await FallGrave(p->gameObject(), true);
    CallHandler("GameOver");
}

// Counted from the start, the splash begins at 0.5 seconds, the flame goes out at 1.5, the stone
// appears at 2.5 and the items change at 4. The splash is started without waiting for it, so the
// torch can go out on this timetable.
ke::Task Castle_B1_Room_1::たいまつに水をかける() {
    co_await ke::wait(0.5);
    startTask(PlayOnceEffect(*_waterEffect));
    co_await ke::wait(1);
    PutOutTorch0();
    co_await ke::wait(1);
    ShowNightStone(1);
    co_await ke::wait(1.5);
    RemoveItem(ItemName::キレイな水);
    GetItem(ItemName::空きビン, false);
    CompleteQuest(QuestName::たいまつに水をかけた);
    // The torch's spot is closed so that it cannot be doused twice; Enter does the same on later
    // visits.
    _woodLightSearchEvent[0]->Inactive();
    ClearSearchEvent();
    ForcefullyFlowchartFinishedAction();
}

static const RoomRegistration<Castle_B1_Room_1> registration{SceneName::CASTLE_B1_ROOM_1};
