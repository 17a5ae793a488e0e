#include "game/flow/GameManager.hpp"

#include <SDL.h>

#include "engine/core/Log.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/tween/Tween.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"

void GameManager::awake() {
    SingletonBehaviour<GameManager>::awake();
    // Every tween that names no ease is linear.
    ke::Tweens::setDefaultEase(ke::Ease::Linear);
}

void GameManager::start() { startTask(StartUp()); }

ke::Task GameManager::LoadSceneIfNeeded(const char* name) {
    auto& scenes = ke::SceneManager::instance();
    if (scenes.isLoaded(name)) co_return;
    auto done = scenes.loadAdditive(name);
    // The condition is a named local: it must outlive the suspension it is checked across.
    std::function<bool()> loaded = [done] { return *done; };
    co_await ke::until(loaded);
}

ke::Task GameManager::StartUp() {
    // 1. Covered at once. The fade-in events fire before we subscribe, so this cover saves nothing.
    TransitionManager::Instance()->CoverImmediatelyDisplay();
    // 2. Progress and settings.
    SaveDataManager::Instance()->Initialize();
    // 3. Frame rate.
    _frameRate = 60;
    ke::App::instance().setTargetFrameRate(_frameRate);
    // 4-6. Audio, analytics, camera.
    for (auto& step : GameHooks::Get().startUpServices) step();
    // 7. The UI scene, then the controllers and the UI manager.
    co_await LoadSceneIfNeeded(SceneName::UI);
    for (auto& step : GameHooks::Get().afterUiLoaded) step();
    // 8. The talk scene, then the talk manager.
    co_await LoadSceneIfNeeded(SceneName::TALK);
    for (auto& step : GameHooks::Get().afterTalkLoaded) step();
    // 9. Fade events.
    auto* tm = TransitionManager::Instance();
    tm->FadeInStarted += [this] { FadeInStarted(); };
    tm->FadeInFinished += [this] { FadeInFinished(); };
    tm->FadeOutStarted += [this] { FadeOutStarted(); };
    tm->FadeOutFinished += [this] { FadeOutFinshed(); };
    _startUpFinished = true;
    // 10. The title, without waiting: it reveals the screen itself.
    auto& scenes = ke::SceneManager::instance();
    if (!scenes.isLoaded(SceneName::TITLE)) scenes.loadAdditive(GameHooks::Get().firstScene.empty() ? SceneName::TITLE : GameHooks::Get().firstScene);
}

void GameManager::update() {
    // The phone's back key sends the app to the background; it never quits or navigates back.
    if (ke::Input::instance().keyPressed(SDLK_ESCAPE) || ke::Input::instance().keyPressed(SDLK_AC_BACK))
        ke::App::instance().moveTaskToBack();
    for (auto& step : GameHooks::Get().everyFrame) step();
}

void GameManager::SetActiveScene(const std::string& sceneName) { ke::SceneManager::instance().setActiveScene(sceneName); }

void GameManager::PreTransition() {
    for (auto& step : GameHooks::Get().preTransition) step();
    if (auto* pm = PlayerManager::InstanceIfPresent()) pm->RemovePlayerInfo();
}

void GameManager::FadeInFinished() {
    for (auto& step : GameHooks::Get().onCovered) step();  // camera reset
    SaveDataManager::Instance()->GameData().Save();
    // Free what nothing uses any more while nobody can see the pause.
    ke::Renderer::instance().clearTextureCache();
}
