/*
 * Plays the celebration as a cutscene without input. The constructor ties names to the movements
 * and gestures of the figures, so that the dialogue block can set them off in its own time. Enter
 * fixes the camera, hides the player and starts that block only once the screen has cleared. The
 * scene is left through エンディング1へ, which is reached either by its own handler or from the middle of
 * 祝福.
 */
#include "game/story/endings/Ending_0.hpp"

#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/endings/WatchedScene.hpp"

namespace {
using Emotion = OnceEmotions::Type;
}  // namespace

Ending_0::Ending_0() {
    // The walk's task is handed back to the caller, so it can be waited for; 祝福 below is started
    // on the stage instead and its handler returns at once.
    Handler("王様移動", [this]() -> ke::Task { return 王様移動(); });
    Handler("全員驚き", [this] { 全員驚き(); });
    Handler("祝福", HandlerEnd::ChangesScene(), [this] { startTask(祝福()); });
    Handler("エンディング1へ", HandlerEnd::ChangesScene(), [this] { エンディング1へ(); });
    FigureGestures(*this, "_king").Emotions("ShowKingEmotion", {Emotion::Find, Emotion::Bikkuri, Emotion::Dots});
    FigureGestures(*this, "_hero").OneJump("OneJumpHero").Jump("JumpHero").Emotions("ShowHeroEmotion", {Emotion::Find});
    FigureGestures(*this, "_fighter").OneJump("OneJumpFighter").Emotions("ShowFighterEmotion", {Emotion::Find, Emotion::Dots});
}

ke::Task Ending_0::Enter() {
    if (auto* cam = CameraController::InstanceIfPresent()) {
        // Following is dropped before the position is set, since a target still being followed
        // could pull the camera away again.
        cam->DestroyTargetInfo();
        cam->SetPosition(_initialCameraPosition->position());
    }
    Endings::HidePlayerAndControls(*this);
    co_await FadeOut(3);
    FlowchartStart(チャート_0);
}

ke::Task Ending_0::王様移動() {
    co_await _king->MoveY(3.25f, Character::Speed::SLOW);
    _king->ChangeAnimation(CharacterDirection::DOWN, Character::Status::IDLE);
}

void Ending_0::全員驚き() {
    FigureEmotion(*_daijin, Emotion::Bikkuri, true);
    for (auto* who : {_hero.get(), _fighter.get(), _witch.get()}) who->Jump(1, 0.3f, 0.25f);
    for (auto* who : {_soldier0.get(), _soldier3.get(), _soldier4.get()}) FigureEmotion(*who, Emotion::Bikkuri, false);
    for (auto* who : {_soldier1.get(), _soldier2.get(), _soldier5.get()}) who->Jump(1, 0.3f, 0.25f);
}

ke::Task Ending_0::祝福() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(AUDIO::SE_EFFECT_CHEER);
    // Balloons come in waves: the minister and three soldiers at 0 seconds, the other three
    // soldiers at 2, the first group again at 4. The change of scene is asked for at 2, so this
    // scene must outlive that request by 2 seconds for the last wave to show.
    for (auto* who : {_daijin.get(), _soldier0.get(), _soldier3.get(), _soldier4.get()}) FigureEmotion(*who, Emotion::Find, true);
    co_await ke::wait(2);
    エンディング1へ();  // the cover closes while the cheering goes on
    for (auto* who : {_soldier1.get(), _soldier2.get(), _soldier5.get()}) FigureEmotion(*who, Emotion::Find, true);
    co_await ke::wait(2);
    for (auto* who : {_daijin.get(), _soldier0.get(), _soldier3.get(), _soldier4.get()}) FigureEmotion(*who, Emotion::Find, true);
}

void Ending_0::エンディング1へ() {
    if (auto* events = EventManager::InstanceIfPresent()) events->SetIsDuringEvent(false);
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::ENDING_1_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::ENDING_1, 5, 1.5f);
}

static const RoomRegistration<Ending_0> registration{SceneName::ENDING_0};
