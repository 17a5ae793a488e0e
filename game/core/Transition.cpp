#include "game/core/Transition.hpp"

#include <map>

#include "engine/core/Log.hpp"

namespace Transition {
namespace {

struct SceneEntry {
    const char* name;
    const char* scene;
};
const std::array<SceneEntry, TARGET_SCENE_COUNT> kTargetScenes = {{
    {"COURTYARD", SceneName::COURTYARD},
    {"CASTLE_1F_CENTER", SceneName::CASTLE_1F_CENTER},
    {"CASTLE_1F_RIGHT", SceneName::CASTLE_1F_RIGHT},
    {"CASTLE_1F_LEFT", SceneName::CASTLE_1F_LEFT},
    {"CASTLE_1F_KINGS_THRONE", SceneName::CASTLE_1F_KINGS_THRONE},
    {"CASTLE_2F_REFERENCE_ROOM", SceneName::CASTLE_2F_REFERENCE_ROOM},
    {"CASTLE_2F_TREASURE_ROOM", SceneName::CASTLE_2F_TREASURE_ROOM},
    {"CASTLE_2F_CHURCH", SceneName::CASTLE_2F_CHURCH},
    {"CASTLE_2F_CHURCH_BACK_ROOM", SceneName::CASTLE_2F_CHURCH_BACK_ROOM},
    {"CASTLE_2F_RIGHT_PASSAGE", SceneName::CASTLE_2F_RIGHT_PASSAGE},
    {"CASTLE_2F_DAIJINS_ROOM", SceneName::CASTLE_2F_DAIJINS_ROOM},
    {"CASTLE_3F_CENTER_PASSAGE", SceneName::CASTLE_3F_CENTER_PASSAGE},
    {"CASTLE_3F_KINGS_ROOM", SceneName::CASTLE_3F_KINGS_ROOM},
    {"CASTLE_B1_JAIL", SceneName::CASTLE_B1_JAIL},
    {"CASTLE_B1_ROOM_1", SceneName::CASTLE_B1_ROOM_1},
    {"CASTLE_B1_REST_ROOM", SceneName::CASTLE_B1_REST_ROOM},
    {"CASTLE_B1_ROOM_2", SceneName::CASTLE_B1_ROOM_2},
    {"CASTLE_1F_INSIDE_THE_PILLAR", SceneName::CASTLE_1F_INSIDE_THE_PILLAR},
    {"CASTLE_B1_POWER_ROOM", SceneName::CASTLE_B1_POWER_ROOM},
}};

// Every CharacterPosition entry with the TargetPosition value that names it (0 for the entries
// only code reaches by name). The position dictionary copies the coordinates once, so a later
// change of an entry does not reach it.
struct PositionEntry {
    const char* name;
    const ke::Vec2* position;
    int targetPosition;
};
const std::array<PositionEntry, 55> kCharacterPositions = {{
    {"CASTLE_1F_CENTER_INIT", &CharacterPosition::CASTLE_1F_CENTER_INIT, 0},
    {"CASTLE_1F_RIGHT_INIT", &CharacterPosition::CASTLE_1F_RIGHT_INIT, 0},
    {"COURTYARD_1F_BIG_DOOR", &CharacterPosition::COURTYARD_1F_BIG_DOOR, 1},
    {"COURTYARD_2F_RIGHT_DOOR", &CharacterPosition::COURTYARD_2F_RIGHT_DOOR, 2},
    {"COURTYARD_2F_LEFT_DOOR", &CharacterPosition::COURTYARD_2F_LEFT_DOOR, 3},
    {"COURTYARD_3F_BIG_DOOR", &CharacterPosition::COURTYARD_3F_BIG_DOOR, 4},
    {"COURTYARD_3F_LEFT_DOWN_STAIR", &CharacterPosition::COURTYARD_3F_LEFT_DOWN_STAIR, 5},
    {"CASTLE_1F_CENTER_ENTRANCE", &CharacterPosition::CASTLE_1F_CENTER_ENTRANCE, 6},
    {"CASTLE_1F_CENTER_BACK_ROAD", &CharacterPosition::CASTLE_1F_CENTER_BACK_ROAD, 7},
    {"CASTLE_1F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_RIGHT_ROAD, 8},
    {"CASTLE_1F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_LEFT_ROAD, 9},
    {"CASTLE_1F_RIGHT_LEFT_ROAD", &CharacterPosition::CASTLE_1F_RIGHT_LEFT_ROAD, 10},
    {"CASTLE_1F_RIGHT_DOWN_STAIR", &CharacterPosition::CASTLE_1F_RIGHT_DOWN_STAIR, 11},
    {"CASTLE_1F_LEFT_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_LEFT_RIGHT_ROAD, 12},
    {"CASTLE_2F_CHURCH_BACK_DOOR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_DOOR, 13},
    {"CASTLE_1F_KINGS_THRONE_ENTRANCE", &CharacterPosition::CASTLE_1F_KINGS_THRONE_ENTRANCE, 14},
    {"CASTLE_2F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROAD, 15},
    {"CASTLE_2F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROAD, 16},
    {"CASTLE_2F_CENTER_RIGHT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_DOOR, 17},
    {"CASTLE_2F_CENTER_LEFT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_LEFT_DOOR, 18},
    {"CASTLE_2F_CENTER_BACK_STAIR", &CharacterPosition::CASTLE_2F_CENTER_BACK_STAIR, 19},
    {"CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE, 20},
    {"CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE, 21},
    {"CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD, 22},
    {"CASTLE_2F_RIGHT_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_ENTRANCE, 23},
    {"CASTLE_2F_RIGHT_PASSAGE_DOOR", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_DOOR, 24},
    {"CASTLE_2F_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_ROOM_ENTRANCE, 25},
    {"CASTLE_2F_CHURCH_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CHURCH_RIGHT_ROAD, 26},
    {"CASTLE_2F_CHURCH_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_ENTRANCE, 27},
    {"CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE, 28},
    {"CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR, 29},
    {"CASTLE_3F_CENTER_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_ENTRANCE, 30},
    {"CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR, 31},
    {"CASTLE_3F_CENTER_PASSAGE_DOOR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOOR, 32},
    {"CASTLE_3F_KINGS_ROOM_ENTRANCE", &CharacterPosition::CASTLE_3F_KINGS_ROOM_ENTRANCE, 33},
    {"CASTLE_B1_JAIL_UP_STAIR", &CharacterPosition::CASTLE_B1_JAIL_UP_STAIR, 34},
    {"CASTLE_B1_JAIL_HERO_INIT", &CharacterPosition::CASTLE_B1_JAIL_HERO_INIT, 0},
    {"CASTLE_B1_JAIL_FIGHTER_INIT", &CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, 0},
    {"CASTLE_B1_REST_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_REST_ROOM_ENTRANCE, 36},
    {"CASTLE_B1_REST_ROOM_DOOR", &CharacterPosition::CASTLE_B1_REST_ROOM_DOOR, 37},
    {"CASTLE_B1_JAIL_LEFT_ROAD", &CharacterPosition::CASTLE_B1_JAIL_LEFT_ROAD, 35},
    {"CASTLE_B1_ROOM_1_RIGHT_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_RIGHT_ROAD, 38},
    {"CASTLE_B1_ROOM_1_UP_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_UP_ROAD, 39},
    {"CASTLE_B1_ROOM_1_LEFT_STAIR", &CharacterPosition::CASTLE_B1_ROOM_1_LEFT_STAIR, 40},
    {"CASTLE_B1_POWER_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_POWER_ROOM_ENTRANCE, 45},
    {"CASTLE_B1_POWER_ROOM_DOOR", &CharacterPosition::CASTLE_B1_POWER_ROOM_DOOR, 46},
    {"CASTLE_B1_ROOM_2_ENTRANCE", &CharacterPosition::CASTLE_B1_ROOM_2_ENTRANCE, 41},
    {"CASTLE_1F_INSIDE_THE_PILLAR_STAIR", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_STAIR, 42},
    {"CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE, 43},
    {"COURTYARD_1F_PILLAR_ENTRANCE", &CharacterPosition::COURTYARD_1F_PILLAR_ENTRANCE, 44},
    {"OPENING_KINGS_THRONE_INIT", &CharacterPosition::OPENING_KINGS_THRONE_INIT, 0},
    {"OPENING_1_INIT", &CharacterPosition::OPENING_1_INIT, 0},
    {"TOWN_INIT", &CharacterPosition::TOWN_INIT, 0},
    {"ENDING_0_INIT", &CharacterPosition::ENDING_0_INIT, 0},
    {"ENDING_1_INIT", &CharacterPosition::ENDING_1_INIT, 0},
}};

// The values that exist in the enumeration but have no arrival point.
struct NamedValue {
    const char* name;
    int value;
};
const std::array<NamedValue, 5> kWithoutArrival = {{
    {"NOTHING", 0}, {"OPENING_0_INIT", 47}, {"OPENING_1_INIT", 48}, {"ENDING_0_INIT", 49}, {"ENDING_1_INIT", 50}}};

const std::map<int, const PositionEntry*>& positionDictionary() {
    static const std::map<int, const PositionEntry*> dict = [] {
        std::map<int, const PositionEntry*> d;
        for (auto& e : kCharacterPositions)
            if (e.targetPosition > 0) d[e.targetPosition] = &e;
        return d;
    }();
    return dict;
}

const std::map<int, ke::Vec2>& positionValues() {
    static const std::map<int, ke::Vec2> values = [] {
        std::map<int, ke::Vec2> v;
        for (auto& [value, entry] : positionDictionary()) v[value] = *entry->position;
        return v;
    }();
    return values;
}

}  // namespace

std::string GetTargetSceneValue(TargetScene key) {
    int i = static_cast<int>(key);
    if (i < 0 || i >= TARGET_SCENE_COUNT) return "";
    return kTargetScenes[static_cast<size_t>(i)].scene;
}

bool HasTargetPosition(TargetPosition key) {
    int i = static_cast<int>(key);
    return i == 0 || positionValues().count(i) > 0;
}

ke::Vec2 GetTargetPositionValue(TargetPosition key) {
    int i = static_cast<int>(key);
    if (i == 0) return {0, 0};
    auto it = positionValues().find(i);
    if (it == positionValues().end()) {
        ke::Log::error(std::string("TargetPosition ") + TargetPositionName(key) + " has no arrival point");
        return {0, 0};
    }
    return it->second;
}

std::optional<TargetScene> TargetSceneFromName(std::string_view name) {
    for (size_t i = 0; i < kTargetScenes.size(); ++i)
        if (name == kTargetScenes[i].name) return static_cast<TargetScene>(i);
    return std::nullopt;
}

std::optional<TargetPosition> TargetPositionFromName(std::string_view name) {
    for (auto& v : kWithoutArrival)
        if (name == v.name) return static_cast<TargetPosition>(v.value);
    for (auto& e : kCharacterPositions)
        if (e.targetPosition > 0 && name == e.name) return static_cast<TargetPosition>(e.targetPosition);
    return std::nullopt;
}

const char* TargetSceneName(TargetScene key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < TARGET_SCENE_COUNT ? kTargetScenes[static_cast<size_t>(i)].name : "?";
}

const char* TargetPositionName(TargetPosition key) {
    int i = static_cast<int>(key);
    for (auto& v : kWithoutArrival)
        if (v.value == i) return v.name;
    auto it = positionDictionary().find(i);
    return it == positionDictionary().end() ? "?" : it->second->name;
}

std::optional<ke::Vec2> CharacterPositionFromName(std::string_view name) {
    for (auto& e : kCharacterPositions)
        if (name == e.name) return *e.position;
    return std::nullopt;
}

}  // namespace Transition
