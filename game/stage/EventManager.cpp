#include "game/stage/EventManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Player.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"


SearchEvent* EventManager::NearSearchEvent() const { return _nearAlive.expired() ? nullptr : _nearSearchEvent; }

void EventManager::SetSearchEvent(SearchEvent* searchEvent) {
    _nearSearchEvent = searchEvent;
    _nearAlive = searchEvent ? searchEvent->aliveToken() : ke::AliveToken{};
}

void EventManager::ClearSearchEvent() { SetSearchEvent(nullptr); }

void EventManager::SetNearEventPosition(ke::GameObject& object) {
    auto* c = object.getComponent<ke::Collider2D>();
    _nearSearchEventPosition = c ? c->bounds().center() : ke::Vec2{0, 0};
}

void EventManager::SearchEventBegin() {
    if (auto* e = NearSearchEvent()) e->Event().Invoke();
}

void EventManager::InactiveNearEvent() {
    auto* e = NearSearchEvent();
    if (!e) {
        ke::Log::line("NearSearchEventは存在しません。");
        return;
    }
    ke::Log::line(e->gameObject().name() + "inactiveにします。");
    e->Inactive();
}

void EventManager::ActiveNearEvent() {
    auto* e = NearSearchEvent();
    if (!e) {
        ke::Log::line("NearSearchEventは存在しません。");
        return;
    }
    ke::Log::line(e->gameObject().name() + "activeにします。");
    e->Active();
}

void EventManager::ChangeNPCDirectionToPlayer() {
    auto* e = NearSearchEvent();
    if (!e) return;
    if (auto* npc = e->gameObject().getComponent<Npc>()) npc->ChangeDirectionToPlayer();
    else if (e->gameObject().parent())
        if (auto* owner = e->gameObject().parent()->getComponent<Npc>()) owner->ChangeDirectionToPlayer();
}

void EventManager::ActivateEventSystem() { ke::UISystem::instance().setEnabled(true); }
void EventManager::InactivateEventSystem() { ke::UISystem::instance().setEnabled(false); }
void EventManager::ResetEventSystem() {
    InactivateEventSystem();
    ActivateEventSystem();
}

void EventManager::EventStartPreparation() {
    _isDuringEvent = true;
    InactivateEventSystem();
    InactiveNearEvent();
    if (auto* p = PlayerManager::Current()) {
        p->Inactive();
        p->RoopEmotions()->Hide();
        p->ChangeDirectionToEvent();
    }
}

void EventManager::EventEndPreparation() {
    ActivateEventSystem();
    ClearSearchEvent();
    ClearSearchEventPosition();
    if (auto* p = PlayerManager::Current()) p->Active();
    _isDuringEvent = false;
}
