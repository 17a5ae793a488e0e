// The jail room in-process: where its arrival points lie and what its cell doors block.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/physics/Collider2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/characters/Player.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
struct Jail : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-jail-" + std::to_string(::getpid()));
    // ASSERT failures in SetUp skip the test body, so no test runs against a room that did not
    // load. Character and arrival place are chosen before the transition, so the jail is entered
    // with both already in force. The wait checks for null first, as it polls from before the
    // room's player is there.
    void SetUp() override {
        ASSERT_TRUE(harness::StartAtTitle(dir));
        SaveDataManager::Instance()->GameData().SetPlayableCharacter(PlayableCharacter::NAKED_FIGHTER);
        PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN);
        TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_B1_JAIL, 0.5f, 0.25f);
        ASSERT_TRUE(harness::Until([] {
            auto* p = PlayerManager::Instance()->GetPlayer();
            return p && p->IsActive();
        }));
    }
    // The scenes go first, so that nothing still running works on the directory while it is
    // deleted.
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    // Something solid at this point (walls, bars, shut doors, furniture); spots and areas do not count.
    static bool Blocked(ke::Vec2 p) {
        // The player is passed over because SetUp puts it on CASTLE_B1_JAIL_FIGHTER_INIT, one of
        // the points tested, which would otherwise count as blocked by the player's own body.
        for (auto* c : ke::PhysicsWorld::instance().overlapPointAll(p, false))
            if (!c->compareTag("Player")) return true;
        return false;
    }
};

TEST_F(Jail, ArrivalPointsLieOnOpenFloorInFrontOfTheirWays) {
    // Without this check the points could be probed in another room, where free floor would prove
    // nothing.
    ASSERT_EQ(Stage::Current()->gameObject().scene()->name(), SceneName::CASTLE_B1_JAIL);
    // The point itself and a body's width around it are free.
    for (ke::Vec2 p : {CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterPosition::CASTLE_B1_JAIL_UP_STAIR,
                       CharacterPosition::CASTLE_B1_JAIL_LEFT_ROAD, CharacterPosition::CASTLE_B1_REST_ROOM_DOOR})
        for (ke::Vec2 d : {ke::Vec2{0, 0}, ke::Vec2{0.3f, 0}, ke::Vec2{-0.3f, 0}, ke::Vec2{0, 0.3f}, ke::Vec2{0, -0.3f}})
            EXPECT_FALSE(Blocked(p + d)) << "(" << p.x << ", " << p.y << ") + (" << d.x << ", " << d.y << ")";
}

TEST_F(Jail, TheShutCellDoorBlocksUntilTheKeyOpensItAndTheOtherCellsStayShut) {
    // The three doors stand 6 apart in one row, at x -7.5, -1.5 and 4.5, with the bars probed
    // between two of them. All four block at first, so the free point after the key is a real
    // change.
    const ke::Vec2 sigurdsDoor{-1.5f, 3.5f}, thiefsDoor{-7.5f, 3.5f}, heroesDoor{4.5f, 3.5f}, bars{-3.5f, 3.5f};
    EXPECT_TRUE(Blocked(sigurdsDoor));
    EXPECT_TRUE(Blocked(thiefsDoor));
    EXPECT_TRUE(Blocked(heroesDoor));
    EXPECT_TRUE(Blocked(bars));
    ASSERT_TRUE(Stage::Current()->CallHandler("牢屋のカギを使う"));
    // Two frames pass so that the opened door can reach the physics world before the same points
    // are probed again.
    harness::Frames(2);
    EXPECT_FALSE(Blocked(sigurdsDoor));
    EXPECT_TRUE(Blocked(thiefsDoor));
    EXPECT_TRUE(Blocked(heroesDoor));
    EXPECT_TRUE(Stage::Current()->HasCompletedQuest(QuestName::牢屋のカギを使った));
}
}  // namespace

TEST_F(Jail, TheDialogueSeesEveryQuestItReadsAtTheStartAndWhenItCompletes) {
    Stage* stage = Stage::Current();
    // Exactly the quests the jail's dialogue reads, found in the script itself.
    std::vector<std::string> read = {QuestName::おじいさんの手紙を受け取った, QuestName::中庭で魔物を倒した,
                                     QuestName::動力室を見てくるよう頼まれた, QuestName::宝箱の開け方を聞いた,
                                     QuestName::盗賊から伝言を頼まれた,   QuestName::細い木の棒を手に入れた};
    // Vectors compare in order, so DialogueQuests has to give the names sorted as std::string and
    // without duplicates; the order they are written in above does not matter.
    std::sort(read.begin(), read.end());
    EXPECT_EQ(stage->DialogueQuests(), read);
    const std::string message = QuestName::盗賊から伝言を頼まれた;
    EXPECT_FALSE(stage->Flowchart()->GetBooleanVariable(message));
    // No frame runs between this and the next check, so the variable has to follow the quest
    // within the call.
    stage->CompleteQuest(message);
    EXPECT_TRUE(stage->Flowchart()->GetBooleanVariable(message));

    // Back in the jail later: the saved quest is there from the start.
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_B1_JAIL, 0.5f, 0.25f);
    // The same scene is entered again, so its name cannot tell the rooms apart; the address does,
    // and the old stage is compared but not read. Without this wait the old room's active player
    // would end the next one at once.
    ASSERT_TRUE(harness::Until([stage] { return Stage::Current() && Stage::Current() != stage; }));
    ASSERT_TRUE(harness::Until([] {
        auto* p = PlayerManager::Instance()->GetPlayer();
        return p && p->IsActive();
    }));
    EXPECT_TRUE(Stage::Current()->Flowchart()->GetBooleanVariable(message));
    EXPECT_FALSE(Stage::Current()->Flowchart()->GetBooleanVariable(QuestName::宝箱の開け方を聞いた));
}
