/*
 * Plays the praise scene if its event is pending and otherwise opens the room for free play. Enter
 * sets the stage under the cover and starts the block お褒めの言葉 through a handler; the gestures
 * registered in the constructor serve that talk. お褒めのお言葉_終了 then brings the two heroes together,
 * removes the event and closes the cover, and TransitionNext leads back to the hall.
 */
#include "game/story/ground_floor/Castle_1F_KingsThrone.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/Constants.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/characters/Emotions.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using Speed = Character::Speed;
using Emotion = OnceEmotions::Type;
namespace Anim = Constants::CharacterAnimation;
}  // namespace

Castle_1F_KingsThrone::Castle_1F_KingsThrone() {
    Handler("お褒めのお言葉_準備", [this] { お褒めのお言葉_準備(); });
    Handler("お褒めのお言葉_開始", HandlerEnd::StartsBlock(お褒めの言葉), [this] { FlowchartStart(お褒めの言葉); });
    Handler("お褒めのお言葉_終了", HandlerEnd::ChangesScene(), [this] { startTask(お褒めのお言葉_終了()); });
    Handler("TransitionNext", HandlerEnd::ChangesScene(), [this] { TransitionNext(); });
    // The balloons the praise shows (each with its sound), the hops and the minister's turns.
    FigureGestures(*this, "_king").Jump("JumpKing").Emotions("ShowKingEmotion", {Emotion::Bikkuri, Emotion::Find, Emotion::Dots});
    FigureGestures(*this, "_daijin")
        .Jump("JumpDaijin")
        .Emotions("ShowDaijinEmotion", {Emotion::Bikkuri, Emotion::Find, Emotion::Hirameki, Emotion::Dots})
        .Face("DaijinChangeDirectionUp", CharacterDirection::UP)
        .Face("DaijinChangeDirectionRight", CharacterDirection::RIGHT);
    FigureGestures(*this, "_fighter").Emotions("ShowFighterEmotion", {Emotion::Dots});
}

ke::Task Castle_1F_KingsThrone::Enter() {
    const bool praise = HasEvent(EventName::お褒めの言葉をもらう);
    // The king and the minister receive the heroes here; otherwise they are upstairs.
    _fighter->SetActive(false);
    _king->SetActive(praise);
    _daijin->SetActive(praise);
    // This has to follow the line that switches the fighter off, because the preparation switches
    // him on again; the other way round he would be missing from the praise.
    if (praise) CallHandler("お褒めのお言葉_準備");
    // The screen clears slowly, in 3 seconds, for the praise and in half a second for an ordinary
    // visit.
    co_await FadeOut(praise ? 3.0f : 0.5f);
    if (praise) CallHandler("お褒めのお言葉_開始");
    else GameStart();
}

void Castle_1F_KingsThrone::お褒めのお言葉_準備() {
    _fighter->SetActive(true);
    if (auto* p = Player()) {
        p->ChangePosition({0, 1});
        p->ChangeDirection(CharacterDirection::UP);
        p->ChangeAnimation(Anim::IDLE_UP);
    }
    if (auto* cam = CameraController::InstanceIfPresent()) {
        // The camera stops following first; otherwise it could leave the fixed position set next.
        cam->DestroyTargetInfo();
        cam->SetPosition(_cameraPosition->position());
    }
}

ke::Task Castle_1F_KingsThrone::お褒めのお言葉_終了() {
    // Sigurd steps over to Rain and goes along with him from now on.
    _fighter->ChangeAnimation(CharacterDirection::LEFT, Character::Status::IDLE);
    co_await ke::wait(0.5);
    // The 0 is the x that お褒めのお言葉_準備 gave the player, and the step is waited for, so the fighter
    // disappears only once it has ended.
    co_await _fighter->MoveX(0, Speed::NORMAL);
    _fighter->SetActive(false);
    co_await ke::wait(0.5);
    auto* p = Player();
    if (p) {
        p->ChangeDirection(CharacterDirection::DOWN);
        p->ChangeAnimation(Anim::IDLE_DOWN);
    }
    co_await ke::wait(0.5);
    if (p) {
        p->startTask(p->MoveY(-3, Speed::NORMAL));  // cut off by the change of scene if it has not ended
        p->SetWasActivateAfterEvent(false);
    }
    // Without this the next visit would find the event still pending and play the praise again.
    RemoveEvent(EventName::お褒めの言葉をもらう);
    // Waited for, so TransitionNext runs with the cover already closed.
    co_await FadeIn(3);
    CallHandler("TransitionNext");
}

void Castle_1F_KingsThrone::TransitionNext() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->UnmuteBGM();
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::CASTLE_1F_CENTER, 3, 0.5f);
}

static const RoomRegistration<Castle_1F_KingsThrone> registration{SceneName::CASTLE_1F_KINGS_THRONE};
