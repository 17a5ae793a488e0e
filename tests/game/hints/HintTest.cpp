/*
 * Checks how quest progress is turned into a hint, first on bare save data and then in a running
 * game. A table pairing quests with hint entries drives the generator tests, which build save data
 * from it and compare the entry number that comes back. The hint list is checked separately,
 * because those numbers are used as indexes into it. The window tests start a game in a temporary
 * directory, press buttons by name and read back the entry shown, the button's look and the
 * analytics file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/flow/TransitionManager.hpp"
#include "game/hints/Hint.hpp"
#include "game/hints/HintGenerator.hpp"
#include "game/hints/HintManager.hpp"
#include "game/save/GameData.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/Platform.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
// The progress chain in story order, with the entry shown while that quest is the first one missing.
const std::vector<std::pair<std::string, int>> CHAIN = {
    {"オープニング", 67}, {"怪しい人の情報1を聞いた", 0}, {"怪しい人の情報2を聞いた", 1}, {"怪しい人の情報3を聞いた", 2},
    {"怪しい人の情報を伝えた", 4}, {"怪しい人と出会った", 5}, {"怪しい人と出会ったのを伝えた", 6},
    {"細い木の棒を手に入れた", 7}, {"牢屋のカギを手に入れた", 8}, {"牢屋のカギを使った", 10},
    {"シグルドの装備を手に入れた", 11}, {"太い木の棒を手に入れた", 12}, {"たいまつを手に入れた", 13},
    {"コブラを倒した", 14}, {"松明_1に火をつけた", 15}, {"松明_2に火をつけた", 16}, {"松明_3に火をつけた", 17},
    {"松明_4に火をつけた", 18}, {"つるはしを手に入れた", 19}, {"つるはしを使った", 20}, {"中庭で魔物を倒した", 21},
    {"欠けた包丁を手に入れた", 22}, {"包丁を手に入れた", 23}, {"スープ用の野菜を手に入れた", 24},
    {"スープ用の野菜を渡した", 25}, {"動力室を見てくるよう頼まれた", 26}, {"黒こしょうを手に入れた", 27},
    {"黒こしょうを使った", 28}, {"動力室のカギを手に入れた", 29}, {"動力室のカギを開けた", 30},
    {"動力スイッチをONにした", 31}, {"シェフ特製の野菜スープを手に入れた", 33}, {"シェフ特製の野菜スープを渡した", 34},
    {"中庭のおじいさんのことを聞いた", 35}, {"おじいさんの手紙を受け取った", 36}, {"盗賊から伝言を頼まれた", 37},
    {"宝箱の開け方を聞いた", 38}, {"ニワトリを見つける_1", 39}, {"ニワトリを見つける_2", 40}, {"ニワトリを見つける_3", 41},
    {"高級ワインを手に入れた", 42}, {"高級ワインを使った", 43}, {"とても古そうな書物を手に入れた", 44},
    {"とても古そうな書物を渡した", 45}, {"排水スイッチをONにした", 46}, {"スライムを倒した", 47},
    {"錆びた扉を開いた", 48}, {"血のメモを読んだ", 49}, {"大臣に兵士長のことを伝えた", 50},
    {"魔物について学者と話した", 51}, {"魔物についての本を読んだ", 52}, {"空きビンを手に入れた", 53},
    {"食塩を手に入れた", 54}, {"キレイな水を手に入れた", 55}, {"聖水を手に入れた", 56}, {"ひとりごとの情報を聞いた", 57},
    {"聖水を使った", 58}, {"たいまつに水をかけた", 59}, {"夜光石を手に入れた", 60}, {"退魔の剣を手に入れた", 61},
};
// These quests are not in the chain, so completing all of them must leave the result where the
// chain puts it.
const std::vector<std::string> OFF_CHAIN = {"城下町でのイベントを見た", "霧に関する情報が集まった", "レインの装備を手に入れた",
                                            "折れた木の棒を手に入れた", "野菜と水が用意できた", "魔物のことを大臣に話した"};

// Every chain quest before `upTo` (by name) completed.
GameData Before(const std::string& upTo) {
    // Stops before `upTo` itself, so Before() of the second quest completes just the opening. A
    // name that is not in the chain matches nothing, and the result is then the same as All().
    GameData d;
    for (auto& [q, e] : CHAIN) {
        if (q == upTo) break;
        d.CompleteQuest(q);
    }
    return d;
}
GameData All() {
    GameData d;
    for (auto& [q, e] : CHAIN) d.CompleteQuest(q);
    return d;
}
}  // namespace

TEST(HintGenerator, ChainPicksTheEntryOfTheFirstMissingQuest) {
    struct Case {
        const char* what;
        GameData data;
        int entry;
    };
    GameData allButTorch2 = All();
    // Erasing one quest from a finished save leaves a gap in the middle. The search must stop at
    // that gap and return 16, although the later quests are done.
    allButTorch2.QuestData.erase("松明_2に火をつけた");
    GameData lateOnly = All();
    lateOnly.QuestData.erase("オープニング");
    GameData offChainOnly = Before("怪しい人の情報1を聞いた");
    for (auto& q : OFF_CHAIN) offChainOnly.CompleteQuest(q);
    GameData storedFalse = Before("怪しい人の情報2を聞いた");
    // The key is in the map but its value is false. A lookup that tested for presence alone would
    // move on to the third rumour and return 2.
    storedFalse.QuestData["怪しい人の情報2を聞いた"] = false;
    GameData keyTakenNotUsed = Before("牢屋のカギを使った");
    keyTakenNotUsed.CompleteQuest("シグルドの装備を手に入れた");  // a later step done out of order
    std::vector<Case> cases = {
        {"new game", GameData{}, 67},
        {"only the opening", Before("怪しい人の情報1を聞いた"), 0},
        {"third rumour heard, not reported", Before("怪しい人の情報を伝えた"), 4},
        {"key taken, not used (and a later step done)", keyTakenNotUsed, 10},
        {"power on, soup not made", Before("シェフ特製の野菜スープを手に入れた"), 33},
        {"up to the night stone", Before("退魔の剣を手に入れた"), 61},
        {"everything", All(), 62},
        {"everything but the second torch", allButTorch2, 16},
        {"everything but the opening", lateOnly, 67},
        {"off-chain quests never move the hint", offChainOnly, 0},
        {"a quest stored as false is not completed", storedFalse, 1},
    };
    for (auto& c : cases) EXPECT_EQ(HintGenerator(&c.data).CheckProgress(), c.entry) << c.what;

    // Walking the chain one quest at a time gives every entry in order and never 3, 9 or 32.
    GameData d;
    std::set<int> seen;
    for (auto& [quest, entry] : CHAIN) {
        // Asked before the quest is completed: with nothing done the answer is 67, after the
        // opening it is 0, and so on. Completing the quest afterwards moves the first gap one step
        // on.
        EXPECT_EQ(HintGenerator(&d).CheckProgress(), entry) << "before " << quest;
        seen.insert(entry);
        d.CompleteQuest(quest);
    }
    // With no gap left the result is CLEAR, the same outcome the case table lists as 62.
    EXPECT_EQ(HintGenerator(&d).CheckProgress(), HintGenerator::CLEAR);
    for (int skipped : {3, 9, 32}) EXPECT_EQ(seen.count(skipped), 0u);
}

TEST(HintData, EightyJapaneseEntriesByPositionWithTheSpecialOnes) {
    const auto& e = Hint::Entity().Entities;
    ASSERT_GE(e.size(), 80u);
    std::set<std::string> titles;
    for (size_t i = 0; i < e.size(); ++i) {
        // The id and the position must agree, because the checks here index the list with the
        // generator's number, as in Entities[67].
        EXPECT_EQ(e[i].id, static_cast<int>(i));
        EXPECT_FALSE(e[i].title.empty()) << i;
        EXPECT_GT(e[i].content.size(), 30u) << i;  // a sentence, not a placeholder
        titles.insert(e[i].title);
    }
    // The window tests compare titles to tell which entry is on screen, which works only if no two
    // entries share one.
    EXPECT_EQ(titles.size(), e.size()) << "every entry has its own title";
    EXPECT_EQ(&Hint::Entity(), &Hint::Entity()) << "loaded once";
    GameData none;
    EXPECT_EQ(HintGenerator(&none).Generate().title, e[67].title);
    EXPECT_EQ(HintGenerator(&none).Error().title, e[78].title);
    Hint broken;
    auto bad = fs::temp_directory_path() / ("kestrune-hint-" + std::to_string(::getpid()) + ".json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before LoadFile reads it. The JSON is well formed, but Entities is a number instead of
    // a list, so it is the shape that must be refused.
    std::ofstream(bad) << "{\"Entities\": 3}";
    EXPECT_FALSE(Hint::LoadFile(bad.string(), broken));
    EXPECT_FALSE(Hint::LoadFile("/nonexistent/Hint.json", broken));
    fs::remove(bad);
}

namespace {
// Starts a game for each test in a directory named after the process id, so test processes running
// side by side do not share files.
struct HintWindow : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-hintwin-" + std::to_string(::getpid()));
    void SetUp() override {
        Platform::SetInternetReachable(true);
        harness::StartGame(dir);
        // The instance check comes first, so the fade is queried only once the hint manager
        // exists. Waiting for the fade as well keeps the presses clear of the scene change.
        ASSERT_TRUE(harness::Until([] { return HintManager::InstanceIfPresent() && !TransitionManager::Instance()->IsFade(); }));
        harness::Frames(2);
    }
    void TearDown() override {
        Platform::SetInternetReachable(true);
        // The scenes are cleared first, so their objects are gone by the time the files in the
        // directory are deleted.
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    HintManager& hm() { return *HintManager::Instance(); }
    int AnalyticsLines() {
        std::ifstream in(dir / "analytics.jsonl");
        int n = 0;
        // Adds one for a line holding the quoted word. If the file does not exist, the first
        // getline fails and the count is 0.
        for (std::string l; std::getline(in, l);) n += l.find("\"hint\"") != std::string::npos;
        return n;
    }
    // Returns whether the registry accepted the press, so a refused button is something a test can
    // assert on. The frame runs either way and counts towards the rest time.
    bool Press(const char* name) {
        bool ok = ButtonRegistry::Get().Press(name).ok;
        harness::Frames(1);
        return ok;
    }
};
}  // namespace

TEST_F(HintWindow, ShowsTheHintForProgressThenRestsTheButtonForThreeSeconds) {
    hm().PushHintButton();
    harness::Frames(20);
    EXPECT_TRUE(hm().IsShown());
    EXPECT_TRUE(hm()._confirmationDialog->activeSelf());
    ASSERT_TRUE(Press("PushShowHintButton"));
    EXPECT_EQ(hm().ShownEntry(), 67);
    EXPECT_EQ(hm()._hintTitleText->text, Hint::Entity().Entities[67].title);
    EXPECT_FALSE(hm()._confirmationDialog->activeSelf());
    EXPECT_TRUE(hm()._hintWindow->activeSelf());
    EXPECT_EQ(AnalyticsLines(), 1);

    // Closed and reopened: the confirmation page again, the button still resting.
    ASSERT_TRUE(Press("PushCloseButton"));
    EXPECT_FALSE(hm().IsShown());
    // Changes the live save while the window is closed. The first missing quest is now the second
    // in the chain, whose entry is 0.
    SaveDataManager::Instance()->GameData().CompleteQuest("オープニング");
    hm().PushHintButton();
    harness::Frames(20);
    EXPECT_TRUE(hm()._confirmationDialog->activeSelf());
    EXPECT_FALSE(hm()._hintWindow->activeSelf());
    // About 22 frames have run since the first hint, well short of the 180 that make three
    // seconds, so the press is refused.
    EXPECT_FALSE(Press("PushShowHintButton")) << "a second hint within 3 s";
    EXPECT_FLOAT_EQ(hm()._showHintButton->getComponent<ke::CanvasGroup>()->alpha, 0.5f);
    harness::Frames(3 * 60);
    EXPECT_TRUE(Press("PushShowHintButton"));
    EXPECT_EQ(hm().ShownEntry(), 0) << "progress made while closed counts";
    // One line for each hint shown; the refused press added none.
    EXPECT_EQ(AnalyticsLines(), 2);
}

TEST_F(HintWindow, OfflineShowsTheErrorEntryEveryTimeWithoutRestOrAnalytics) {
    Platform::SetInternetReachable(false);
    hm().PushHintButton();
    harness::Frames(20);
    for (int i = 0; i < 2; ++i) {
        // Each round starts from a reopened window. The second press comes about 21 frames after
        // the first, so it is accepted only because the error entry starts no rest.
        hm().Hide();
        hm().Show();
        harness::Frames(20);
        ASSERT_TRUE(Press("PushShowHintButton")) << "press " << i;
        EXPECT_EQ(hm().ShownEntry(), HintGenerator::ERROR);
        EXPECT_EQ(hm()._hintTitleText->text, Hint::Entity().Entities[78].title);
    }
    EXPECT_FLOAT_EQ(hm()._showHintButton->getComponent<ke::CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(AnalyticsLines(), 0);
}
