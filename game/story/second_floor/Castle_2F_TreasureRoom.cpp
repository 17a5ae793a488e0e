/*
 * A chest guarded by two questions. The dialogue stores each answer as a boolean, the handler
 * 答え合わせ joins them into one verdict, and separate handlers open the chest and give the book. The
 * quest completed with the book decides how the chest looks on the next visit.
 */
#include "game/story/second_floor/Castle_2F_TreasureRoom.hpp"

#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"

namespace {
// The answers the chest's two questions wrote, and the verdict of both together.
constexpr const char* 一回目 = "１回目";
// These strings name flowchart variables and must match them exactly, full-width digit included.
constexpr const char* 二回目 = "２回目";
constexpr const char* 結果 = "結果";
}  // namespace

Castle_2F_TreasureRoom::Castle_2F_TreasureRoom() {
    Handler("宝箱を調べる", [this] { FlowchartStart(宝箱); });
    Handler("答え合わせ", [this] {
        // True only if both answers were right: true and false give false, so the dialogue learns
        // that something was wrong but not which answer.
        if (auto* f = Flowchart()) f->SetBooleanVariable(結果, f->GetBooleanVariable(一回目) && f->GetBooleanVariable(二回目));
    });
    Handler("宝箱が開く", [this] {
        PlayChest("Open");
        if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE("system_unlock");
    });
    Handler("とても古そうな書物を手に入れる", [this] {
        GetItem(ItemName::とても古そうな書物, true);
        CompleteQuest(QuestName::とても古そうな書物を手に入れた);
    });
}

void Castle_2F_TreasureRoom::PlayChest(const char* state) {
    // A chest without an Animator is left as it is.
    if (auto* a = _treasureBox->getComponent<ke::Animator>()) a->play(state);
}

ke::Task Castle_2F_TreasureRoom::Enter() {
    if (HasCompletedQuest(QuestName::とても古そうな書物を手に入れた)) PlayChest("Opened");  // it stands open and empty
    co_await FadeOut(0.5f);
    GameStart();
}

static const RoomRegistration<Castle_2F_TreasureRoom> registration{SceneName::CASTLE_2F_TREASURE_ROOM};
