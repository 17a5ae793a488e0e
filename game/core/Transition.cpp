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

struct PositionEntry {
    const char* name;
    const ke::Vec2* position;  // null: no arrival point
};
// Built once from CharacterPosition, in value order.
const std::array<PositionEntry, TARGET_POSITION_COUNT>& positions() {
    static const std::array<PositionEntry, TARGET_POSITION_COUNT> table = {{
        {"NOTHING", nullptr},
        {"COURTYARD_1F_BIG_DOOR", &CharacterPosition::COURTYARD_1F_BIG_DOOR},
        {"COURTYARD_2F_RIGHT_DOOR", &CharacterPosition::COURTYARD_2F_RIGHT_DOOR},
        {"COURTYARD_2F_LEFT_DOOR", &CharacterPosition::COURTYARD_2F_LEFT_DOOR},
        {"COURTYARD_3F_BIG_DOOR", &CharacterPosition::COURTYARD_3F_BIG_DOOR},
        {"COURTYARD_3F_LEFT_DOWN_STAIR", &CharacterPosition::COURTYARD_3F_LEFT_DOWN_STAIR},
        {"CASTLE_1F_CENTER_ENTRANCE", &CharacterPosition::CASTLE_1F_CENTER_ENTRANCE},
        {"CASTLE_1F_CENTER_BACK_ROAD", &CharacterPosition::CASTLE_1F_CENTER_BACK_ROAD},
        {"CASTLE_1F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_RIGHT_ROAD},
        {"CASTLE_1F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_LEFT_ROAD},
        {"CASTLE_1F_RIGHT_LEFT_ROAD", &CharacterPosition::CASTLE_1F_RIGHT_LEFT_ROAD},
        {"CASTLE_1F_RIGHT_DOWN_STAIR", &CharacterPosition::CASTLE_1F_RIGHT_DOWN_STAIR},
        {"CASTLE_1F_LEFT_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_LEFT_RIGHT_ROAD},
        {"CASTLE_2F_CHURCH_BACK_DOOR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_DOOR},
        {"CASTLE_1F_KINGS_THRONE_ENTRANCE", &CharacterPosition::CASTLE_1F_KINGS_THRONE_ENTRANCE},
        {"CASTLE_2F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROAD},
        {"CASTLE_2F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROAD},
        {"CASTLE_2F_CENTER_RIGHT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_DOOR},
        {"CASTLE_2F_CENTER_LEFT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_LEFT_DOOR},
        {"CASTLE_2F_CENTER_BACK_STAIR", &CharacterPosition::CASTLE_2F_CENTER_BACK_STAIR},
        {"CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE},
        {"CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE},
        {"CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD},
        {"CASTLE_2F_RIGHT_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_ENTRANCE},
        {"CASTLE_2F_RIGHT_PASSAGE_DOOR", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_DOOR},
        {"CASTLE_2F_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_ROOM_ENTRANCE},
        {"CASTLE_2F_CHURCH_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CHURCH_RIGHT_ROAD},
        {"CASTLE_2F_CHURCH_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_ENTRANCE},
        {"CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE},
        {"CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR},
        {"CASTLE_3F_CENTER_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_ENTRANCE},
        {"CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR},
        {"CASTLE_3F_CENTER_PASSAGE_DOOR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOOR},
        {"CASTLE_3F_KINGS_ROOM_ENTRANCE", &CharacterPosition::CASTLE_3F_KINGS_ROOM_ENTRANCE},
        {"CASTLE_B1_JAIL_UP_STAIR", &CharacterPosition::CASTLE_B1_JAIL_UP_STAIR},
        {"CASTLE_B1_JAIL_LEFT_ROAD", &CharacterPosition::CASTLE_B1_JAIL_LEFT_ROAD},
        {"CASTLE_B1_REST_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_REST_ROOM_ENTRANCE},
        {"CASTLE_B1_REST_ROOM_DOOR", &CharacterPosition::CASTLE_B1_REST_ROOM_DOOR},
        {"CASTLE_B1_ROOM_1_RIGHT_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_RIGHT_ROAD},
        {"CASTLE_B1_ROOM_1_UP_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_UP_ROAD},
        {"CASTLE_B1_ROOM_1_LEFT_STAIR", &CharacterPosition::CASTLE_B1_ROOM_1_LEFT_STAIR},
        {"CASTLE_B1_ROOM_2_ENTRANCE", &CharacterPosition::CASTLE_B1_ROOM_2_ENTRANCE},
        {"CASTLE_1F_INSIDE_THE_PILLAR_STAIR", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_STAIR},
        {"CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE},
        {"COURTYARD_1F_PILLAR_ENTRANCE", &CharacterPosition::COURTYARD_1F_PILLAR_ENTRANCE},
        {"CASTLE_B1_POWER_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_POWER_ROOM_ENTRANCE},
        {"CASTLE_B1_POWER_ROOM_DOOR", &CharacterPosition::CASTLE_B1_POWER_ROOM_DOOR},
        {"OPENING_0_INIT", nullptr},
        {"OPENING_1_INIT", nullptr},
        {"ENDING_0_INIT", nullptr},
        {"ENDING_1_INIT", nullptr},
    }};
    return table;
}

// The dictionary copies the coordinates, so a later change of an entry does not reach it.
const std::map<int, ke::Vec2>& positionDictionary() {
    static const std::map<int, ke::Vec2> dict = [] {
        std::map<int, ke::Vec2> d;
        for (int i = 1; i <= 46; ++i) d[i] = *positions()[static_cast<size_t>(i)].position;
        return d;
    }();
    return dict;
}

struct NamedPosition {
    const char* name;
    const ke::Vec2* position;
};
const std::array<NamedPosition, 55> kCharacterPositions = {{
    {"CASTLE_1F_CENTER_INIT", &CharacterPosition::CASTLE_1F_CENTER_INIT},
    {"CASTLE_1F_RIGHT_INIT", &CharacterPosition::CASTLE_1F_RIGHT_INIT},
    {"COURTYARD_1F_BIG_DOOR", &CharacterPosition::COURTYARD_1F_BIG_DOOR},
    {"COURTYARD_2F_RIGHT_DOOR", &CharacterPosition::COURTYARD_2F_RIGHT_DOOR},
    {"COURTYARD_2F_LEFT_DOOR", &CharacterPosition::COURTYARD_2F_LEFT_DOOR},
    {"COURTYARD_3F_BIG_DOOR", &CharacterPosition::COURTYARD_3F_BIG_DOOR},
    {"COURTYARD_3F_LEFT_DOWN_STAIR", &CharacterPosition::COURTYARD_3F_LEFT_DOWN_STAIR},
    {"CASTLE_1F_CENTER_ENTRANCE", &CharacterPosition::CASTLE_1F_CENTER_ENTRANCE},
    {"CASTLE_1F_CENTER_BACK_ROAD", &CharacterPosition::CASTLE_1F_CENTER_BACK_ROAD},
    {"CASTLE_1F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_RIGHT_ROAD},
    {"CASTLE_1F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_1F_CENTER_LEFT_ROAD},
    {"CASTLE_1F_RIGHT_LEFT_ROAD", &CharacterPosition::CASTLE_1F_RIGHT_LEFT_ROAD},
    {"CASTLE_1F_RIGHT_DOWN_STAIR", &CharacterPosition::CASTLE_1F_RIGHT_DOWN_STAIR},
    {"CASTLE_1F_LEFT_RIGHT_ROAD", &CharacterPosition::CASTLE_1F_LEFT_RIGHT_ROAD},
    {"CASTLE_2F_CHURCH_BACK_DOOR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_DOOR},
    {"CASTLE_1F_KINGS_THRONE_ENTRANCE", &CharacterPosition::CASTLE_1F_KINGS_THRONE_ENTRANCE},
    {"CASTLE_2F_CENTER_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROAD},
    {"CASTLE_2F_CENTER_LEFT_ROAD", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROAD},
    {"CASTLE_2F_CENTER_RIGHT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_DOOR},
    {"CASTLE_2F_CENTER_LEFT_DOOR", &CharacterPosition::CASTLE_2F_CENTER_LEFT_DOOR},
    {"CASTLE_2F_CENTER_BACK_STAIR", &CharacterPosition::CASTLE_2F_CENTER_BACK_STAIR},
    {"CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE},
    {"CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE},
    {"CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_LEFT_ROAD},
    {"CASTLE_2F_RIGHT_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_ENTRANCE},
    {"CASTLE_2F_RIGHT_PASSAGE_DOOR", &CharacterPosition::CASTLE_2F_RIGHT_PASSAGE_DOOR},
    {"CASTLE_2F_RIGHT_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_RIGHT_ROOM_ENTRANCE},
    {"CASTLE_2F_CHURCH_RIGHT_ROAD", &CharacterPosition::CASTLE_2F_CHURCH_RIGHT_ROAD},
    {"CASTLE_2F_CHURCH_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_ENTRANCE},
    {"CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE},
    {"CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR", &CharacterPosition::CASTLE_2F_CHURCH_BACK_ROOM_UP_STAIR},
    {"CASTLE_3F_CENTER_PASSAGE_ENTRANCE", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_ENTRANCE},
    {"CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOWN_STAIR},
    {"CASTLE_3F_CENTER_PASSAGE_DOOR", &CharacterPosition::CASTLE_3F_CENTER_PASSAGE_DOOR},
    {"CASTLE_3F_KINGS_ROOM_ENTRANCE", &CharacterPosition::CASTLE_3F_KINGS_ROOM_ENTRANCE},
    {"CASTLE_B1_JAIL_UP_STAIR", &CharacterPosition::CASTLE_B1_JAIL_UP_STAIR},
    {"CASTLE_B1_JAIL_HERO_INIT", &CharacterPosition::CASTLE_B1_JAIL_HERO_INIT},
    {"CASTLE_B1_JAIL_FIGHTER_INIT", &CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT},
    {"CASTLE_B1_REST_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_REST_ROOM_ENTRANCE},
    {"CASTLE_B1_REST_ROOM_DOOR", &CharacterPosition::CASTLE_B1_REST_ROOM_DOOR},
    {"CASTLE_B1_JAIL_LEFT_ROAD", &CharacterPosition::CASTLE_B1_JAIL_LEFT_ROAD},
    {"CASTLE_B1_ROOM_1_RIGHT_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_RIGHT_ROAD},
    {"CASTLE_B1_ROOM_1_UP_ROAD", &CharacterPosition::CASTLE_B1_ROOM_1_UP_ROAD},
    {"CASTLE_B1_ROOM_1_LEFT_STAIR", &CharacterPosition::CASTLE_B1_ROOM_1_LEFT_STAIR},
    {"CASTLE_B1_POWER_ROOM_ENTRANCE", &CharacterPosition::CASTLE_B1_POWER_ROOM_ENTRANCE},
    {"CASTLE_B1_POWER_ROOM_DOOR", &CharacterPosition::CASTLE_B1_POWER_ROOM_DOOR},
    {"CASTLE_B1_ROOM_2_ENTRANCE", &CharacterPosition::CASTLE_B1_ROOM_2_ENTRANCE},
    {"CASTLE_1F_INSIDE_THE_PILLAR_STAIR", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_STAIR},
    {"CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE", &CharacterPosition::CASTLE_1F_INSIDE_THE_PILLAR_ENTRANCE},
    {"COURTYARD_1F_PILLAR_ENTRANCE", &CharacterPosition::COURTYARD_1F_PILLAR_ENTRANCE},
    {"OPENING_KINGS_THRONE_INIT", &CharacterPosition::OPENING_KINGS_THRONE_INIT},
    {"OPENING_1_INIT", &CharacterPosition::OPENING_1_INIT},
    {"TOWN_INIT", &CharacterPosition::TOWN_INIT},
    {"ENDING_0_INIT", &CharacterPosition::ENDING_0_INIT},
    {"ENDING_1_INIT", &CharacterPosition::ENDING_1_INIT},
}};

}  // namespace

std::string GetTargetSceneValue(TargetScene key) {
    int i = static_cast<int>(key);
    if (i < 0 || i >= TARGET_SCENE_COUNT) return "";
    return kTargetScenes[static_cast<size_t>(i)].scene;
}

bool HasTargetPosition(TargetPosition key) {
    int i = static_cast<int>(key);
    return i == 0 || positionDictionary().count(i) > 0;
}

ke::Vec2 GetTargetPositionValue(TargetPosition key) {
    int i = static_cast<int>(key);
    if (i == 0) return {0, 0};
    auto it = positionDictionary().find(i);
    if (it == positionDictionary().end()) {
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
    for (size_t i = 0; i < positions().size(); ++i)
        if (name == positions()[i].name) return static_cast<TargetPosition>(i);
    return std::nullopt;
}

const char* TargetSceneName(TargetScene key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < TARGET_SCENE_COUNT ? kTargetScenes[static_cast<size_t>(i)].name : "?";
}

const char* TargetPositionName(TargetPosition key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < TARGET_POSITION_COUNT ? positions()[static_cast<size_t>(i)].name : "?";
}

std::optional<ke::Vec2> CharacterPositionFromName(std::string_view name) {
    for (auto& e : kCharacterPositions)
        if (name == e.name) return *e.position;
    return std::nullopt;
}

}  // namespace Transition
