#include "game/core/TitleSceneManager.hpp"

#include "engine/platform/Renderer.hpp"
#include "engine/ui/UI.hpp"
#include "game/core/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/Transition.hpp"
#include "game/core/TransitionManager.hpp"

void TitleSceneManager::start() {
    GameManager::Instance()->SetActiveScene(SceneName::TITLE);
    startTask(Reveal());
}

ke::Task TitleSceneManager::Reveal() {
    co_await TransitionManager::Instance()->FadeOutSteps(REVEAL_DURATION);
    _revealed = true;
}

void RegisterTitleScene() {
    SceneRegistry::Get().stories[SceneName::TITLE] = [](ke::Scene& scene) {
        auto& root = scene.createObject("TitleCanvas");
        root.addComponent<ke::Canvas>().sortOrder = 0;
        root.addComponent<ke::UIRect>(ke::Rect{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT});
        root.addComponent<ke::Image>().color = ke::Color::rgb8(28, 22, 48);
        scene.createObject("TitleSceneManager").addComponent<TitleSceneManager>();
    };
}
