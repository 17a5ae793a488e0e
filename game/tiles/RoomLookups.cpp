#include <algorithm>

#include "game/audio/AUDIO.hpp"
#include "game/core/Transition.hpp"
#include "game/tiles/RoomMap.hpp"

RoomLookups RoomLookupsFromTables() {
    RoomLookups l;
    l.targetScene = [](std::string_view name) -> std::optional<std::string> {
        if (auto t = Transition::TargetSceneFromName(name)) return Transition::GetTargetSceneValue(*t);
        // The development maps lead to each other by their scene constants.
        if (name == "TEST_MAP_0") return std::string(SceneName::TEST_MAP_0);
        if (name == "TEST_MAP_1") return std::string(SceneName::TEST_MAP_1);
        // A development room that is never built: the ways into it stay closed.
        if (name == "TEST_MAP_CLOSED") return std::string("TestMap_Closed");
        return std::nullopt;
    };
    l.targetPosition = [](std::string_view name) {
        RoomLookups::Arrival a;
        auto p = Transition::TargetPositionFromName(name);
        if (!p) return a;
        a.value = static_cast<int>(*p);
        if (!Transition::HasTargetPosition(*p)) {
            a.status = RoomLookups::Arrival::Status::NoArrivalPoint;
            return a;
        }
        a.status = RoomLookups::Arrival::Status::Known;
        a.point = Transition::GetTargetPositionValue(*p);
        return a;
    };
    l.soundClip = [](std::string_view name) {
        return std::any_of(AUDIO::ALL_SE.begin(), AUDIO::ALL_SE.end(), [&](const char* c) { return name == c; });
    };
    l.musicClip = [](std::string_view name) {
        return std::any_of(AUDIO::ALL_BGM.begin(), AUDIO::ALL_BGM.end(), [&](const char* c) { return name == c; });
    };
    return l;
}
