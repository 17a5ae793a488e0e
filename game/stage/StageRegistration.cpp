/*
 * Connects the stage code to the shared registries the rest of the game calls through, and builds
 * a JSON snapshot of the current room for the state dump. RegisterStage runs once and fills those
 * singletons with lambdas that capture nothing. Each lambda looks up the current stage or manager
 * when it is called, so none of them has to exist at registration and a replaced one is picked up
 * by itself. RoomState is one such callback: it reads the live scene afresh on every call and
 * keeps nothing between calls.
 */
#include "game/stage/StageRegistration.hpp"

#include "engine/core/Time.hpp"
#include "engine/physics/Collider2D.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "engine/gfx/Animator.hpp"
#include "game/characters/Character.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/stage/StageServices.hpp"
#include "game/stage/ClosedWay.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/FrozenWatch.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/TestMap.hpp"

namespace {
// Gives JSON null when no stage is current. Otherwise every group key is present, as an empty
// object if the room has nothing of that kind, so a reader can index a group without testing for
// it first.
nlohmann::json RoomState() {
    auto* stage = Stage::Current();
    if (!stage) return nullptr;
    auto& scene = *stage->gameObject().scene();
    auto pos = [](ke::GameObject& o) { return nlohmann::json::array({o.position().x, o.position().y}); };
    nlohmann::json room{{"scene", scene.name()}};
    // Keyed by the objects' names, so scripts say /room/persons/_chicken/shown; a name that a map
    // gives twice is kept apart as "name#2", "name#3"...
    nlohmann::json spots = nlohmann::json::object(), areas = nlohmann::json::object(), doors = nlohmann::json::object(),
                   transitions = nlohmann::json::object(), persons = nlohmann::json::object();
    // Probes until a key is free: three objects named "_box" become "_box", "_box#2" and "_box#3".
    // The suffix follows the order in which objects are visited, so it identifies one only as long
    // as that order stays the same.
    auto put = [](nlohmann::json& into, const std::string& name, nlohmann::json value) {
        std::string key = name;
        for (int n = 2; into.contains(key); ++n) key = name + "#" + std::to_string(n);
        into[key] = std::move(value);
    };
    std::vector<SearchEvent*> se;
    scene.collect(se);
    for (auto* s : se)
        put(spots, s->gameObject().name(),
            {{"handlers", s->Event().names}, {"position", pos(s->gameObject())},
             {"active", s->IsBehavior() && s->gameObject().activeInHierarchy()}});
    std::vector<ReachingEvent*> re;
    scene.collect(re);
    // NPC areas derive from ReachingEvent and share this group; the cast only sets the flag that
    // tells them apart.
    for (auto* r : re)
        put(areas, r->gameObject().name(),
            {{"handlers", r->events.names}, {"position", pos(r->gameObject())},
             {"npc", dynamic_cast<NpcReachingEvent*>(r) != nullptr},
             {"active", r->IsBehavior() && r->gameObject().activeInHierarchy()}});
    std::vector<DoorEvent*> de;
    scene.collect(de);
    // "active" and "open" are separate answers: the first is about the object in the hierarchy,
    // the second is the door's own state.
    for (auto* d : de)
        put(doors, d->gameObject().name(),
            {{"targetScene", d->GetTargetScene()},
             {"targetPosition", Transition::TargetPositionName(d->destination.TargetPosition)},
             {"position", pos(d->gameObject())}, {"active", d->gameObject().activeInHierarchy()}, {"open", d->IsOpen()}});
    std::vector<TransitionEvent*> te;
    scene.collect(te);
    for (auto* t : te)
        put(transitions, t->gameObject().name(),
            {{"targetScene", t->destination.GetTargetScene()},
             {"targetPosition", Transition::TargetPositionName(t->destination.TargetPosition)},
             {"position", pos(t->gameObject())}, {"active", t->gameObject().activeInHierarchy()}});
    if (auto* chars = stage->Characters())
        for (auto& c : chars->children()) {
            // The picture a person shows ("IdleLeft", "WalkUp"...): which way it looks.
            auto* body = c->getComponent<Character>();
            // Any link may be missing: no Character, no animator, or no current state. The child
            // is still listed, with an empty animation name.
            auto* state = body && body->Animator() ? body->Animator()->current() : nullptr;
            put(persons, c->name(), {{"position", pos(*c)}, {"shown", c->activeInHierarchy()}, {"animation", state ? state->name : ""}});
        }
    // These assignments copy, so a group must be complete before it is stored; a later put into
    // the local object would not reach the result.
    room["searchSpots"] = spots;
    room["reachingAreas"] = areas;
    room["doors"] = doors;
    room["transitions"] = transitions;
    nlohmann::json closedWays = nlohmann::json::object();
    std::vector<ClosedWay*> cw;
    scene.collect(cw);
    for (auto* c : cw) put(closedWays, c->gameObject().name(), {{"scene", c->scene}, {"position", pos(c->gameObject())}});
    room["closedWays"] = closedWays;
    room["persons"] = persons;
    // The room's props and markers (shown or hidden), its switchable colliders (on or off).
    nlohmann::json objects = nlohmann::json::object(), colliders = nlohmann::json::object();
    if (auto* objs = stage->Objects())
        for (auto& o : objs->children()) put(objects, o->name(), {{"shown", o->activeInHierarchy()}});
    if (auto* named = scene.findDeep("Colliders"))
        for (auto& c : named->children()) {
            // True only when all three hold: the object has a collider, the collider is enabled,
            // and the object is active in the hierarchy.
            auto* shape = c->getComponent<ke::Collider2D>();
            put(colliders, c->name(), {{"enabled", shape && shape->enabled() && c->activeInHierarchy()}});
        }
    room["objects"] = objects;
    room["colliders"] = colliders;
    room["state"] = stage->CurrentState() == Stage::State::TALK ? "TALK" : "IDLE";
    return room;
}
}  // namespace

// Call it once: masterExtras and everyFrame are appended to without a duplicate check, so a second
// call would queue a second EventManager object and a second frozen-player watch.
void RegisterStage() {
    SceneRegistry::Get().masterExtras.push_back([](ke::Scene& scene) {
        auto& o = scene.createObject("EventManager");
        o.addChild("EventSystem");
        o.addComponent<EventManager>();
    });
    auto& hooks = CharacterHooks::Get();
    hooks.setIsDuringEvent = [](bool b) {
        if (auto* em = EventManager::InstanceIfPresent()) em->SetIsDuringEvent(b);
    };
    // The position is asked for only after a near search event is confirmed; with no manager or no
    // event the caller gets nullopt, not a stale or zero point.
    hooks.nearSearchPosition = []() -> std::optional<ke::Vec2> {
        auto* em = EventManager::InstanceIfPresent();
        if (!em || !em->NearSearchEvent()) return std::nullopt;
        return em->NearSearchEventPosition();
    };
    hooks.searchEventBegin = [] {
        if (auto* em = EventManager::InstanceIfPresent()) em->SearchEventBegin();
    };

    // The talk dialogs' part of the room contract.
    auto& services = StageServices::Get();
    services.isShowingMenu = [] {
        auto* t = TalkManager::InstanceIfPresent();
        return t && t->IsShowingMenu();
    };
    services.initializeTalkPosition = [] {
        if (auto* t = TalkManager::InstanceIfPresent()) t->InitializePosition();
    };

    // What the screen cover and the game manager ask of the room framework.
    auto& game = GameHooks::Get();
    // A refused scene change leaves the room where it was: its player gets control back, at once
    // when nothing runs, or when the block that asked for the change has ended.
    game.giveControlBack = [] {
        Stage* stage = Stage::Current();
        Player* player = stage ? stage->Player() : nullptr;
        if (!player) return;
        // The manager gets this stage's player before either branch below gives control back.
        if (auto* pm = PlayerManager::InstanceIfPresent()) pm->SetPlayerInfo(player);
        if (stage->CurrentState() == Stage::State::TALK) stage->ActivateAfterEvent();
        else stage->ForcefullyFlowchartFinishedAction();
    };
    game.everyFrame.push_back([] {
        // Static because the lambda holds no state: one watch lives across frames and across
        // stages, and can so measure over time.
        static FrozenPlayerWatch watch;  // logs a player left frozen for good
        watch.Tick(ke::Time::gameTime());
    });

    auto& dump = StateDump::Get();
    dump.Add("room", RoomState);
    dump.Add("isDuringEvent", [] {
        auto* em = EventManager::InstanceIfPresent();
        return em && em->IsDuringEvent();
    });
    // The return type is spelled out because the two returns, nullptr and the list of names, would
    // otherwise deduce different types.
    dump.Add("nearSearchEvent", []() -> nlohmann::json {
        auto* em = EventManager::InstanceIfPresent();
        auto* e = em ? em->NearSearchEvent() : nullptr;
        if (!e) return nullptr;
        return e->Event().names;
    });

    InstallRooms();  // every room that registered itself, before the scenes are made from the registry
    RegisterTestMaps();
}
