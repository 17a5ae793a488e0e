/*
 * Plays the parade on timers alone, with no dialogue block to pace it. Enter sets the camera on
 * the hero and starts チャート_0 through its handler, so the walk and the clearing of the screen run
 * side by side. チャート_0 starts the three walks as separate tasks, calls the reactions by their
 * handler names, waits for the witch's walk to end and then sends everyone on before asking for
 * the staff roll.
 */
#include "game/story/endings/Ending_1.hpp"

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
using Speed = Character::Speed;

void Find(Npc& who) {
    if (auto* e = who.OnceEmotions()) e->Show(Emotion::Find, true);
}
}  // namespace

Ending_1::Ending_1() {
    Handler("チャート_0", [this] { startTask(チャート_0()); });
    Handler("ReachingEvent_0", [this] { Find(*_woman1); });
    Handler("ReachingEvent_1", [this] {
        _man->Jump(3, 0.3f, 0.25f);
        Find(*_woman0);
    });
    Handler("ReachingEvent_2", [this] { Find(*_oldMan); });
    Handler("ReachingEvent_3", [this] { _rival_hero->Jump(3, 0.3f, 0.25f); });
    Handler("ReachingEvent_4", [this] { Find(*_shounin); });
    Handler("エンドロールへ", HandlerEnd::ChangesScene(), [this] { エンドロールへ(); });
    FigureGestures(*this, "_hero").OneJump("OneJumpHero").Jump("JumpHero").Emotions("ShowHeroEmotion", {Emotion::Find});
    FigureGestures(*this, "_fighter").OneJump("OneJumpFighter").Emotions("ShowFighterEmotion", {Emotion::Find, Emotion::Dots});
}

ke::Task Ending_1::Enter() {
    Endings::HidePlayerAndControls(*this);
    if (auto* cam = CameraController::InstanceIfPresent()) cam->StartTargetFollowing(&_hero->gameObject());
    CallHandler("チャート_0");
    co_await FadeOut(3);  // the parade is already under way as the screen clears
}

ke::Task Ending_1::チャート_0() {
    // The party's walk down the road; the reactions keep their own rhythm meanwhile.
    bool walked = false;
    _hero->startTask(_hero->MoveY(-8, Speed::NORMAL));
    _fighter->startTask(_fighter->MoveY(-7, Speed::NORMAL));
    // The lambda captures nothing and takes its pointers as parameters: parameters are kept in the
    // coroutine, while captures would be lost with the temporary lambda at the end of this
    // statement. The flag it writes lives in チャート_0, which does not pass the loop below until it
    // is set.
    _witch->startTask([](Npc* witch, bool* done) -> ke::Task {
        co_await witch->MoveY(-7, Speed::NORMAL);
        if (auto* cam = CameraController::InstanceIfPresent()) cam->DestroyTargetInfo();
        *done = true;
    }(_witch.get(), &walked));
    co_await ke::wait(3);
    // Each number is the pause after a reaction. Counted from the start of the walk, the reactions
    // fall at 3, 5, 7, 9 and 10 seconds; the closing 0 skips the wait.
    for (auto [handler, pause] : {std::pair{"ReachingEvent_0", 2.f}, {"ReachingEvent_1", 2.f}, {"ReachingEvent_2", 2.f},
                                  {"ReachingEvent_3", 1.f}, {"ReachingEvent_4", 0.f}}) {
        CallHandler(handler);
        if (pause > 0) co_await ke::wait(pause);
    }
    while (!walked) co_await ke::nextFrame();
    co_await ke::wait(1);
    // Soldier 1 leads the way on out of the town.
    _soldier1->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(1.5);
    _soldier1->ChangeAnimation(CharacterDirection::DOWN, Character::Status::WALK);
    co_await ke::wait(0.5);
    _soldier1->startTask(_soldier1->MoveY(-12.5f, Speed::FAST));
    co_await ke::wait(1);
    // The camera let go of its target when the witch's first walk ended, so it no longer goes
    // along with the hero on this second one.
    _hero->startTask(_hero->MoveY(-14, Speed::NORMAL));
    _fighter->startTask(_fighter->MoveY(-13, Speed::NORMAL));
    _witch->startTask(_witch->MoveY(-13, Speed::NORMAL));
    co_await ke::wait(3);
    エンドロールへ();
}

void Ending_1::エンドロールへ() {
    if (auto* events = EventManager::InstanceIfPresent()) events->SetIsDuringEvent(false);
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::ENDING_1_INIT, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::END_ROLL, 5, 1.5f);
}

static const RoomRegistration<Ending_1> registration{SceneName::ENDING_1};
