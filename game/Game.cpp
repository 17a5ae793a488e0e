#include "game/Game.hpp"

#include "engine/audio/Audio.hpp"
#include "game/audio/AudioManager.hpp"

#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/input/Controllers.hpp"

#include "engine/core/Time.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/platform/App.hpp"
#include "engine/ui/UI.hpp"

#include "game/flow/GameManager.hpp"
#include "game/flow/Scenes.hpp"
#include "game/core/StateDump.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/devtools/DevTools.hpp"
#include "game/services/Services.hpp"
#include "game/ui/MenuController.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/ui/UIManager.hpp"
#include "game/stage/StageRegistration.hpp"

namespace {
void RegisterDumpSections() {
    auto& d = StateDump::Get();
    d.Add("scenes", [] { return ke::SceneManager::instance().loadedNames(); });
    d.Add("activeScene", [] { return ke::SceneManager::instance().activeScene(); });
    d.Add("fade", [] {
        auto* tm = TransitionManager::InstanceIfPresent();
        return nlohmann::json{{"alpha", tm ? tm->CoverAlpha() : 0.0f}, {"isFade", tm ? tm->IsFade() : false}};
    });
    auto game = []() -> GameData* {
        auto* s = SaveDataManager::InstanceIfPresent();
        return s && s->IsReady() ? &s->GameData() : nullptr;
    };
    d.Add("quests", [game] { return game() ? nlohmann::json(game()->CompletedQuestsInOrder()) : nlohmann::json::array(); });
    d.Add("items", [game] { return game() ? nlohmann::json(game()->ItemData) : nlohmann::json::array(); });
    d.Add("events", [game] { return game() ? nlohmann::json(game()->EventData) : nlohmann::json::array(); });
    d.Add("character", [game] { return game() ? nlohmann::json(game()->PlayableCharacter) : nlohmann::json(nullptr); });
    d.Add("saves", [game] { return game() ? game()->SaveCount() : 0; });
    d.Add("config", [] {
        auto* s = SaveDataManager::InstanceIfPresent();
        if (!s || !s->IsReady()) return nlohmann::json::object();
        auto& c = s->ConfigData();
        return nlohmann::json{{"FirstAppOpen", c.FirstAppOpen}, {"BgmVolume", c.BgmVolume}, {"SeVolume", c.SeVolume}};
    });
}
}  // namespace

void Game::Setup() {
    static bool done = false;  // once per process: a second call would install every hook twice
    if (done) return;
    done = true;
    // The frame loop: touches reach the UI before the updates; physics runs in the fixed step.
    auto& app = ke::App::instance();
    app.preUpdateHooks.push_back([] { ke::UISystem::instance().route(); });
    app.fixedStepHooks.push_back([] { ke::PhysicsWorld::instance().step(static_cast<float>(ke::Time::FIXED_STEP)); });
    app.backgroundHooks.push_back([](bool away) { ke::Audio::setPaused(away); });  // no music while away
    RegisterAudio();
    RegisterTitleScene();
    RegisterStage();
    RegisterMenu();
    RegisterServices();
    DevTools::RegisterDevTools();
    RegisterDumpSections();
    RegisterCharacters();
    RegisterInput();
    RegisterUi();
    RegisterCamera();
    RegisterTalk();
    RegisterGameScenes();
}
