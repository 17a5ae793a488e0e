#pragma once
// Keeps the search spot the player faces, whether an event is running, and switches the UI's
// touch input on and off.
#include <string>

#include "engine/core/Math.hpp"
#include "game/core/SingletonBehaviour.hpp"

class SearchEvent;

class EventManager : public SingletonBehaviour<EventManager> {
public:
    SearchEvent* NearSearchEvent() const;
    ke::Vec2 NearSearchEventPosition() const { return _nearSearchEventPosition; }
    bool IsDuringEvent() const { return _isDuringEvent; }

    void SetSearchEvent(SearchEvent* searchEvent);
    void ClearSearchEvent();
    void SetNearEventPosition(ke::GameObject& object);
    void ClearSearchEventPosition() { _nearSearchEventPosition = {0, 0}; }
    void SearchEventBegin();
    void InactiveNearEvent();
    void ActiveNearEvent();
    void SetIsDuringEvent(bool isDuring) { _isDuringEvent = isDuring; }
    void ChangeNPCDirectionToPlayer();
    void ActivateEventSystem();
    void InactivateEventSystem();
    void ResetEventSystem();
    void EventStartPreparation();
    void EventEndPreparation();

private:
    SearchEvent* _nearSearchEvent = nullptr;
    ke::AliveToken _nearAlive;
    ke::Vec2 _nearSearchEventPosition{0, 0};
    bool _isDuringEvent = false;
};
