#include "game/stage/Events.hpp"

#include "engine/core/Log.hpp"
#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"

namespace {
void PlaySe(const std::string& clip) {
    if (clip.empty()) return;
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(clip);
}
}  // namespace

void HandlerList::Invoke() const {
    Stage* stage = Stage::Current();
    for (const auto& name : names) {
        if (!stage || !stage->CallHandler(name)) ke::Log::error("no room handler named " + name);
    }
}

// --- reaching areas -------------------------------------------------------------------------------

void ReachingEvent::Active() {
    gameObject().setActive(true);
    _isBehavior = true;
}

void ReachingEvent::Inactive() {
    gameObject().setActive(false);
    _isBehavior = false;
}

void ReachingEvent::Reached(ke::Collider2D& other) {
    if (!_isBehavior || !other.compareTag(Tag())) return;
    ++_timesReached;
    events.Invoke();
}

// --- search spots ---------------------------------------------------------------------------------

void SearchEvent::Inactive() {
    _isBehavior = false;
    if (auto* p = PlayerManager::Current()) p->RoopEmotions()->Hide();
}

void SearchEvent::onTriggerEnter2D(ke::Collider2D& other) {
    if (!_isBehavior) {
        ke::Log::line(gameObject().name() + ": search spot is disarmed");
        return;
    }
    if (!other.compareTag("PlayerHit")) return;
    auto* em = EventManager::Instance();
    em->SetSearchEvent(this);
    em->SetNearEventPosition(gameObject());
}

void SearchEvent::onTriggerStay2D(ke::Collider2D& other) {
    if (!_isBehavior || !other.compareTag("PlayerHit")) return;
    auto* p = PlayerManager::Current();
    auto* em = EventManager::Instance();
    if (!p || p->IsShowingEmotion() || em->IsDuringEvent()) return;
    if (!em->NearSearchEvent()) {
        em->SetSearchEvent(this);
        em->SetNearEventPosition(gameObject());
    }
    if (EmotionType >= 0) p->RoopEmotions()->Show(static_cast<RoopEmotions::Type>(EmotionType));
}

void SearchEvent::onTriggerExit2D(ke::Collider2D& other) {
    if (!other.compareTag("PlayerHit") || !_isBehavior) return;
    if (auto* p = PlayerManager::Current()) p->RoopEmotions()->Hide();
    auto* em = EventManager::Instance();
    em->ClearSearchEvent();
    em->ClearSearchEventPosition();
}

// --- doors and walk-in spots ----------------------------------------------------------------------

std::string Destination::GetTargetScene() const {
    return sceneOverride.empty() ? Transition::GetTargetSceneValue(TargetScene) : sceneOverride;
}

void DoorEvent::Open() {
    _isOpen = true;
    // The door's animator shows it open ("IsOpen" is the open state of door sprites).
    if (auto* a = gameObject().getComponentInChildren<ke::Animator>()) {
        if (a->hasState(OPEN_KEY)) a->play(OPEN_KEY);
        else if (a->hasState("Open")) a->play("Open");
    }
}

void DoorEvent::PlayOpenDoorSe() const { PlaySe(destination.SeBeforeTransition); }
void DoorEvent::PlayCloseDoorSe() const { PlaySe(destination.SeAfterTransition); }
void TransitionEvent::PlaySeBeforeTransition() const { PlaySe(destination.SeBeforeTransition); }
void TransitionEvent::PlaySeAfterTransition() const { PlaySe(destination.SeAfterTransition); }

void TransitionEvent::onTriggerEnter2D(ke::Collider2D& other) {
    if (!other.compareTag("PlayerHit") || _used) return;
    _used = true;  // one change per spot: the room is left
    GameManager::Instance()->PreTransition();
    auto* pm = PlayerManager::Instance();
    pm->SetInitialPosition(destination.GetTargetPosition());
    pm->SetInitialDirection(destination.InitialDirection);
    auto* tm = TransitionManager::Instance();
    std::string before = destination.SeBeforeTransition, after = destination.SeAfterTransition;
    tm->FadeInStartedOnceAction += [before] { PlaySe(before); };
    tm->FadeOutStartedOnceAction += [after] { PlaySe(after); };
    if (destination.IsFadeOutBgm)
        if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1.0f);
    tm->FadeInTransition(destination.GetTargetScene(), 0.5f, 0.25f);
}
