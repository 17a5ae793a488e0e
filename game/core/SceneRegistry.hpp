#pragma once
// What each subsystem adds to the permanent scenes, and the story scenes of the build. Filled in
// by each subsystem's registration function before the master scene loads.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Scene.hpp"

struct SceneRegistry {
    std::vector<std::function<void(ke::Scene&)>> masterExtras;  // managers living in "Master"
    std::vector<std::function<void(ke::Scene&)>> uiParts;       // HUD, windows, controllers in "UI"
    std::vector<std::function<void(ke::Scene&)>> talkParts;     // the dialogs in "Talk"
    std::map<std::string, ke::SceneBuilder> stories;            // title, rooms, cut-scenes, endings

    static SceneRegistry& Get() {
        static SceneRegistry r;
        return r;
    }
};
