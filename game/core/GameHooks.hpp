#pragma once
// The services the start-up sequence and the room changes call into, registered by the
// subsystems that provide them (audio, camera, controllers, UI, talk, stage, title). A subsystem
// that is not part of the build simply registers nothing.
#include <functional>
#include <string>
#include <vector>

struct GameHooks {
    std::vector<std::function<void()>> startUpServices;  // audio, analytics, camera, in that order
    std::vector<std::function<void()>> afterUiLoaded;    // controllers, UI manager
    std::vector<std::function<void()>> afterTalkLoaded;  // talk manager
    std::vector<std::function<void()>> preTransition;    // player inactive, camera target dropped
    std::vector<std::function<void()>> onCovered;        // camera reset
    std::vector<std::function<void()>> everyFrame;       // after the back key: the frozen-player watch
    // A refused scene change gives the room's player control back (the stage); unset: nothing.
    std::function<void()> giveControlBack;
    // The notice for a way into a scene the build lacks, in the player's words (the title's
    // names of places); unset: the scene is not named.
    std::function<std::string(const std::string& scene)> notInBuildLine;
    std::string firstScene;                              // the scene after start-up ("Title")

    static GameHooks& Get() {
        static GameHooks hooks;
        return hooks;
    }
};
