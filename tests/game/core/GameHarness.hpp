#pragma once
// Runs the real game in-process, headless, on a virtual clock: one harness a test binary.
#include <filesystem>
#include <functional>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/UI.hpp"
#include "game/Game.hpp"
#include "game/characters/Player.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/save/DataDirectory.hpp"

namespace harness {

inline void StartGame(const std::filesystem::path& dataDir) {
    static bool appReady = false;
    ke::Log::setQuiet(true);
    if (!appReady) {
        ke::AppConfig config;
        config.headless = true;
        config.virtualClock = true;
        config.drawOnlyWhenAsked = true;  // as a headless run: a test wanting pixels asks for them
        ke::App::instance().init(config);
        Game::Setup();
        appReady = true;
    }
    ke::SceneManager::instance().clearAll();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    DataDirectory::Set(dataDir);
    ke::SceneManager::instance().loadAdditive(SceneName::MASTER);
}

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) ke::App::instance().runFrame(ke::Time::FIXED_STEP);
}

inline bool Until(const std::function<bool()>& f, double seconds = 30) {
    for (int i = 0; i < seconds * 60; ++i) {
        if (f()) return true;
        Frames(1);
    }
    return f();
}

// The game started as above, up to the title: true once it is revealed (its buttons take taps).
inline bool StartAtTitle(const std::filesystem::path& dataDir) {
    StartGame(dataDir);
    return Until([] {
        auto* t = TitleSceneManager::InstanceIfPresent();
        return t && t->Revealed();
    });
}

// The game started as above, on to the test map past the title: true once the player there has
// control.
inline bool StartInTestMap(const std::filesystem::path& dataDir) {
    if (!StartAtTitle(dataDir)) return false;
    PlayerManager::Instance()->SetInitialPlace({0, 0}, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::TEST_MAP_0, 0.5f, 0.25f);
    return Until([] {
        auto* p = PlayerManager::Instance()->GetPlayer();
        return p && p->IsActive() && !TransitionManager::Instance()->IsFade();
    });
}

}  // namespace harness
