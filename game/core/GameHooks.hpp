#pragma once
// The services the start-up sequence and the room changes call into, registered by the
// subsystems that provide them (audio, camera, controllers, UI, talk). A subsystem that is not
// part of the build simply registers nothing.
#include <functional>
#include <string>
#include <vector>

struct GameHooks {
    std::vector<std::function<void()>> startUpServices;  // audio, analytics, camera, in that order
    std::vector<std::function<void()>> afterUiLoaded;    // controllers, UI manager
    std::vector<std::function<void()>> afterTalkLoaded;  // talk manager
    std::vector<std::function<void()>> preTransition;    // player inactive, camera target dropped
    std::vector<std::function<void()>> onCovered;        // camera reset
    std::string firstScene;                              // the scene after start-up ("Title")

    static GameHooks& Get() {
        static GameHooks hooks;
        return hooks;
    }
};
