#include "game/story/ground_floor/Castle_1F_Right.hpp"

#include "engine/gfx/Animator.hpp"
#include "engine/gfx/Sprites.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Constants.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using Emotion = OnceEmotions::Type;
using Status = Character::Status;

void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}

// The demon-slaying sword as the player holds it up when the smith hands it over.
const ItemTemplate& Sword() {
    static const ItemTemplate sword{"Sword", [](ke::GameObject& o) { ke::addSpriteFrame(o, "demon_sword", ke::SortingLayer::Effects); }};
    return sword;
}
}  // namespace

Castle_1F_Right::Castle_1F_Right() {
    // Talks and searches, one block each.
    const std::pair<const char*, const Block*> starts[] = {
        {"階段前の兵士と話す", &会話_階段前の兵士}, {"親方と話す", &会話_親方},
        {"鍛冶場の兵士と話す", &会話_鍛冶場の兵士}, {"料理長と話す", &会話_料理長},
        {"料理人_Aと話す", &会話_料理人_A},        {"料理人_Bと話す", &会話_料理人_B},
        {"料理人_Cと話す", &会話_料理人_C},        {"メイドと話す", &会話_メイド},
        {"ライバル勇者と話す", &会話_ライバル勇者}, {"ライバル戦士と話す", &会話_ライバル戦士},
        {"ライバル魔法使いと話す", &会話_ライバル魔法使い},
        {"鍛冶場の包丁を調べる", &鍛冶場の包丁},   {"鍛冶場の窯を調べる", &鍛冶場の窯},
        {"鍛冶場の鉄クズを調べる", &鍛冶場の鉄クズ}, {"調理場の水道を調べる", &調理場の水道},
        {"調理場の食器棚を調べる", &調理場の食器棚}, {"調理場のタルを調べる", &調理場のタル},
        {"休憩室の本棚を調べる", &休憩室の本棚},   {"廊下の箱を調べる", &廊下の箱},
    };
    for (const auto& [name, block] : starts)
        Handler(name, [this, block = block] {
            CheckItems();  // the blocks offer an item only to a player who has one
            FlowchartStart(*block);
        });

    // The item windows: the right item goes on with the story, anything else only gets a complaint.
    struct Use {
        const char* handler;
        const char* item;
        const Block* right;
        const Block* wrong;
    };
    const Use uses[] = {
        {"アイテムを使う_欠けた包丁", ItemName::欠けた包丁, &イベント_欠けた包丁を使う, &イベント_親方怒る},
        {"アイテムを使う_包丁", ItemName::包丁, &イベント_包丁を使う, &イベント_料理人A_困る},
        {"アイテムを使う_スープ用の野菜", ItemName::スープ用の野菜, &イベント_スープ用の野菜を使う, &イベント_料理長_困る},
        {"アイテムを使う_空きビン", ItemName::空きビン, &イベント_空きビンを使う, &イベント_使えない},
        {"アイテムを使う_夜光石", ItemName::夜光石, &イベント_夜光石を使う, &イベント_親方怒る},
    };
    for (const auto& u : uses)
        Handler(u.handler, [this, u] { FlowchartStart(CheckSelectItem(u.item) ? *u.right : *u.wrong); });

    // The knife.
    Handler("欠けた包丁を手に入れる", [this] {
        ShowProp(*_workbench, "Default");
        GetItem(ItemName::欠けた包丁);
        CompleteQuest(QuestName::欠けた包丁を手に入れた);
    });
    Handler("包丁を叩く音", [] { PlaySe(AUDIO::SE_EFFECT_HAMMER); });
    Handler("画面暗転", [this] { FadeDisplay(1, 3, 1); });
    Handler("包丁を手に入れる", [this] {
        RemoveItem(ItemName::欠けた包丁);
        GetItem(ItemName::包丁);
        CompleteQuest(QuestName::包丁を手に入れた);
    });

    // The vegetables and the soup.
    Handler("野菜を切る", HandlerEnd::StartsBlock(イベント_スープ用の野菜を手に入れる, true), [this] { startTask(野菜を切る()); });
    Handler("スープ用の野菜を手に入れる", [this] {
        RemoveItem(ItemName::包丁);
        ShowProp(*_cuttingTable, "Default");
        GetItem(ItemName::スープ用の野菜);
        CompleteQuest(QuestName::スープ用の野菜を手に入れた);
    });
    Handler("スープ用の野菜を渡す", [this] {
        RemoveItem(ItemName::スープ用の野菜);
        CompleteQuest(QuestName::スープ用の野菜を渡した);
        if (auto* f = Flowchart()) {
            f->SetBooleanVariable(QuestName::スープ用の野菜を渡した, true);
            f->SetBooleanVariable(QuestName::野菜と水が用意できた, 野菜と水が用意できたか());
        }
    });
    Handler("野菜と水が用意できたか", [this] {
        if (auto* f = Flowchart()) f->SetBooleanVariable(QuestName::野菜と水が用意できた, 野菜と水が用意できたか());
    });
    Handler("動力室を見てくるよう頼まれる", [this] { CompleteQuest(QuestName::動力室を見てくるよう頼まれた); });
    Handler("画面暗転_シェフ", [this] { FadeDisplay(1, 2, 1); });
    Handler("料理の効果音", [] { PlaySe(AUDIO::SE_EFFECT_FIRE); });
    Handler("シェフ特製の野菜スープを手に入れる", [this] {
        GetItem(ItemName::シェフ特製の野菜スープ);
        CompleteQuest(QuestName::シェフ特製の野菜スープを手に入れた);
    });

    // What the kitchen's cupboard, barrel and tap give.
    Handler("黒こしょうを手に入れる", [this] {
        GetItem(ItemName::黒こしょう);
        CompleteQuest(QuestName::黒こしょうを手に入れた);
    });
    Handler("食塩を手に入れる", [this] {
        GetItem(ItemName::食塩);
        CompleteQuest(QuestName::食塩を手に入れた);
    });
    Handler("キレイな水を手に入れる", [this] {
        RemoveItem(ItemName::空きビン);
        GetItem(ItemName::キレイな水);
        CompleteQuest(QuestName::キレイな水を手に入れた);
    });

    // The sword: the block waits until it is in the hero's hands and in the bag, so that taking
    // it out of the hands afterwards can never come first.
    Handler("退魔の剣を手に入れる", [this]() -> ke::Task { return 退魔の剣を手に入れる(); });
    Handler("退魔の剣を消す", [this] {
        if (auto* p = Player()) p->RemoveItem(Sword().name);
    });

    // Balloons, with their sound.
    FigureGestures(*this, "_cockCaptain").Emotions("ShowCockCaptainEmotion", {Emotion::Bikkuri, Emotion::Find});
    FigureGestures(*this, "_blackSmith").Emotions("ShowBlackSmithEmotion", {Emotion::Bikkuri, Emotion::Dots});
}

bool Castle_1F_Right::野菜と水が用意できたか() const {
    return HasCompletedQuest(QuestName::スープ用の野菜を渡した) && HasCompletedQuest(QuestName::動力スイッチをONにした);
}

void Castle_1F_Right::ShowProp(ke::GameObject& prop, const char* state) {
    if (auto* a = prop.getComponent<ke::Animator>()) a->play(state);
}

ke::Task Castle_1F_Right::Enter() {
    // Computed, never read from the save: it holds only while both of its quests do.
    if (auto* f = Flowchart()) f->SetBooleanVariable(QuestName::野菜と水が用意できた, 野菜と水が用意できたか());

    if (HasCompletedQuest(QuestName::欠けた包丁を手に入れた)) ShowProp(*_workbench, "Default");
    if (HasCompletedQuest(QuestName::スープ用の野菜を手に入れた)) ShowProp(*_cuttingTable, "Default");
    if (HasCompletedQuest(QuestName::動力スイッチをONにした)) ShowProp(*_sink, "Running");

    const bool afterBattle = HasCompletedQuest(QuestName::中庭で魔物を倒した);
    if (afterBattle) {
        // The stairs down are open: the guard stands aside and the road block is gone.
        _soldier_A->ChangePosition({-0.5f, -8.1f});
        _soldier_A->ChangeAnimation(CharacterDirection::DOWN, Status::WALK);
        _soldier_B->SetActive(false);
        _cock_C->ChangePosition({8.45f, 11});
        _cock_C->ChangeAnimation(CharacterDirection::DOWN, Status::WALK);
        _roadBlock_0->setActive(false);
    }
    // The rivals come here to sulk only after the courtyard battle.
    for (auto* rival : {&_rival_hero, &_rival_fighter, &_rival_witch}) (*rival)->SetActive(afterBattle);

    co_await FadeOut(0.5f);
    GameStart();
}

ke::Task Castle_1F_Right::野菜を切る() {
    _cock_A->ChangeAnimation(CharacterDirection::LEFT, Status::WALK);
    co_await ke::wait(0.5f);
    _swordEffect->setActive(true);  // plays once and hides itself
    co_await ke::wait(2);
    _cock_A->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1.5f);
    _cock_A->ChangeDirectionToPlayer();
    co_await ke::wait(0.5f);
    FlowchartStart(イベント_スープ用の野菜を手に入れる);
}

ke::Task Castle_1F_Right::退魔の剣を手に入れる() {
    auto* p = Player();
    if (!p) co_return;
    p->TurnTo(CharacterDirection::DOWN);
    p->ChangeAnimation(Constants::CharacterAnimation::IDLE_DOWN);
    co_await ke::wait(0.5f);
    if ((p = Player())) p->AddItem(Sword(), {0.36f, 0.32f});
    co_await ke::wait(1);
    RemoveItem(ItemName::夜光石);
    GetItem(ItemName::退魔の剣);
    CompleteQuest(QuestName::退魔の剣を手に入れた);
}

static const RoomRegistration<Castle_1F_Right> registration{SceneName::CASTLE_1F_RIGHT};
