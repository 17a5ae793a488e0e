/*
 * Runs the jail in two ways: as the cut-scene in which the jailer hurries off and leaves his key,
 * and as the room in which the player gets out and meets the thief. Enter picks the first while
 * the event 中庭に魔物が現れる is pending. Otherwise it sets key, guard and door from the completed quests
 * and hands over control. Handlers then answer what is examined or used, and they complete the
 * quests that Enter and the door read later.
 */
#include "game/story/underground/Castle_B1_Jail.hpp"

#include "engine/gfx/Atlas.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
// Beds, barrels and the like are single pictures; the map places them with markers.
struct FurnitureMarker {
    // Name of the scene object whose position the picture takes.
    const char* marker;
    // Name of the picture in the atlas; several markers may share one, as the three beds do.
    const char* frame;
};
constexpr FurnitureMarker FURNITURE[] = {{"_bedSigurd", "bed_jail"}, {"_bedThief", "bed_jail"}, {"_bedHero", "bed_jail"},
                                   {"_barrel_0", "barrel"},    {"_barrel_1", "barrel"},   {"_crate_0", "crate"},
                                   {"_crate_1", "crate"},      {"_skeleton", "skeleton"}};

void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
}  // namespace

Castle_B1_Jail::Castle_B1_Jail() {
    // The markers are asked for here in the constructor, like the parts in the class, while their
    // pictures are put up only in Enter.
    for (const auto& f : FURNITURE) _furniture.push_back({Needs<ke::GameObject>(f.marker), f.frame});

    Handler("中庭に魔物が出現するイベント準備", [this] { 中庭に魔物が出現するイベント準備(); });
    Handler("中庭に魔物が出現するイベント開始", [this] { startTask(中庭に魔物が出現するイベント開始()); });
    Handler("兵士が移動する", HandlerEnd::StartsBlock(イベント_シグルドのセリフ, true), [this] { startTask(兵士が移動する()); });
    // Ends the opening event. Removing it first makes the next entry take the ordinary way; if it
    // stayed, the cut-scene would play again.
    Handler("シグルド編スタート", [this] {
        RemoveEvent(EventName::中庭に魔物が現れる);
        GameStart();
    });

    Handler("階段前の兵士に話しかける", [this] { FlowchartStart(階段前の兵士); });
    Handler("ベッドを調べる", [this] { FlowchartStart(ベッド); });
    Handler("通気口を調べる", [this] { FlowchartStart(通気口); });
    Handler("つぼを調べる", [this] { FlowchartStart(つぼ); });
    Handler("カギを調べる", [this] {
        CheckItems();
        FlowchartStart(カギ);
    });
    Handler("細い木の棒を手に入れる", [this] {
        GetItem(ItemName::細い木の棒);
        CompleteQuest(QuestName::細い木の棒を手に入れた);
    });
    Handler("アイテムを使う_細い木の棒", [this] {
        FlowchartStart(CheckSelectItem(ItemName::細い木の棒) ? イベント_細い木の棒を使う : イベント_何も起こらなかった);
    });
    // The stick breaks as it fetches the key, so it is exchanged for the broken one. Completing
    // the key's quest keeps the key from lying there again, since Enter reads it.
    Handler("カギを手に入れる", [this] {
        SetKeyShown(false);
        RemoveItem(ItemName::細い木の棒);
        GetItem(ItemName::折れた木の棒, false);
        GetItem(ItemName::牢屋のカギ);
        CompleteQuest(QuestName::牢屋のカギを手に入れた);
        CompleteQuest(QuestName::折れた木の棒を手に入れた);
    });

    Handler("シグルドの牢屋の扉を調べる", [this] {
        // Enter shuts the door again on each visit. Once the key has been used, examining the door
        // therefore opens it without asking for the key a second time.
        if (HasCompletedQuest(QuestName::牢屋のカギを使った)) {
            牢屋の扉を開ける();
            return;
        }
        CheckItems();
        FlowchartStart(シグルドの牢屋の扉);
    });
    Handler("アイテムを使う_牢屋のカギ", [this] {
        FlowchartStart(CheckSelectItem(ItemName::牢屋のカギ) ? イベント_牢屋のカギを使う : イベント_何も起こらなかった);
    });
    Handler("牢屋のカギを使う", [this] {
        牢屋の扉を開ける();
        CompleteQuest(QuestName::牢屋のカギを使った);
        ClearSearchEvent();
    });
    Handler("右の牢屋の扉を調べる", [this] { FlowchartStart(右の牢屋の扉); });
    Handler("左の牢屋の扉を調べる", [this] {
        CheckItems();
        FlowchartStart(左の牢屋の扉);
    });

    Handler("FoundBySoldier", [this] { startTask(FoundBySoldier()); });

    // The letter sends the thief walking, one of the two keys gets the answer that it does not
    // fit, and anything else does nothing.
    Handler("アイテムを使う_おじいさんの手紙", [this] {
        if (CheckSelectItem(ItemName::おじいさんの手紙)) startTask(盗賊が移動する());
        else if (CheckSelectItem(ItemName::牢屋のカギ) || CheckSelectItem(ItemName::動力室のカギ)) FlowchartStart(イベント_カギが合わない);
        else FlowchartStart(イベント_何も起こらなかった);
    });
    Handler("盗賊が移動する", [this] { startTask(盗賊が移動する()); });
    Handler("盗賊から伝言を頼まれる", [this] {
        RemoveItem(ItemName::おじいさんの手紙);
        CompleteQuest(QuestName::盗賊から伝言を頼まれた);
    });
    FigureGestures(*this, "_touzoku").Jump("JumpTouzoku");
    Handler("ShowTouzokuEmotionDots", [this] { ShowTouzokuEmotion(static_cast<int>(OnceEmotions::Type::Dots)); });
    Handler("ShowTouzokuEmotionBikkuri", [this] { ShowTouzokuEmotion(static_cast<int>(OnceEmotions::Type::Bikkuri)); });
    Handler("ShowTouzokuEmotionQuestion", [this] { ShowTouzokuEmotion(static_cast<int>(OnceEmotions::Type::Question)); });

    // The retry begins in this same room, at the fighter's starting place.
    Handler("GameOver", [this] {
        GameOver(SceneName::CASTLE_B1_JAIL, CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::兵士に見つかる);
    });

}

void Castle_B1_Jail::PutUpFurniture() {
    for (const auto& f : _furniture) {
        const ke::SpriteFrame* frame = ke::Atlases::findFrame(f.frame);
        // A missing marker, picture or parent skips just this piece, and the rest is still put up.
        if (!f.marker || !frame || !Objects()) continue;
        // Named after its marker, so _barrel_0 gets _barrel_0_picture.
        auto& o = Objects()->addChild(f.marker.name() + "_picture");
        o.setPosition(f.marker->position());
        o.addComponent<ke::SpriteRenderer>(frame);
    }
}

// Key and search event are switched together: otherwise an invisible key could be examined, or a
// visible one could not.
void Castle_B1_Jail::SetKeyShown(bool shown) {
    _key->setActive(shown);
    _keySearchEvent.object()->setActive(shown);
}

ke::Task Castle_B1_Jail::Enter() {
    PutUpFurniture();
    // The cell door is shut whenever the room is entered.
    _openedDoor->setActive(false);
    _closedDoor->setActive(true);

    // The event is prepared before the screen clears and awaited here. The return skips the
    // ordinary setup below, which would hide the jailer.
    if (HasEvent(EventName::中庭に魔物が現れる)) {
        中庭に魔物が出現するイベント準備();
        co_await FadeOut(3);
        co_await 中庭に魔物が出現するイベント開始();
        co_return;  // the player gets control at シグルド編スタート
    }
    _soldier->SetActive(false);
    SetKeyShown(!HasCompletedQuest(QuestName::牢屋のカギを手に入れた));
    // After the monster's defeat the guard at the entrance no longer catches the player.
    if (HasCompletedQuest(QuestName::中庭で魔物を倒した)) _foundBySoldierReachingEvent->Inactive();
    co_await FadeOut(0.5f);
    GameStart();
}

// The key is hidden because the jailer still has it; 兵士が移動する shows it.
void Castle_B1_Jail::中庭に魔物が出現するイベント準備() {
    _soldier->SetActive(true);
    SetKeyShown(false);
    if (auto* p = Player()) p->PlayAnimation("IdleDown");
    if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition(_monsterEventCameraPosition->position());
}

ke::Task Castle_B1_Jail::中庭に魔物が出現するイベント開始() {
    co_await ke::wait(0.5);
    _soldier->OnceEmotions()->Show(OnceEmotions::Type::Question);
    co_await ke::wait(2);
    FlowchartStart(イベント_中庭に魔物が出現する, {.activate = false});
}

// The jailer's run is started as his own task and not awaited, so the key can appear 1.25 seconds
// later while he is on his way.
ke::Task Castle_B1_Jail::兵士が移動する() {
    co_await ke::wait(0.5);
    _soldier->ChangeAnimation(CharacterDirection::RIGHT, Character::Status::WALK);
    co_await ke::wait(0.5);
    _soldier->startTask(_soldier->MoveX(8.5f, Character::Speed::FAST));
    co_await ke::wait(1.25);
    SetKeyShown(true);  // the jailer dropped it
    co_await ke::wait(2);
    if (auto* p = Player()) p->OnceEmotions()->Show(OnceEmotions::Type::Question);
    co_await ke::wait(2);
    co_await FadeIn(1.5f);
    // The camera leaves its fixed place for the player while the screen is covered, so the jump is
    // not seen. The jailer is removed under the same cover.
    if (auto* cam = CameraController::InstanceIfPresent(); cam && Player()) cam->StartTargetFollowing(&Player()->gameObject());
    _soldier->SetActive(false);
    co_await ke::wait(1);
    co_await FadeOut(1.5f);
    co_await ke::wait(0.5);
    FlowchartStart(イベント_シグルドのセリフ);
}

// Serves both the first opening with the key and later ones without it. The door's event is
// switched off, so an open door cannot be examined.
void Castle_B1_Jail::牢屋の扉を開ける() {
    PlaySe("system_jail_door");
    _openedDoor->setActive(true);
    _closedDoor->setActive(false);
    _sigurdDoorEvent->Inactive();
}

ke::Task Castle_B1_Jail::FoundBySoldier() {
    // Comes first, so that the player is held before the guard reacts.
    ReachingEventStart();
    _entranceSoldier->OnceEmotions()->Show(OnceEmotions::Type::Bikkuri);
    co_await ke::wait(2);
    if (Player()) {
        // Read once, before the guard sets off. With the player at (2, -3) he walks to x 2 and
        // then to y -1.5, stopping 1.5 above.
        ke::Vec2 target = Player()->gameObject().position();
        co_await _entranceSoldier->MoveX(target.x, Character::Speed::FAST);
        co_await _entranceSoldier->MoveY(target.y + 1.5f, Character::Speed::FAST);
    }
    co_await ke::wait(0.5);
    FlowchartStart(イベント_兵士に見つかる);  // it ends in the game-over, which keeps control away
}

// The two walks are awaited in turn, so the thief goes sideways and then up. The block about the
// letter starts after he has arrived and hopped.
ke::Task Castle_B1_Jail::盗賊が移動する() {
    co_await ke::wait(0.5);
    _touzoku->OnceEmotions()->Show(OnceEmotions::Type::Question);
    co_await ke::wait(2);
    co_await _touzoku->MoveX(-7.5f, Character::Speed::NORMAL);
    co_await _touzoku->MoveY(4.25f, Character::Speed::NORMAL);
    co_await ke::wait(1);
    _touzoku->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1);
    FlowchartStart(イベント_おじいさんの手紙を使う);
}

// Takes the emotion as a number and turns it back into the enum, so callers must pass a value of
// OnceEmotions::Type.
void Castle_B1_Jail::ShowTouzokuEmotion(int type) {
    _touzoku->OnceEmotions()->Show(static_cast<OnceEmotions::Type>(type));
}

static const RoomRegistration<Castle_B1_Jail> registration{SceneName::CASTLE_B1_JAIL};
