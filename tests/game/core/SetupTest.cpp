// What Game::Setup wires together is all there once the title shows: a registration line lost
// in a merge (a subsystem, its state for the driver, a hook) fails here rather than in play.
#include <gtest/gtest.h>
#include <unistd.h>

#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/StateDump.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/hints/HintManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/ui/UIManager.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

// The title must be revealed within Until's 30 simulated seconds, or the test stops here.
// Everything after that uses EXPECT with a name attached, so one run lists every missing piece
// instead of ending at the first.
TEST(Setup, EverySubsystemItsManagersItsDriverStateAndItsHooksArePresentAtTheTitle) {
    // StartGame deletes this directory before using it, so the process id in its name keeps test
    // processes running side by side off each other's data.
    fs::path dir = fs::temp_directory_path() / ("kestrune-setup-" + std::to_string(::getpid()));
    ASSERT_TRUE(harness::StartAtTitle(dir));

    // InstanceIfPresent looks without complaint, whereas Instance() on a missing singleton logs an
    // error line.
    const std::pair<const char*, bool> managers[] = {
        {"TransitionManager", TransitionManager::InstanceIfPresent() != nullptr},
        {"SaveDataManager", SaveDataManager::InstanceIfPresent() != nullptr},
        {"PlayerManager", PlayerManager::InstanceIfPresent() != nullptr},
        {"GameManager", GameManager::InstanceIfPresent() != nullptr},
        {"EventManager", EventManager::InstanceIfPresent() != nullptr},
        {"AudioManager", AudioManager::InstanceIfPresent() != nullptr},
        {"CameraController", CameraController::InstanceIfPresent() != nullptr},
        {"ControllerManager", ControllerManager::InstanceIfPresent() != nullptr},
        {"UIManager", UIManager::InstanceIfPresent() != nullptr},
        {"HintManager", HintManager::InstanceIfPresent() != nullptr},
        {"TalkManager", TalkManager::InstanceIfPresent() != nullptr},
    };
    for (auto& [name, present] : managers) EXPECT_TRUE(present) << name;

    // Looks up the key alone: a section counts as present once registered, whatever it would
    // write.
    const auto& sections = StateDump::Get().sections;
    for (const char* key : {"scenes", "activeScene", "fade", "quests", "items", "events", "character", "saves", "config", "room",
                            "isDuringEvent", "nearSearchEvent", "player", "camera", "audio", "dialogue", "hint", "devtools"})
        EXPECT_TRUE(sections.count(key)) << "dump section " << key;

    // hasScene asks whether a scene is registered, not whether it is loaded; at the title the maps
    // and labs are not loaded.
    auto& sm = ke::SceneManager::instance();
    for (const char* scene : {SceneName::MASTER, SceneName::UI, SceneName::TALK, SceneName::TITLE, SceneName::TEST_MAP_0,
                              SceneName::TEST_MAP_1, SceneName::CASTLE_1F_CENTER, SceneName::CASTLE_B1_JAIL, "CharacterLab", "TalkLab"})
        EXPECT_TRUE(sm.hasScene(scene)) << "scene " << scene;
    // The names come from the factory table itself, so a room added there is checked without
    // touching this test.
    for (const auto& [scene, factory] : RoomFactories()) EXPECT_TRUE(sm.hasScene(scene)) << "room " << scene;

    // A hook converts to false while nothing is assigned to it. The hooks are tested for being set
    // and are not called.
    const auto& hooks = CharacterHooks::Get();
    const std::pair<const char*, bool> hooked[] = {
        {"setIsDuringEvent", bool(hooks.setIsDuringEvent)}, {"nearSearchPosition", bool(hooks.nearSearchPosition)},
        {"searchEventBegin", bool(hooks.searchEventBegin)}, {"controlWithheld", bool(hooks.controlWithheld)},
        {"moveAxes", bool(hooks.moveAxes)},                 {"activateController", bool(hooks.activateController)},
    };
    for (auto& [name, set] : hooked) EXPECT_TRUE(set) << "character hook " << name;

    // Scenes go before the directory, so no loaded object outlives the data it was started with.
    sm.clearAll();
    fs::remove_all(dir);
}
