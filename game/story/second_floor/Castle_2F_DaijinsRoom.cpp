/*
 * Runs the minister's part of the story, which moves on by completed quests. Enter tells the
 * flowchart whether all three pieces of information are in and whether the minister is still here.
 * The dialogue then collects three answers in string variables, Deduce judges them, and the
 * dialogue goes on from the verdict to the gear, the game over or another try. Later sequences
 * either leave for the hall or send the minister off and give control back.
 */
#include "game/story/second_floor/Castle_2F_DaijinsRoom.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"

namespace {
constexpr const char* 怪しい人の情報を集めた = "怪しい人の情報を集めた";
constexpr const char* 結果 = "結果";
}  // namespace

std::string Castle_2F_DaijinsRoom::Deduce(const std::string& who, const std::string& what, const std::string& happened) {
    struct Account {
        const char *who, *what, *happened;
    };
    // The only three combinations that make sense. The texts are compared whole, so they must
    // match the strings the dialogue stores to the letter.
    static constexpr Account accounts[] = {
        {"酒売りの商人", "酒を売って金儲け", "兵士がグチをこぼしていた"},
        {"シグルド", "着ていた服を脱いだ", "ハッキリと見た"},
        {"変わった服装の男", "噴水の前にずっと立っていた", "噴水の水が止まった"},
    };
    // All three parts must come from the same row: "シグルド" with "着ていた服を脱いだ" but "噴水の水が止まった" matches
    // no row and falls through to "支離滅裂", although each part is valid by itself.
    for (auto& a : accounts)
        if (who == a.who && what == a.what && happened == a.happened) return a.who;
    return "支離滅裂";
}

Castle_2F_DaijinsRoom::Castle_2F_DaijinsRoom() {
    Handler("大臣と会話", [this] { FlowchartStart(会話_大臣); });
    Handler("話し合いをする", [this] { FlowchartStart(話し合い); });
    // The verdict goes back into the flowchart as a string, where the dialogue can branch on it;
    // nothing is decided in this handler.
    Handler("怪しい人の情報を集めた結果", [this] {
        if (auto* f = Flowchart())
            f->SetStringVariable(結果, Deduce(GetStringVariable("怪しい人"), GetStringVariable("怪しい行動"),
                                               GetStringVariable("何が起きた")));
    });
    Handler("装備を手に入れる", [this] {
        if (auto* p = Player()) p->OnceEmotions()->Show(OnceEmotions::Type::Find);
        if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE("system_item_get");
    });
    Handler("装備する", [this] {
        // The hero takes over on the same spot and facing the same way, so the change of figure
        // does not show as a jump. The quests below are completed even if there is no player to
        // change.
        if (auto* p = Player()) ChangePlayer(PlayableCharacter::HERO, p->gameObject().position(), p->Direction());
        CompleteQuest(QuestName::レインの装備を手に入れた);
        CompleteQuest(QuestName::怪しい人の情報を伝えた);
    });
    // Both sequences hold the block until they end: the minister's room gives nobody control on the way.
    Handler("怪しい人と出会ったのを伝えた", HandlerEnd::ChangesScene(), [this]() -> ke::Task { return 怪しい人と出会ったのを伝えた(); });
    Handler("TransitionCastle1FCenter", HandlerEnd::ChangesScene(), [this] { TransitionCastle1FCenter(); });
    Handler("大臣に兵士長のことを伝える", [this] { CompleteQuest(QuestName::大臣に兵士長のことを伝えた); });
    Handler("大臣移動する", HandlerEnd::GivesControl(), [this]() -> ke::Task { return 大臣移動する(); });
    Handler("GameOver", HandlerEnd::ChangesScene(), [this] {
        GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::大臣を怒らせる);
    });
    FigureGestures(*this, "_daijin")
        .Emotions("ShowDaijinEmotion", {OnceEmotions::Type::Bikkuri, OnceEmotions::Type::Hirameki, OnceEmotions::Type::Anger,
                                        OnceEmotions::Type::Dots})
        .Jump("DaijinJump");
}

// One missing piece is enough for false; the order in which they were heard does not matter.
bool Castle_2F_DaijinsRoom::怪しい人の情報を集めたか() const {
    return HasCompletedQuest(QuestName::怪しい人の情報1を聞いた) && HasCompletedQuest(QuestName::怪しい人の情報2を聞いた) &&
           HasCompletedQuest(QuestName::怪しい人の情報3を聞いた);
}

ke::Task Castle_2F_DaijinsRoom::Enter() {
    if (auto* f = Flowchart()) f->SetBooleanVariable(怪しい人の情報を集めた, 怪しい人の情報を集めたか());
    // Set both ways from the quest, so the minister stays gone on later visits once 大臣移動する has
    // completed it.
    _daijin->SetActive(!HasCompletedQuest(QuestName::魔物のことを大臣に話した));
    co_await FadeOut(0.5f);
    GameStart();
}

// The report of the strange man's vanishing leads straight to the hall, where the monster report
// plays. The block ends keeping the player still, so nobody walks under the closing cover.
ke::Task Castle_2F_DaijinsRoom::怪しい人と出会ったのを伝えた() {
    DeactivateAfterEvent();
    ReachingEventStart();
    co_await FadeIn(3);
    // Recorded once the screen is covered and before leaving, so the hall finds both the quest and
    // the event when it starts.
    CompleteQuest(QuestName::怪しい人と出会ったのを伝えた);
    AddEvent(EventName::中庭に魔物が現れる);
    TransitionCastle1FCenter();
}

// Shared by the handler of the same name and the report above. The arrival place has to be set
// before the transition starts.
void Castle_2F_DaijinsRoom::TransitionCastle1FCenter() {
    if (auto* a = AudioManager::InstanceIfPresent()) a->UnmuteBGM();
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_1F_CENTER_ENTRANCE, CharacterDirection::DOWN);
    TransitionManager::Instance()->Transition(SceneName::CASTLE_1F_CENTER, 1);
}

ke::Task Castle_2F_DaijinsRoom::大臣移動する() {
    // Sideways first, then down: each leg is awaited, so he walks a corner instead of a diagonal.
    co_await _daijin->MoveX(-0.5f, Character::Speed::DASH);
    co_await _daijin->MoveY(-8, Character::Speed::DASH);
    _daijin->SetActive(false);
    CompleteQuest(QuestName::魔物のことを大臣に話した);
    co_await ke::wait(0.5);
    // The handler is registered as giving control, and this call is what does so, after he has
    // left and the short wait is over.
    ForcefullyFlowchartFinishedAction();
}

static const RoomRegistration<Castle_2F_DaijinsRoom> registration{SceneName::CASTLE_2F_DAIJINS_ROOM};
