#include "game/story/endings/EndRoll.hpp"

#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Transition.hpp"
#include "game/services/AnalyticsManager.hpp"
#include "game/stage/StageCommands.hpp"

namespace {
using Speed = Character::Speed;
using Emotion = OnceEmotions::Type;

// `CameraMoveX X [EASE]`: the camera's move at the scene's camera speed, waited for.
ke::Task CameraMove(bool horizontal, HandlerArgs a, CameraController::Speed speed) {
    auto* cam = CameraController::InstanceIfPresent();
    if (!cam || a.empty()) co_return;
    const float to = std::stof(a[0]);
    const ke::Ease ease = a.size() > 1 ? EaseNamed(a[1]).value_or(ke::Ease::Linear) : ke::Ease::Linear;
    if (horizontal) co_await cam->MoveX(to, speed, ease);
    else co_await cam->MoveY(to, speed, ease);
}
}  // namespace

EndRoll::EndRoll() {
    Handler("HideChicken", [this] { startTask(HideChicken()); });
    Handler("GoTitle", [this] { GoTitle(); });
    Handler("CameraMoveX", [this](const HandlerArgs& a) -> ke::Task { return CameraMove(true, a, CameraSpeed); });
    Handler("CameraMoveY", [this](const HandlerArgs& a) -> ke::Task { return CameraMove(false, a, CameraSpeed); });
    FigureGestures(*this, "_chicken").Jump("JumpChicken").Emotions("ShowChickenEmotion", {Emotion::Find, Emotion::Dots, Emotion::Heart});
}

void EndRoll::Build(ke::Scene&) {
    if (Canvas()) _parts = ClosingRoll::Make(*Canvas());
    if (Characters()) _chicken = &CreateNpc(*Characters(), "_chicken", "Chicken", ClosingRoll::CHICKEN_START, CharacterDirection::LEFT);
}

ke::Task EndRoll::Start() {
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->DestroyTargetInfo();
        cam->SetPosition({0, 0});
    }
    if (_chicken) _chicken->Fade(0, 0);
    co_await Reveal(3);
    if (auto* analytics = AnalyticsManager::InstanceIfPresent()) analytics->AnalyticsGameClear();
    co_await EndRollStart();
}

ke::Task EndRoll::EndRollStart() {
    if (_parts.roll) co_await ClosingRoll::Roll(*_parts.roll, ROLL_SECONDS);
    if (_parts.picture) co_await ClosingRoll::ShowPicture(*_parts.picture);
    if (_chicken) co_await ClosingRoll::ChickenEnters(*_chicken, Speed::NORMAL);
    FlowchartStart(チャート_0);
}

ke::Task EndRoll::HideChicken() {
    if (_chicken) {
        _chicken->startTask(_chicken->MoveX(-5, Speed::NORMAL));
        co_await ke::wait(2);
        _chicken->Fade(0, 3);
    }
    GoTitle();  // the cover closes while the chicken is still fading
}

void EndRoll::GoTitle() { GoTo(SceneName::TITLE, {0, 0}, CharacterDirection::DOWN, 5, 1); }

static const StorySceneRegistration<EndRoll> registration{SceneName::END_ROLL};
