/*
 * Plays the greeting as a chain of tasks: Build places the chicken, Start reveals the meadow,
 * walks the chicken in and starts the dialogue, and from there the dialogue drives the scene
 * through the handlers registered in the constructor. HideChicken sends the figure off and ends in
 * GoNext, which alone names the next scene and can also be called from the dialogue directly.
 */
#include "game/story/prologue/PreOpening.hpp"

#include "engine/gfx/Atlas.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/prologue/Prologue.hpp"

using Prologue::Emotion;
using Speed = Character::Speed;

namespace {
constexpr ke::Vec2 CHICKEN_START{7.5f, -0.2f};  // just beyond the right edge of the view
}  // namespace

PreOpening::PreOpening() {
    // Started, not awaited: the handler returns at once while the walk-off carries on.
    Handler("HideChicken", [this] { startTask(HideChicken()); });
    Handler("GoNext", [this] { GoNext(); });
    FigureGestures(*this, "_chicken").Jump("JumpChicken").Emotions("ShowChickenEmotion", {Emotion::Find, Emotion::Dots, Emotion::Heart});
}

void PreOpening::Build(ke::Scene&) {
    if (Objects()) {
        auto& meadow = Objects()->addChild("_backdrop");
        meadow.addComponent<ke::SpriteRenderer>(ke::Atlases::findFrame("preopening_backdrop"), ke::SortingLayer::Background);
    }
    // _chicken stays null without a Characters() root; the tasks below test for that, so the scene
    // then runs on without its figure.
    if (Characters()) _chicken = &CreateNpc(*Characters(), "_chicken", "Chicken", CHICKEN_START, CharacterDirection::LEFT,
                                            Character::Status::WALK);
}

ke::Task PreOpening::Start() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlayBGM("Title_a");
    // Invisible before the reveal, so that ShowCharacter can fade it in while it walks from x 7.5
    // to 0.
    if (_chicken) _chicken->Fade(0, 0);
    co_await Reveal(1);  // the greeting waits for the screen to be fully uncovered
    co_await ShowCharacter();
    FlowchartStart(CHART_0);
}

ke::Task PreOpening::ShowCharacter() {
    if (!_chicken) co_return;
    _chicken->Fade(1, 1.5f);
    co_await _chicken->MoveX(0, Speed::NORMAL);
    _chicken->ChangeAnimation(CharacterDirection::DOWN, Character::Status::IDLE);
    co_await ke::wait(1);
}

ke::Task PreOpening::HideChicken() {
    if (_chicken) {
        // Not awaited, so the wait of 2 runs alongside the walk and the fade follows the clock,
        // not the arrival at x -5.
        _chicken->startTask(_chicken->MoveX(-5, Speed::NORMAL));
        co_await ke::wait(2);
        _chicken->Fade(0, 3);
    }
    GoNext();  // the cover closes while the chicken is still fading
}

void PreOpening::GoNext() {
    GoTo(SceneName::OPENING_COURTYARD, CharacterPosition::OPENING_KINGS_THRONE_INIT, CharacterDirection::DOWN, 2, 0.5f);
}

static const StorySceneRegistration<PreOpening> registration{SceneName::PRE_OPENING};
