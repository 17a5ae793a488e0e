#pragma once
// The trigger areas of a room: reaching areas (walk into them), search spots (face them and press
// search), doors (opened by the room) and walk-in transition spots (walk into them to change room).
// What an area does is a list of room handlers named in the map.
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/core/Transition.hpp"

// Handler names set on an area, run in order on the room script of the active story scene.
struct HandlerList {
    std::vector<std::string> names;
    void Invoke() const;
    bool empty() const { return names.empty(); }
};

class ReachingEvent : public ke::Component, public ke::TriggerListener, public ke::CollisionListener {
public:
    HandlerList events;
    void Active();
    void Inactive();
    bool IsBehavior() const { return _isBehavior; }
    // How many times the area has called its handlers.
    int TimesReached() const { return _timesReached; }
    void onTriggerEnter2D(ke::Collider2D& other) override { Reached(other); }
    void onCollisionEnter2D(ke::Collider2D& other) override { Reached(other); }

protected:
    virtual const char* Tag() const { return "Player"; }

private:
    void Reached(ke::Collider2D& other);
    bool _isBehavior = true;
    int _timesReached = 0;
};

class NpcReachingEvent : public ReachingEvent {
protected:
    const char* Tag() const override { return "NPC"; }
};

class SearchEvent : public ke::Component, public ke::TriggerListener {
public:
    HandlerList _event;
    int EmotionType = -1;  // RoopEmotions.Type: None -1, Bikkuri 0, Question 1, Talk 2

    const HandlerList& Event() const { return _event; }
    void Active() { _isBehavior = true; }
    void Inactive();
    bool IsBehavior() const { return _isBehavior; }

    void onTriggerEnter2D(ke::Collider2D& other) override;
    void onTriggerStay2D(ke::Collider2D& other) override;
    void onTriggerExit2D(ke::Collider2D& other) override;

private:
    bool _isBehavior = true;
};

// What doors and walk-in spots share: the destination and the sounds around the change.
struct Destination {
    Transition::TargetScene TargetScene = Transition::TargetScene::CASTLE_1F_CENTER;
    Transition::TargetPosition TargetPosition = Transition::TargetPosition::NOTHING;
    CharacterDirection InitialDirection = CharacterDirection::DOWN;
    std::string SeBeforeTransition, SeAfterTransition;  // clip names, empty for none
    bool IsFadeOutBgm = false;
    std::string sceneOverride;  // development maps lead to scenes outside the target table
    std::string closedLine;     // said while the scene is not in the game; empty: the shared line

    std::string GetTargetScene() const;
    ke::Vec2 GetTargetPosition() const { return Transition::GetTargetPositionValue(TargetPosition); }
};

class DoorEvent : public ke::Component {
public:
    static constexpr const char* OPEN_KEY = "IsOpen";
    Destination destination;

    void Active() { gameObject().setActive(true); }
    void Inactive() { gameObject().setActive(false); }
    void Open();
    bool IsOpen() const { return _isOpen; }
    void PlayOpenDoorSe() const;
    void PlayCloseDoorSe() const;
    std::string GetTargetScene() const { return destination.GetTargetScene(); }
    ke::Vec2 GetTargetPosition() const { return destination.GetTargetPosition(); }
    CharacterDirection InitialDirection() const { return destination.InitialDirection; }
    bool IsFadeOutBgm() const { return destination.IsFadeOutBgm; }

private:
    bool _isOpen = false;
};

class TransitionEvent : public ke::Component, public ke::TriggerListener {
public:
    Destination destination;
    void PlaySeBeforeTransition() const;
    void PlaySeAfterTransition() const;
    void onTriggerEnter2D(ke::Collider2D& other) override;
    bool Used() const { return _used; }

private:
    bool _used = false;
};
