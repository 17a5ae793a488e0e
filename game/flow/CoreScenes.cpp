#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/UI.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Scenes.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"

namespace {
constexpr int COVER_SORT_ORDER = 10000;  // above every window

void BuildMaster(ke::Scene& scene) {
    auto& tmObject = scene.createObject("TransitionManager");
    auto& cover = tmObject.addChild("Canvas");
    auto& canvas = cover.addComponent<ke::Canvas>();
    canvas.sortOrder = COVER_SORT_ORDER;
    cover.addComponent<ke::CanvasGroup>();
    cover.addComponent<ke::UIRect>(ke::Rect{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT});
    cover.addComponent<FullScreenRect>();
    cover.addComponent<ke::Image>().color = ke::Color::rgb8(8, 6, 14);
    tmObject.addComponent<TransitionManager>();
    scene.createObject("SaveDataManager").addComponent<SaveDataManager>();
    scene.createObject("PlayerManager").addComponent<PlayerManager>();
    for (auto& extra : SceneRegistry::Get().masterExtras) extra(scene);
    // Last: its start-up sequence runs on the first frame, once everything above exists.
    scene.createObject("GameManager").addComponent<GameManager>();
}

void BuildCompanion(ke::Scene& scene, const std::vector<std::function<void(ke::Scene&)>>& parts) {
    for (auto& part : parts) part(scene);
}
}  // namespace

void RegisterCoreScenes() {
    auto& sm = ke::SceneManager::instance();
    auto& reg = SceneRegistry::Get();
    sm.registerScene(SceneName::MASTER, BuildMaster);
    sm.registerScene(SceneName::UI, [&reg](ke::Scene& s) { BuildCompanion(s, reg.uiParts); });
    sm.registerScene(SceneName::TALK, [&reg](ke::Scene& s) { BuildCompanion(s, reg.talkParts); });
    for (auto& [name, builder] : reg.stories) sm.registerScene(name, builder);
}

void RegisterGameScenes() { RegisterCoreScenes(); }
