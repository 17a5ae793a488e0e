/*
 * Pins entries of the transition and story tables whose values do not follow from their names or
 * neighbours, along with the lookups by name and the sizes of the lists. The tables are constants
 * read through free functions, so neither test starts the game or depends on the other.
 */
#include <gtest/gtest.h>

#include "game/core/Transition.hpp"
#include "game/core/StoryVocabulary.hpp"

using namespace Transition;

// Covers both directions of use: from an enumerator to its coordinates or scene string, and from a
// name to an enumerator.
TEST(TransitionTables, OddValuesAndLookups) {
    struct Case { TargetPosition key; float x, y; };
    const Case cases[] = {
        {TargetPosition::CASTLE_B1_REST_ROOM_DOOR, 12.55f, 1},  // not 12.5
        {TargetPosition::CASTLE_2F_CHURCH_BACK_DOOR, 3.5f, 4.85f},
        {TargetPosition::CASTLE_B1_JAIL_LEFT_ROAD, -14.5f, -1},  // value 35, listed after 37
        {TargetPosition::CASTLE_B1_ROOM_2_ENTRANCE, 6.5f, -13.75f},
        {TargetPosition::NOTHING, 0, 0},
        {TargetPosition::CASTLE_B1_POWER_ROOM_DOOR, 17.5f, 33.75f},
    };
    for (auto& c : cases) {
        ke::Vec2 p = GetTargetPositionValue(c.key);
        EXPECT_FLOAT_EQ(p.x, c.x) << TargetPositionName(c.key);
        EXPECT_FLOAT_EQ(p.y, c.y) << TargetPositionName(c.key);
    }
    // The numbers themselves are pinned, so inserting or reordering an enumerator that shifts them
    // fails here.
    EXPECT_EQ(static_cast<int>(TargetPosition::CASTLE_B1_JAIL_LEFT_ROAD), 35);
    EXPECT_EQ(static_cast<int>(TargetPosition::CASTLE_B1_POWER_ROOM_DOOR), 46);
    // Values 0 to 46 each have a position and 47 to 50 have none, so the table ends exactly at the
    // power room door.
    for (int v = 47; v <= 50; ++v) EXPECT_FALSE(HasTargetPosition(static_cast<TargetPosition>(v))) << v;
    for (int v = 0; v <= 46; ++v) EXPECT_TRUE(HasTargetPosition(static_cast<TargetPosition>(v))) << v;
    EXPECT_FLOAT_EQ(CharacterPosition::OPENING_KINGS_THRONE_INIT.x, 1500);  // not 15
    EXPECT_FLOAT_EQ(CharacterPosition::CASTLE_1F_CENTER_INIT.y, 3.25f);
    // The scene strings are not a mechanical rewrite of the enumerators: PowerRoom loses its
    // underscore while Room_1 keeps it.
    EXPECT_EQ(GetTargetSceneValue(TargetScene::CASTLE_B1_POWER_ROOM), "Castle_B1_PowerRoom");
    EXPECT_EQ(GetTargetSceneValue(TargetScene::CASTLE_B1_ROOM_1), "Castle_B1_Room_1");
    EXPECT_EQ(TargetSceneFromName("CASTLE_2F_CHURCH_BACK_ROOM"), TargetScene::CASTLE_2F_CHURCH_BACK_ROOM);
    EXPECT_EQ(TargetPositionFromName("CASTLE_1F_CENTER_ENTRANCE"), TargetPosition::CASTLE_1F_CENTER_ENTRANCE);
    // A lookup by name yields an empty result for a name its table lacks. The same name is found
    // among the character positions on the next line.
    EXPECT_FALSE(TargetPositionFromName("CASTLE_1F_CENTER_INIT"));  // only reached by name from code
    EXPECT_TRUE(CharacterPositionFromName("CASTLE_1F_CENTER_INIT"));
    // Several rooms share an entrance point; names map to points, never back.
    EXPECT_EQ(GetTargetPositionValue(TargetPosition::CASTLE_B1_REST_ROOM_ENTRANCE),
              GetTargetPositionValue(TargetPosition::CASTLE_B1_POWER_ROOM_ENTRANCE));
}

TEST(StoryVocabulary, StoredValuesDifferFromNamesWhereTheStorySaysSo) {
    // The constants are C strings, so STREQ is needed to compare their characters and not their
    // addresses.
    EXPECT_STREQ(QuestName::オープニングを見た, "オープニング");
    EXPECT_STREQ(ItemName::シェフ特製の野菜スープ, "野菜スープ");
    EXPECT_STREQ(ItemName::とても古そうな書物, "とても古い書物");
    EXPECT_STREQ(GameOverMessage::兵士に見つかる, "見張りの兵士に見つかってしまった");
    // Adding or removing an entry means changing the count here too.
    EXPECT_EQ(QuestName::All.size(), 66u);
    EXPECT_EQ(ItemName::All.size(), 21u);
    EXPECT_EQ(SceneName::All.size(), 33u);
    // Every name is unique within its table.
    for (size_t i = 0; i < QuestName::All.size(); ++i)
        for (size_t j = i + 1; j < QuestName::All.size(); ++j) EXPECT_STRNE(QuestName::All[i], QuestName::All[j]);
}
