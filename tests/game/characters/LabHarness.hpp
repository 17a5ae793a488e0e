#pragma once
// The real game, headless, in the characters' development room: one player, two people, walls.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "game/devtools/CharacterLab.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace lab {

inline Player* CurrentPlayer() {
    auto* pm = PlayerManager::InstanceIfPresent();
    return pm ? pm->GetPlayer() : nullptr;
}

inline CharacterLab* Room() { return ke::SceneManager::instance().findObjectOfType<CharacterLab>(); }

// Changes room into the lab (as a door would) and waits until the player has control.
inline void EnterLab(ke::Vec2 at = {0, 0}, CharacterDirection dir = CharacterDirection::DOWN) {
    ASSERT_TRUE(harness::Until([] {
        auto* g = GameManager::InstanceIfPresent();
        return g && g->StartUpFinished();
    }));
    GameManager::Instance()->PreTransition();
    PlayerManager::Instance()->SetInitialPlace(at, dir);
    TransitionManager::Instance()->FadeInTransition(CharacterLab::SCENE, 0.5f, 0.25f);
    harness::Frames(2);
    ASSERT_TRUE(harness::Until([] {
        auto* p = CurrentPlayer();
        return p && p->IsActive() && Room() && !TransitionManager::Instance()->IsFade();
    }));
}

inline void StartInLab(const std::string& name, ke::Vec2 at = {0, 0}, CharacterDirection dir = CharacterDirection::DOWN) {
    // One folder per process: CTest runs the cases of a suite side by side.
    harness::StartGame(std::filesystem::temp_directory_path() /
                       ("kestrune_" + name + "_" + std::to_string(static_cast<long>(::getpid()))));
    EnterLab(at, dir);
}

inline void Down(int id, ke::Vec2 p) { ke::Input::instance().pointer(ke::PointerEvent::Type::Down, id, p); }
inline void Move(int id, ke::Vec2 p) { ke::Input::instance().pointer(ke::PointerEvent::Type::Move, id, p); }
inline void Up(int id, ke::Vec2 p) { ke::Input::instance().pointer(ke::PointerEvent::Type::Up, id, p); }

inline ::FloatingJoystick* Floating() { return ControllerManager::Instance()->_floatingJoystick; }

}  // namespace lab
