#pragma once
// The tables that tie the scenes together: scene names, the rooms doors lead to, and the arrival
// points in them. Coordinates are world units of the destination scene.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.hpp"

namespace SceneName {
inline constexpr const char* MASTER = "Master";
inline constexpr const char* UI = "UI";
inline constexpr const char* TALK = "Talk";
inline constexpr const char* TITLE = "Title";
inline constexpr const char* PRE_OPENING = "PreOpening";
inline constexpr const char* OPENING_COURTYARD = "Opening_Courtyard";
inline constexpr const char* OPENING_KINGS_THRONE = "Opening_KingsThrone";
inline constexpr const char* OPENING_TOWN = "Opening_Town";
inline constexpr const char* OPENING_JAIL = "Opening_Jail";
inline constexpr const char* ENDING_0 = "Ending_0";
inline constexpr const char* ENDING_1 = "Ending_1";
inline constexpr const char* END_ROLL = "EndRoll";
inline constexpr const char* TEST_MAP_0 = "TestMap_0";
inline constexpr const char* TEST_MAP_1 = "TestMap_1";
inline constexpr const char* COURTYARD = "Courtyard";
inline constexpr const char* CASTLE_1F_CENTER = "Castle_1F_Center";
inline constexpr const char* CASTLE_1F_RIGHT = "Castle_1F_Right";
inline constexpr const char* CASTLE_1F_LEFT = "Castle_1F_Left";
inline constexpr const char* CASTLE_1F_KINGS_THRONE = "Castle_1F_KingsThrone";
inline constexpr const char* CASTLE_2F_REFERENCE_ROOM = "Castle_2F_ReferenceRoom";
inline constexpr const char* CASTLE_2F_TREASURE_ROOM = "Castle_2F_TreasureRoom";
inline constexpr const char* CASTLE_2F_CHURCH = "Castle_2F_Church";
inline constexpr const char* CASTLE_2F_CHURCH_BACK_ROOM = "Castle_2F_Church_BackRoom";
inline constexpr const char* CASTLE_2F_RIGHT_PASSAGE = "Castle_2F_RightPassage";
inline constexpr const char* CASTLE_2F_DAIJINS_ROOM = "Castle_2F_DaijinsRoom";
inline constexpr const char* CASTLE_3F_CENTER_PASSAGE = "Castle_3F_CenterPassage";
inline constexpr const char* CASTLE_3F_KINGS_ROOM = "Castle_3F_KingsRoom";
inline constexpr const char* CASTLE_B1_JAIL = "Castle_B1_Jail";
inline constexpr const char* CASTLE_B1_REST_ROOM = "Castle_B1_RestRoom";
inline constexpr const char* CASTLE_B1_POWER_ROOM = "Castle_B1_PowerRoom";
inline constexpr const char* CASTLE_B1_ROOM_1 = "Castle_B1_Room_1";
inline constexpr const char* CASTLE_B1_ROOM_2 = "Castle_B1_Room_2";
inline constexpr const char* CASTLE_1F_INSIDE_THE_PILLAR = "Castle_1F_InsideThePillar";
inline constexpr const char* ENDING_2 = "Ending_2";  // the third closing scene, reached only by name
inline constexpr std::array<const char*, 33> All = {MASTER, UI, TALK, TITLE, PRE_OPENING, OPENING_COURTYARD, OPENING_KINGS_THRONE, OPENING_TOWN, OPENING_JAIL, ENDING_0, ENDING_1, END_ROLL, TEST_MAP_0, TEST_MAP_1, COURTYARD, CASTLE_1F_CENTER, CASTLE_1F_RIGHT, CASTLE_1F_LEFT, CASTLE_1F_KINGS_THRONE, CASTLE_2F_REFERENCE_ROOM, CASTLE_2F_TREASURE_ROOM, CASTLE_2F_CHURCH, CASTLE_2F_CHURCH_BACK_ROOM, CASTLE_2F_RIGHT_PASSAGE, CASTLE_2F_DAIJINS_ROOM, CASTLE_3F_CENTER_PASSAGE, CASTLE_3F_KINGS_ROOM, CASTLE_B1_JAIL, CASTLE_B1_REST_ROOM, CASTLE_B1_POWER_ROOM, CASTLE_B1_ROOM_1, CASTLE_B1_ROOM_2, CASTLE_1F_INSIDE_THE_PILLAR};
}  // namespace SceneName

// Arrival points, read directly by story code and the title.
namespace CharacterPosition {
inline const ke::Vec2 CASTLE_1F_CENTER_INIT{1.5f, 3.25f};
inline const ke::Vec2 CASTLE_1F_RIGHT_INIT{1.5f, 1.0f};
inline const ke::Vec2 COURTYARD_1F_BIG_DOOR{0.5f, 6.5f};
inline const ke::Vec2 COURTYARD_2F_RIGHT_DOOR{19.5f, 18.75f};
inline const ke::Vec2 COURTYARD_2F_LEFT_DOOR{-15.5f, 15.75f};
inline const ke::Vec2 COURTYARD_3F_BIG_DOOR{0.5f, 26.75f};
inline const ke::Vec2 COURTYARD_3F_LEFT_DOWN_STAIR{-8.75f, 34.0f};
inline const ke::Vec2 CASTLE_1F_CENTER_ENTRANCE{1.5f, -3.5f};
inline const ke::Vec2 CASTLE_1F_CENTER_BACK_ROAD{1.5f, 7.5f};
inline const ke::Vec2 CASTLE_1F_CENTER_RIGHT_ROAD{12.75f, -1.0f};
inline const ke::Vec2 CASTLE_1F_CENTER_LEFT_ROAD{-9.75f, -1.0f};
inline const ke::Vec2 CASTLE_1F_RIGHT_LEFT_ROAD{-8.5f, -9.0f};
inline const ke::Vec2 CASTLE_1F_RIGHT_DOWN_STAIR{-1.5f, -10.0f};
inline const ke::Vec2 CASTLE_1F_LEFT_RIGHT_ROAD{12.75f, -9.0f};
inline const ke::Vec2 CASTLE_2F_CHURCH_BACK_DOOR{3.5f, 4.85f};
inline const ke::Vec2 CASTLE_1F_KINGS_THRONE_ENTRANCE{0.5f, -3.25f};
inline const ke::Vec2 CASTLE_2F_CENTER_RIGHT_ROAD{12.75f, 7.0f};
inline const ke::Vec2 CASTLE_2F_CENTER_LEFT_ROAD{-9.75f, 7.0f};
inline const ke::Vec2 CASTLE_2F_CENTER_RIGHT_DOOR{7.0f, 12.75f};
inline const ke::Vec2 CASTLE_2F_CENTER_LEFT_DOOR{-4.0f, 12.75f};
inline const ke::Vec2 CASTLE_2F_CENTER_BACK_STAIR{1.5f, 12.75f};
inline const ke::Vec2 CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE{1.0f, -5.5f};
inline const ke::Vec2 CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE{0.0f, -5.5f};
inline const ke::Vec2 CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD{-9.75f, -2.0f};
inline const ke::Vec2 CASTLE_2F_RIGHT_PASSAGE_ENTRANCE{-3.0f, -2.5f};
inline const ke::Vec2 CASTLE_2F_RIGHT_PASSAGE_DOOR{-5.5f, 1.75f};
inline const ke::Vec2 CASTLE_2F_RIGHT_ROOM_ENTRANCE{1.0f, -5.5f};
inline const ke::Vec2 CASTLE_2F_CHURCH_RIGHT_ROAD{12.75f, -10.0f};
inline const ke::Vec2 CASTLE_2F_CHURCH_ENTRANCE{7.5f, -10.25f};
inline const ke::Vec2 CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE{0.0f, -2.25f};
inline const ke::Vec2 CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR{4.5f, 1.5f};
inline const ke::Vec2 CASTLE_3F_CENTER_PASSAGE_ENTRANCE{-2.0f, -7.5f};
inline const ke::Vec2 CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR{-2.0f, -1.25f};
inline const ke::Vec2 CASTLE_3F_CENTER_PASSAGE_DOOR{-2.0f, 1.75f};
inline const ke::Vec2 CASTLE_3F_KINGS_ROOM_ENTRANCE{0.5f, -5.5f};
inline const ke::Vec2 CASTLE_B1_JAIL_UP_STAIR{19.5f, 8.0f};
inline const ke::Vec2 CASTLE_B1_JAIL_HERO_INIT{4.0f, 5.5f};
inline const ke::Vec2 CASTLE_B1_JAIL_FIGHTER_INIT{-2.0f, 5.5f};
inline const ke::Vec2 CASTLE_B1_REST_ROOM_ENTRANCE{0.0f, -5.5f};
inline const ke::Vec2 CASTLE_B1_REST_ROOM_DOOR{12.55f, 1.0f};
inline const ke::Vec2 CASTLE_B1_JAIL_LEFT_ROAD{-14.5f, -1.0f};
inline const ke::Vec2 CASTLE_B1_ROOM_1_RIGHT_ROAD{21.0f, 0.0f};
inline const ke::Vec2 CASTLE_B1_ROOM_1_UP_ROAD{12.5f, 42.0f};
inline const ke::Vec2 CASTLE_B1_ROOM_1_LEFT_STAIR{-10.5f, 41.0f};
inline const ke::Vec2 CASTLE_B1_POWER_ROOM_ENTRANCE{0.0f, -5.5f};
inline const ke::Vec2 CASTLE_B1_POWER_ROOM_DOOR{17.5f, 33.75f};
inline const ke::Vec2 CASTLE_B1_ROOM_2_ENTRANCE{6.5f, -13.75f};
inline const ke::Vec2 CASTLE_1F_INSIDE_THE_PILLAR_STAIR{6.5f, -12.5f};
inline const ke::Vec2 CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE{6.5f, -6.0f};
inline const ke::Vec2 COURTYARD_1F_PILLAR_ENTRANCE{-8.0f, 5.25f};
inline const ke::Vec2 OPENING_KINGS_THRONE_INIT{1500.0f, -274.0f};
inline const ke::Vec2 OPENING_1_INIT{1500.0f, -100.0f};
inline const ke::Vec2 TOWN_INIT{1500.0f, -100.0f};
inline const ke::Vec2 ENDING_0_INIT{1500.0f, 0.0f};
inline const ke::Vec2 ENDING_1_INIT{1500.0f, 0.0f};
}  // namespace CharacterPosition

namespace Transition {

enum class TargetScene {
    COURTYARD = 0,
    CASTLE_1F_CENTER = 1,
    CASTLE_1F_RIGHT = 2,
    CASTLE_1F_LEFT = 3,
    CASTLE_1F_KINGS_THRONE = 4,
    CASTLE_2F_REFERENCE_ROOM = 5,
    CASTLE_2F_TREASURE_ROOM = 6,
    CASTLE_2F_CHURCH = 7,
    CASTLE_2F_CHURCH_BACK_ROOM = 8,
    CASTLE_2F_RIGHT_PASSAGE = 9,
    CASTLE_2F_DAIJINS_ROOM = 10,
    CASTLE_3F_CENTER_PASSAGE = 11,
    CASTLE_3F_KINGS_ROOM = 12,
    CASTLE_B1_JAIL = 13,
    CASTLE_B1_ROOM_1 = 14,
    CASTLE_B1_REST_ROOM = 15,
    CASTLE_B1_ROOM_2 = 16,
    CASTLE_1F_INSIDE_THE_PILLAR = 17,
    CASTLE_B1_POWER_ROOM = 18,
};
inline constexpr int TARGET_SCENE_COUNT = 19;

enum class TargetPosition {
    NOTHING = 0,
    COURTYARD_1F_BIG_DOOR = 1,
    COURTYARD_2F_RIGHT_DOOR = 2,
    COURTYARD_2F_LEFT_DOOR = 3,
    COURTYARD_3F_BIG_DOOR = 4,
    COURTYARD_3F_LEFT_DOWN_STAIR = 5,
    CASTLE_1F_CENTER_ENTRANCE = 6,
    CASTLE_1F_CENTER_BACK_ROAD = 7,
    CASTLE_1F_CENTER_RIGHT_ROAD = 8,
    CASTLE_1F_CENTER_LEFT_ROAD = 9,
    CASTLE_1F_RIGHT_LEFT_ROAD = 10,
    CASTLE_1F_RIGHT_DOWN_STAIR = 11,
    CASTLE_1F_LEFT_RIGHT_ROAD = 12,
    CASTLE_2F_CHURCH_BACK_DOOR = 13,
    CASTLE_1F_KINGS_THRONE_ENTRANCE = 14,
    CASTLE_2F_CENTER_RIGHT_ROAD = 15,
    CASTLE_2F_CENTER_LEFT_ROAD = 16,
    CASTLE_2F_CENTER_RIGHT_DOOR = 17,
    CASTLE_2F_CENTER_LEFT_DOOR = 18,
    CASTLE_2F_CENTER_BACK_STAIR = 19,
    CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE = 20,
    CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE = 21,
    CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD = 22,
    CASTLE_2F_RIGHT_PASSAGE_ENTRANCE = 23,
    CASTLE_2F_RIGHT_PASSAGE_DOOR = 24,
    CASTLE_2F_RIGHT_ROOM_ENTRANCE = 25,
    CASTLE_2F_CHURCH_RIGHT_ROAD = 26,
    CASTLE_2F_CHURCH_ENTRANCE = 27,
    CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE = 28,
    CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR = 29,
    CASTLE_3F_CENTER_PASSAGE_ENTRANCE = 30,
    CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR = 31,
    CASTLE_3F_CENTER_PASSAGE_DOOR = 32,
    CASTLE_3F_KINGS_ROOM_ENTRANCE = 33,
    CASTLE_B1_JAIL_UP_STAIR = 34,
    CASTLE_B1_JAIL_LEFT_ROAD = 35,
    CASTLE_B1_REST_ROOM_ENTRANCE = 36,
    CASTLE_B1_REST_ROOM_DOOR = 37,
    CASTLE_B1_ROOM_1_RIGHT_ROAD = 38,
    CASTLE_B1_ROOM_1_UP_ROAD = 39,
    CASTLE_B1_ROOM_1_LEFT_STAIR = 40,
    CASTLE_B1_ROOM_2_ENTRANCE = 41,
    CASTLE_1F_INSIDE_THE_PILLAR_STAIR = 42,
    CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE = 43,
    COURTYARD_1F_PILLAR_ENTRANCE = 44,
    CASTLE_B1_POWER_ROOM_ENTRANCE = 45,
    CASTLE_B1_POWER_ROOM_DOOR = 46,
    OPENING_0_INIT = 47,
    OPENING_1_INIT = 48,
    ENDING_0_INIT = 49,
    ENDING_1_INIT = 50,
};
inline constexpr int TARGET_POSITION_COUNT = 51;

// The scene a door or walk-in spot leads to.
std::string GetTargetSceneValue(TargetScene key);
// The arrival point of a target position; NOTHING is the origin. The four values 47 to 50 have no
// arrival point: asking for one is an authoring error, logged, and answers the origin.
ke::Vec2 GetTargetPositionValue(TargetPosition key);
// Whether the target position has an arrival point (NOTHING and 1 to 46).
bool HasTargetPosition(TargetPosition key);

// Names as written in map files ("CASTLE_1F_CENTER", "CASTLE_B1_JAIL_UP_STAIR").
std::optional<TargetScene> TargetSceneFromName(std::string_view name);
std::optional<TargetPosition> TargetPositionFromName(std::string_view name);
const char* TargetSceneName(TargetScene key);
const char* TargetPositionName(TargetPosition key);
// A CharacterPosition entry by its name, for tools and the title's test panel.
std::optional<ke::Vec2> CharacterPositionFromName(std::string_view name);

}  // namespace Transition
