/*
 * Shows a closing sequence in two halves with a dialogue block between them. Enter prepares the
 * roll and the picture under the cover, and Phase_0 then plays roll, picture and the chicken's
 * entrance strictly one after another before it starts CHART_0. The handlers offer camera moves,
 * the store, a review request and Phase_1, which ends in EndEvent and the title.
 */
#include "game/story/endings/Ending_2.hpp"

#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/services/Services.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/endings/WatchedScene.hpp"

namespace {
using Speed = Character::Speed;
using Emotion = OnceEmotions::Type;
}  // namespace

Ending_2::Ending_2() {
    Handler("Phase_0", [this] { startTask(Phase_0()); });
    Handler("Phase_1", HandlerEnd::ChangesScene(), [this] { startTask(Phase_1()); });
    Handler("EndEvent", HandlerEnd::ChangesScene(), [this] { EndEvent(); });
    Handler("GoStore", [] { ReviewManager::GoStore(); });
    Handler("Review", [] {
        if (auto* review = ReviewManager::InstanceIfPresent()) review->RequestReview();
    });
    Handler("CameraMoveX", [this](const HandlerArgs& a) -> ke::Task {
        // Arguments arrive as text and both may be left out: none gives a move of 0, and a missing
        // or unknown ease name falls back to Linear. A first argument that is not a number makes
        // std::stof throw.
        const ke::Ease ease = a.size() > 1 ? EaseNamed(a[1]).value_or(ke::Ease::Linear) : ke::Ease::Linear;
        return CameraMoveX(a.empty() ? 0 : std::stof(a[0]), CameraSpeed, ease);
    });
    Handler("CameraMoveY", [this](const HandlerArgs& a) -> ke::Task {
        const ke::Ease ease = a.size() > 1 ? EaseNamed(a[1]).value_or(ke::Ease::Linear) : ke::Ease::Linear;
        return CameraMoveY(a.empty() ? 0 : std::stof(a[0]), CameraSpeed, ease);
    });
    FigureGestures(*this, "_chicken").Jump("JumpChicken").Emotions("ShowChickenEmotion", {Emotion::Find, Emotion::Dots, Emotion::Heart});
}

ke::Task Ending_2::Enter() {
    Endings::HidePlayerAndControls(*this);
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->DestroyTargetInfo();
        cam->SetPosition(_cameraPosition->position());
    }
    _parts = ClosingRoll::Make(StoryCanvas::Layer(gameObject(), "StoryCanvas"));
    // A fade to 0 in no time hides the chicken before the cover opens, so it is not standing there
    // during the roll.
    _chicken->Fade(0, 0);
    co_await FadeOut(3);
    CallHandler("Phase_0");
}

ke::Task Ending_2::Phase_0() {
    co_await ClosingRoll::Roll(*_parts.roll, ROLL_SECONDS);
    co_await ClosingRoll::ShowPicture(*_parts.picture);
    co_await ClosingRoll::ChickenEnters(*_chicken, Speed::SLOW);
    FlowchartStart(CHART_0);
}

ke::Task Ending_2::Phase_1() {
    // The chicken walks off slowly and fades on its way; the title comes back once it has faded.
    _chicken->startTask(_chicken->MoveX(-100, Speed::SLOW));
    // The walk is not waited for: 1.5 seconds of walking plus 1.5 of fading bring EndEvent 3
    // seconds after the start.
    co_await ke::wait(FADE_AFTER);
    _chicken->Fade(0, FADE_SECONDS);
    co_await ke::wait(FADE_SECONDS);
    EndEvent();
}

void Ending_2::EndEvent() {
    GameManager::Instance()->PreTransition();
    TransitionManager::Instance()->FadeInTransition(SceneName::TITLE, 3, 0.5f);
}

static const RoomRegistration<Ending_2> registration{SceneName::ENDING_2};
