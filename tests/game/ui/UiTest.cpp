// The HUD bars, the item windows and the game-over screen in the running game (headless, virtual
// clock): what the player sees follows the saved item list, the selection's use/cancel contract
// that rooms build on, and the game-over reveal and restart.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/platform/Input.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/PadAndButtons.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/StageServices.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/ItemTexts.hpp"
#include "game/ui/UIManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "engine/text/Text.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {
struct Ui : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-ui-" + std::to_string(::getpid()));
    void SetUp() override {
        ASSERT_TRUE(harness::StartAtTitle(dir));
        ui = UIManager::Instance();
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    GameData& game() { return SaveDataManager::Instance()->GameData(); }
    ItemController& items() { return *ui->GetItemController(); }
    ItemSelectController& select() { return *ui->GetItemSelectController(); }
    GameOverManager& gameOver() { return *ui->GetGameOverManager(); }
    // A finger on the centre of an element, as a person taps it.
    static void Tap(ke::GameObject& o) {
        ke::Vec2 p = o.getComponent<ke::UIRect>()->absolute().center();
        ke::Input::instance().pointer(ke::PointerEvent::Type::Down, 0, p);
        harness::Frames(1);
        ke::Input::instance().pointer(ke::PointerEvent::Type::Up, 0, p);
        harness::Frames(1);
    }
    // Into the development room, which shows the HUD as rooms do.
    void GoToLab() {
        TransitionManager::Instance()->FadeInTransition("UiLab", 0.5f, 0.25f);
        ASSERT_TRUE(harness::Until([] {
            auto* h = UIManager::Instance()->GetMainUI()->GetHeaderUI()->Group();
            return !TransitionManager::Instance()->IsFade() && h->alpha == 1.0f;
        }, 10));
        game().ItemData.clear();
        UIManager::Instance()->GetItemController()->InitializeItem();  // as a new game does
    }
    static bool Open(const std::string& window) {
        auto w = UIManager::Instance()->OpenWindows();
        return std::find(w.begin(), w.end(), window) != w.end();
    }
    UIManager* ui = nullptr;
};
}  // namespace

TEST_F(Ui, HudBarsHideAtOnceShowOverAQuarterSecondAndCarryTheDashAndSearchButtons) {
    MainUI& main = *ui->GetMainUI();
    // The title has the HUD off, dash and search with it.
    EXPECT_FALSE(main.IsShown());
    auto* search = ke::SceneManager::instance().findObjectOfType<SearchButton>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->gameObject().parent(), &main.GetFooterUI()->gameObject());
    EXPECT_FALSE(search->gameObject().activeInHierarchy());

    GoToLab();
    ke::CanvasGroup& header = *main.GetHeaderUI()->Group();
    ke::CanvasGroup& footer = *main.GetFooterUI()->Group();
    StageServices::Get().hideBars();
    for (auto* bar : {&header, &footer}) EXPECT_FLOAT_EQ(bar->alpha, 0.0f);
    // Both bars as the room framework shows them.
    StageServices::Get().showBars();
    EXPECT_TRUE(header.blocksRaycasts);  // pressable before the fade ends
    EXPECT_TRUE(ButtonRegistry::Get().CanPress("PushItemButton"));
    harness::Frames(8);  // 0.133 s
    EXPECT_NEAR(header.alpha, 0.53f, 0.05f);
    EXPECT_NEAR(footer.alpha, 0.53f, 0.05f);
    harness::Frames(8);
    EXPECT_FLOAT_EQ(header.alpha, 1.0f);
    EXPECT_FLOAT_EQ(footer.alpha, 1.0f);
    EXPECT_TRUE(search->gameObject().activeInHierarchy());
    // The footer stands 10 above the bottom of the HUD.
    auto& frame = main._mainCanvasScaler->rect;
    auto& rect = main.GetFooterUI()->gameObject().getComponent<ke::UIRect>()->rect;
    EXPECT_FLOAT_EQ(rect.y + rect.h, frame.h - 10);
    // Shown again while visible: stays visible.
    StageServices::Get().showBars();
    harness::Frames(1);
    EXPECT_FLOAT_EQ(footer.alpha, 1.0f);

    StageServices::Get().hideBars();
    EXPECT_FLOAT_EQ(header.alpha, 0.0f);
    EXPECT_FLOAT_EQ(footer.alpha, 0.0f);
    EXPECT_FALSE(header.blocksRaycasts);
    EXPECT_FALSE(ButtonRegistry::Get().CanPress("PushItemButton"));
    EXPECT_FALSE(ButtonRegistry::Get().CanPress("PushMenuOpenButton"));
    // A hidden footer takes the search button's touches away too.
    EXPECT_NE(ke::UISystem::instance().hitTest(search->gameObject().getComponent<ke::UIRect>()->absolute().center()),
              &search->gameObject());
    // A show cut short by a hide does not come back.
    StageServices::Get().showBars();
    harness::Frames(3);
    StageServices::Get().hideBars();
    harness::Frames(20);
    EXPECT_FLOAT_EQ(footer.alpha, 0.0f);
}

TEST_F(Ui, LetterboxMaskSlidesItsBarsAndFadesTogether) {
    auto* mask = ke::SceneManager::instance().findObjectOfType<EventMaskController>();
    ASSERT_NE(mask, nullptr);
    auto state = [&] {
        return std::vector<float>{mask->_canvasGroup->alpha, mask->HeaderY(), mask->FooterY()};
    };
    EXPECT_EQ(state(), (std::vector<float>{0, 40, -40}));
    mask->ShowMask();
    harness::Frames(30);
    auto half = state();
    EXPECT_NEAR(half[0], 0.5f, 0.03f);
    EXPECT_NEAR(half[1], 20.0f, 1.0f);
    EXPECT_NEAR(half[2], -20.0f, 1.0f);
    harness::Frames(31);
    EXPECT_EQ(state(), (std::vector<float>{1, 0, 0}));
    // The lower bar sits on the bottom edge when shown.
    auto& footer = mask->_footer->rect;
    EXPECT_FLOAT_EQ(footer.y + footer.h, ke::Renderer::REFERENCE_HEIGHT);
    mask->HideMask(0.5f);
    harness::Frames(31);
    EXPECT_EQ(state(), (std::vector<float>{0, 40, -40}));
    mask->ShowImmediatelyMask();
    EXPECT_EQ(state(), (std::vector<float>{1, 0, 0}));
    mask->HideImmediatelyMask();
    EXPECT_EQ(state(), (std::vector<float>{0, 40, -40}));
    EXPECT_FLOAT_EQ(mask->Height(), footer.h);
}

TEST_F(Ui, ItemWindowRowsFollowTheItemListInOrderOnceEach) {
    GoToLab();
    StageServices::Get().addItem("たいまつ");
    StageServices::Get().addItem("牢屋のカギ");
    StageServices::Get().addItem("たいまつ");  // already held
    StageServices::Get().removeItem("高級ワイン");  // not held: nothing changes
    EXPECT_EQ(game().ItemData, (Names{"たいまつ", "牢屋のカギ"}));
    EXPECT_EQ(items().RowNames(), (Names{"たいまつ", "牢屋のカギ"}));
    // Got while the window is closed (straight into the list): listed last when it opens.
    game().AddItem("夜光石");

    ASSERT_TRUE(ButtonRegistry::Get().Press("PushItemButton").ok);
    EXPECT_TRUE(Open("ItemCanvas"));
    EXPECT_EQ(items().RowNames(), (Names{"たいまつ", "牢屋のカギ", "夜光石"}));
    EXPECT_FLOAT_EQ(ui->GetMainUI()->GetFooterUI()->Group()->alpha, 0.0f);  // footer away, header stays
    EXPECT_FLOAT_EQ(ui->GetMainUI()->GetHeaderUI()->Group()->alpha, 1.0f);
    EXPECT_FALSE(ControllerManager::Instance()->IsShown());
    ke::CanvasGroup& group = *items()._canvasGroup;
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    harness::Frames(8);
    EXPECT_NEAR(group.alpha, 0.53f, 0.05f);
    harness::Frames(8);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);

    StageServices::Get().removeItem("たいまつ");
    EXPECT_EQ(items().RowNames(), (Names{"牢屋のカギ", "夜光石"}));
    EXPECT_EQ(game().ItemData, (Names{"牢屋のカギ", "夜光石"}));
    harness::Frames(1);
    size_t shownRows = 0;
    for (auto& row : items()._itemNodes->children()) shownRows += row->activeInHierarchy() && row->name() == "ItemNode";
    EXPECT_EQ(shownRows, 2u);

    ASSERT_TRUE(ButtonRegistry::Get().Press("PushItemPanelCloseButton").ok);
    EXPECT_FALSE(Open("ItemCanvas"));
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    EXPECT_TRUE(ui->GetMainUI()->GetFooterUI()->Group()->blocksRaycasts);
    // Every opening fades from nothing again.
    items().Show();
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    harness::Frames(16);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
}

TEST_F(Ui, ItemSelectionUseRunsItsActionsOnceAndOnlyTheOnesAddedSinceTheLastUse) {
    ui->GetMainUI()->Show();
    StageServices::Get().showBars();
    for (const char* item : {"たいまつ", "高級ワイン"}) game().AddItem(item);
    auto& services = StageServices::Get();
    EXPECT_EQ(services.selectedItemName(), "");

    int first = 0, second = 0, reopened = 0;
    services.showItemSelectWindow([&] { ++first; });
    EXPECT_TRUE(Open("ItemSelectCanvas"));
    EXPECT_EQ(select().RowNames(), (Names{"たいまつ", "高級ワイン"}));
    EXPECT_FLOAT_EQ(ui->GetMainUI()->GetHeaderUI()->Group()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(ui->GetMainUI()->GetFooterUI()->Group()->alpha, 0.0f);
    harness::Frames(16);

    // Use with nothing chosen: the window stays, nothing runs, and it says what to do.
    EXPECT_EQ(select()._noticeText->text, "");
    select().PushUseButton();
    EXPECT_TRUE(Open("ItemSelectCanvas"));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(select()._noticeText->text, ItemSelectController::CHOOSE_FIRST);

    Tap(*select().Row("たいまつ"));
    Tap(*select().Row("高級ワイン"));  // the group keeps one on
    EXPECT_EQ(select().ToggledName(), "高級ワイン");
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushUseButton").ok);
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(Open("ItemSelectCanvas"));
    EXPECT_FLOAT_EQ(select()._canvasGroup->alpha, 0.0f);
    EXPECT_EQ(services.selectedItemName(), "高級ワイン");
    EXPECT_TRUE(select().OnUseButton.empty());

    // The next request runs only its own action; one that asks again keeps the new request.
    services.showItemSelectWindow([&] {
        ++second;
        services.showItemSelectWindow([&] { ++reopened; });
    });
    EXPECT_EQ(select().ToggledName(), "");  // rows rebuilt, none chosen
    Tap(*select().Row("たいまつ"));
    select().PushUseButton();
    EXPECT_EQ((std::vector<int>{first, second, reopened}), (std::vector<int>{1, 1, 0}));
    EXPECT_TRUE(Open("ItemSelectCanvas"));
    EXPECT_EQ(services.selectedItemName(), "たいまつ");
    Tap(*select().Row("高級ワイン"));
    select().PushUseButton();
    EXPECT_EQ((std::vector<int>{first, second, reopened}), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(select().OnUseButton.empty());
}

TEST_F(Ui, CancellingTheSelectionRunsNothingKeepsTheLastChoiceAndGivesControlBack) {
    ui->GetMainUI()->Show();
    auto& services = StageServices::Get();
    game().AddItem("聖水");
    services.showItemSelectWindow([] {});
    Tap(*select().Row("聖水"));
    select().PushUseButton();
    ASSERT_EQ(services.selectedItemName(), "聖水");
    game().RemoveItem("聖水");

    // Nothing held: the window opens empty, use does nothing, cancel returns control.
    auto* em = EventManager::InstanceIfPresent();
    if (em) em->SetIsDuringEvent(true);
    int ran = 0;
    services.showItemSelectWindow([&] { ++ran; });
    EXPECT_TRUE(select().RowNames().empty());
    EXPECT_TRUE(select()._emptyText->activeInHierarchy());
    EXPECT_FALSE(ControllerManager::Instance()->IsShown());
    select().PushUseButton();
    EXPECT_TRUE(Open("ItemSelectCanvas"));
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushCancelButton").ok);
    EXPECT_FALSE(Open("ItemSelectCanvas"));
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(select().OnUseButton.empty());
    EXPECT_EQ(services.selectedItemName(), "聖水");
    EXPECT_TRUE(ui->GetMainUI()->GetHeaderUI()->Group()->blocksRaycasts);
    EXPECT_TRUE(ui->GetMainUI()->GetFooterUI()->Group()->blocksRaycasts);
    EXPECT_TRUE(ControllerManager::Instance()->IsShown());
    if (em) {
        EXPECT_FALSE(em->IsDuringEvent());
    }
    // A later use runs only what was added after the cancel.
    services.showItemSelectWindow([] {});
    EXPECT_EQ(select().OnUseButton.size(), 1u);
}

// A first tap on an item chooses it and tells what it is, in both windows; in the selection only
// the use button then uses it.
TEST_F(Ui, ATapOnAnItemDescribesItAndOnlyUseUsesIt) {
    GoToLab();
    auto& services = StageServices::Get();
    for (const char* item : {"たいまつ", "牢屋のカギ", "高級ワイン"}) services.addItem(item);
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushItemButton").ok);
    harness::Frames(16);
    ItemDescriptionBox& box = items()._description;
    auto says = [](const ItemDescriptionBox& b) { return std::pair{b.name->text, b.text->text}; };
    EXPECT_EQ(says(box), (std::pair<std::string, std::string>{"", ItemDescriptionBox::PROMPT}));
    for (const char* item : {"牢屋のカギ", "たいまつ", "たいまつ"}) {
        Tap(*items().Row(item));
        EXPECT_EQ(items().ToggledName(), item) << "the row stays lit";
        EXPECT_EQ(box.Described(), item);
        EXPECT_EQ(says(box), (std::pair<std::string, std::string>{item, ItemTexts::Description(item)}));
    }
    // The item described used up while the window is open: the box says nothing wrong.
    services.removeItem("たいまつ");
    EXPECT_EQ(box.Described(), "");
    EXPECT_EQ(box.text->text, ItemDescriptionBox::PROMPT);
    Tap(*items().Row("高級ワイン"));
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushItemPanelCloseButton").ok);
    items().Show();
    EXPECT_EQ(box.Described(), "") << "every opening starts with nothing chosen";
    EXPECT_EQ(items().ToggledName(), "");
    items().PushItemPanelCloseButton();

    int used = 0;
    services.showItemSelectWindow([&] { ++used; });
    harness::Frames(16);
    EXPECT_EQ(select()._description.text->text, ItemDescriptionBox::PROMPT);
    select().PushUseButton();
    EXPECT_EQ(select()._noticeText->text, ItemSelectController::CHOOSE_FIRST);
    Tap(*select().Row("高級ワイン"));
    EXPECT_EQ(select()._noticeText->text, "") << "chosen: the request to choose is done with";
    EXPECT_EQ(select()._description.Described(), "高級ワイン");
    EXPECT_EQ(select()._description.text->text, ItemTexts::Description("高級ワイン"));
    EXPECT_EQ(used, 0) << "a tap only chooses";
    EXPECT_TRUE(Open("ItemSelectCanvas"));
    ASSERT_TRUE(ButtonRegistry::Get().Press("PushUseButton").ok);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(services.selectedItemName(), "高級ワイン");
}

// Every item the game has says what it is, and its text stays within the box's two lines as
// written, broken where the writer broke it.
TEST_F(Ui, EveryItemHasADescriptionThatFitsTheBox) {
    std::map<std::string, std::string> texts;
    ASSERT_TRUE(ItemTexts::LoadFile(std::string(KESTRUNE_ASSETS_SOURCE) + "/master/Item.json", texts));
    EXPECT_EQ(texts.size(), ItemName::All.size()) << "no text for an item the game does not have";
    EXPECT_FALSE(ItemTexts::LoadFile("/nonexistent/Item.json", texts));
    ItemDescriptionBox& box = items()._description;
    const float width = box.text->gameObject().getComponent<ke::UIRect>()->rect.w;
    for (const char* item : ItemName::All) {
        box.Show(item);
        const std::string& text = box.text->text;
        ASSERT_FALSE(text.empty()) << item;
        size_t written = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        EXPECT_LE(written, 2u) << item;
        const auto& layout = ke::TextSystem::instance().layout(text, box.text->style, width, ke::Renderer::instance());
        EXPECT_EQ(layout.lines.size(), written) << item << ": a line too long for the box";
    }
}

TEST_F(Ui, GameOverRevealsOverThreeSecondsThenOneTapRestartsAtThePointWithProgressKept) {
    auto* tm = TransitionManager::Instance();
    game().AddItem("たいまつ");
    game().Save();
    int covers = 0;
    tm->FadeInStarted += [&] { ++covers; };
    StageServices::Get().showGameOver("Title", {1.5f, -2.0f}, CharacterDirection::LEFT, "兵士長の攻撃で死んでしまった");
    GameOverManager& g = gameOver();
    EXPECT_EQ(g.Message(), "- 兵士長の攻撃で死んでしまった -");
    EXPECT_TRUE(Open("GameOverCanvas"));
    ke::GameObject& panel = g._button->gameObject();

    harness::Frames(60);  // 1 s
    EXPECT_NEAR(g._canvasGroup->alpha, 1.0f / 3, 0.03f);
    EXPECT_FLOAT_EQ(g._textsCanvasGroup->alpha, 0.0f);
    Tap(panel);
    g.TapPanel();
    EXPECT_FALSE(ButtonRegistry::Get().Press("TapPanel").ok);
    EXPECT_FALSE(tm->IsFade());
    harness::Frames(33);  // 1.58 s: the message has begun to appear
    EXPECT_GT(g._textsCanvasGroup->alpha, 0.0f);
    harness::Frames(42);  // 2.28 s
    EXPECT_NEAR(g._textsCanvasGroup->alpha, 0.5f, 0.05f);
    Tap(panel);
    EXPECT_FALSE(tm->IsFade());  // still before 3 s
    EXPECT_FALSE(g.PromptShown()) << "no tap prompt while a tap does nothing";
    ASSERT_TRUE(harness::Until([&] { return g.CanTap(); }, 1));
    EXPECT_TRUE(g.PromptShown()) << "the screen says when a tap restarts";
    EXPECT_FLOAT_EQ(g._canvasGroup->alpha, 1.0f);
    EXPECT_FLOAT_EQ(g._textsCanvasGroup->alpha, 1.0f);

    Tap(panel);
    Tap(panel);
    g.TapPanel();
    EXPECT_TRUE(tm->IsFade());
    EXPECT_FALSE(g.PromptShown());
    EXPECT_EQ(covers, 1);
    EXPECT_EQ(PlayerManager::Instance()->InitialPosition, (ke::Vec2{1.5f, -2.0f}));
    EXPECT_EQ(PlayerManager::Instance()->InitialDirection, CharacterDirection::LEFT);
    // The screen goes once the cover is complete (3 s), behind it.
    harness::Frames(170);
    EXPECT_TRUE(g.IsShown());
    ASSERT_TRUE(harness::Until([&] { return !g.IsShown(); }, 1));
    EXPECT_FLOAT_EQ(tm->CoverAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(g._canvasGroup->alpha, 0.0f);
    EXPECT_FLOAT_EQ(g._textsCanvasGroup->alpha, 0.0f);
    ASSERT_TRUE(harness::Until([&] { return !tm->IsFade() && TitleSceneManager::InstanceIfPresent(); }, 10));
    EXPECT_EQ(covers, 1);
    EXPECT_EQ(game().ItemData, (Names{"たいまつ"}));

    // A second game over reveals its message 1.5 s in, like the first.
    StageServices::Get().showGameOver("Title", {0, 0}, CharacterDirection::DOWN, "見張りの兵士に見つかってしまった");
    EXPECT_EQ(g.Message(), "- 見張りの兵士に見つかってしまった -");
    harness::Frames(88);
    EXPECT_FLOAT_EQ(g._textsCanvasGroup->alpha, 0.0f);
    EXPECT_FALSE(g.CanTap());
    harness::Frames(4);
    EXPECT_GT(g._textsCanvasGroup->alpha, 0.0f);
}
