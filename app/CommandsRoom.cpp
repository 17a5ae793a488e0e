// Driver commands that find their target by the names the story uses, so scripts do not depend on
// where a map puts things. They steer through the on-screen stick like a person would.
//
//   approach HANDLER [TIMEOUT]   walk up to the search spot that calls HANDLER, face it, stop there
//   enter SCENE [TIMEOUT]        walk into the walk-in spot, or search the door, that leads to SCENE
//   trigger HANDLER [TIMEOUT]    walk into the reaching area whose handlers call HANDLER
//   expect ways NAME...          the ways out the player can walk to from here are these
#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/Driver.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/Player.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/flow/TransitionManager.hpp"

namespace {
using R = Driver::Result;


std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

template <class T>
std::vector<T*> inRoom() {
    std::vector<T*> out;
    if (auto* stage = Stage::Current()) stage->gameObject().scene()->collect(out);
    return out;
}

bool calls(const HandlerList& list, const std::string& handler) {
    return std::find(list.names.begin(), list.names.end(), handler) != list.names.end();
}

ke::Rect areaOf(ke::GameObject& o) {
    if (auto* c = o.getComponent<ke::Collider2D>()) return c->bounds();
    ke::Vec2 p = o.position();
    return {p.x - 0.5f, p.y - 0.5f, 1, 1};
}

// Places to stand next to an area, each with the stick angle that faces into it: below, above,
// left, right, nearest first.
struct Stand {
    ke::Vec2 at;
    float facing;  // degrees
};
std::vector<Stand> standsAround(const ke::Rect& a, ke::Vec2 from) {
    ke::Vec2 c = a.center();
    std::vector<Stand> s;
    // Right in front of each side first, then a little further and to either side (a person or
    // a pillar may stand on the first choice).
    for (float gap : {0.45f, 0.75f})
        for (float shift : {0.0f, -0.35f, 0.35f}) {
            s.push_back({{c.x + shift, a.y - gap - 0.3f}, 90});
            s.push_back({{c.x + shift, a.y + a.h + gap}, 270});
            s.push_back({{a.x - gap - 0.1f, c.y - 0.3f + shift}, 0});
            s.push_back({{a.x + a.w + gap + 0.1f, c.y - 0.3f + shift}, 180});
        }
    std::stable_sort(s.begin(), s.end(), [&](auto& l, auto& r) { return (l.at - from).length() < (r.at - from).length(); });
    return s;
}

// After a dialogue its window fades for a moment; a person waits until the screen is free again.
void waitForFreeScreen(Driver& d) {
    d.RunUntil([] { return !ke::UISystem::instance().hitTest({640, 1200}); }, 2.0);
}

bool walkTo(Driver& d, ke::Vec2 p, double timeout, std::string& error) {
    waitForFreeScreen(d);
    auto r = d.Execute("walk_to " + num(p.x) + " " + num(p.y) + " " + num(static_cast<float>(timeout)));
    if (!r.ok) error = r.message;
    return r.ok;
}

bool inEvent() {
    auto* em = EventManager::InstanceIfPresent();
    Player* p = PlayerManager::Current();
    return (em && em->IsDuringEvent()) || !p || !p->IsActive();
}

double timeoutArg(const Driver::Args& a, size_t i) {
    double t = 60;
    if (i < a.size()) Driver::ParseNumber(a[i], t);
    return t;
}

// Walks next to the spot and pushes the stick towards it until the spot registers.
R approachSpot(Driver& d, SearchEvent& spot, double timeout) {
    Player* p = PlayerManager::Current();
    if (!p) return R::Fail("there is no player in this room");
    // A disarmed spot never registers, wherever one stands.
    if (!spot.IsBehavior()) return R::Fail("the spot does not answer now");
    ke::Rect area = areaOf(spot.gameObject());
    std::string lastError = "no free place next to it";
    for (const Stand& s : standsAround(area, p->Position())) {
        std::string error;
        if (!walkTo(d, s.at, timeout, error)) {
            if (error.find("inside a wall") == std::string::npos) lastError = error;  // the most telling reason
            continue;
        }
        for (int tries = 0; tries < 6; ++tries) {
            if (EventManager::Instance()->NearSearchEvent() == &spot) return R::Ok();
            d.Execute("stick " + num(s.facing) + " 0.1");
            d.RunFrames(2);
        }
        if (EventManager::Instance()->NearSearchEvent() == &spot) return R::Ok();
        lastError = "stood next to it but it did not register";
    }
    return R::Fail(lastError);
}
}  // namespace

void RegisterRoomDriverCommands() {
    Driver::AddCommand("approach", "approach HANDLER [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("approach needs a handler name");
        for (auto* spot : inRoom<SearchEvent>())
            if (calls(spot->Event(), a[0]) && spot->gameObject().activeInHierarchy()) {
                auto r = approachSpot(d, *spot, timeoutArg(a, 1));
                return r.ok ? r : R::Fail("approach " + a[0] + ": " + r.message);
            }
        return R::Fail("approach: no search spot in this room calls " + a[0]);
    });
    Driver::AddCommand("trigger", "trigger HANDLER [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("trigger needs a handler name");
        Player* p = PlayerManager::Current();
        if (!p) return R::Fail("trigger: there is no player in this room");
        for (auto* area : inRoom<ReachingEvent>()) {
            if (!calls(area->events, a[0]) || dynamic_cast<NpcReachingEvent*>(area) || !area->gameObject().activeInHierarchy()) continue;
            ke::Rect r = areaOf(area->gameObject());
            // Done once the area has called its handlers, also when they show nothing.
            // (The area goes with its room when a handler changes the scene.)
            const int before = area->TimesReached();
            const ke::AliveToken alive = area->gameObject().aliveToken();
            auto reached = [&] { return inEvent() || alive.expired() || area->TimesReached() > before; };
            std::string error = "no way there";
            for (const Stand& s : standsAround(r, p->Position())) {
                bool arrived = walkTo(d, s.at, timeoutArg(a, 1), error);
                if (reached()) return R::Ok();  // the way there already led through the area
                if (!arrived) continue;
                for (int i = 0; i < 20 && !reached(); ++i) d.Execute("stick " + num(s.facing) + " 0.1");
                if (reached()) return R::Ok();
                error = "walked in but nothing happened";
            }
            return R::Fail("trigger " + a[0] + ": " + error);
        }
        return R::Fail("trigger: no reaching area in this room calls " + a[0]);
    });
    Driver::AddCommand("enter", "enter SCENE [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("enter needs a scene name");
        Player* p = PlayerManager::Current();
        if (!p) return R::Fail("enter: there is no player in this room");
        auto& sm = ke::SceneManager::instance();
        std::string here = sm.activeScene();
        auto left = [&] { return sm.activeScene() != here || TransitionManager::Instance()->IsFade(); };
        // A way out on the way there may lead somewhere else: that is a failed enter, not a success.
        auto arrivedWhere = [&]() -> R {
            const std::string& to = TransitionManager::Instance()->PendingScene();
            const std::string now = sm.activeScene();
            const std::string went = !to.empty() ? to : now;
            if (went == a[0] || (to.empty() && now == here)) return R::Ok();
            return R::Fail("enter " + a[0] + ": the way there led to " + went + " instead");
        };
        for (auto* t : inRoom<TransitionEvent>()) {
            if (t->destination.GetTargetScene() != a[0] || !t->gameObject().activeInHierarchy()) continue;
            ke::Rect r = areaOf(t->gameObject());
            std::string error = "no way there";
            for (const Stand& s : standsAround(r, p->Position())) {
                std::string why;
                bool arrived = walkTo(d, s.at, timeoutArg(a, 1), why);
                if (left()) return arrivedWhere();  // the way there already led through a way out
                // The most telling reason: a stand inside a wall says less than no way at all.
                if (!arrived && (why.find("inside a wall") == std::string::npos || error == "no way there")) error = why;
                if (!arrived) continue;
                for (int i = 0; i < 20 && !left(); ++i) d.Execute("stick " + num(s.facing) + " 0.1");
                if (left()) return arrivedWhere();
                error = "walked in but the room did not change";
            }
            return R::Fail("enter " + a[0] + ": " + error);
        }
        // A door: the search spot on it (the one nearest to the door) opens it.
        for (auto* door : inRoom<DoorEvent>()) {
            if (door->GetTargetScene() != a[0] || !door->gameObject().activeInHierarchy()) continue;
            SearchEvent* best = nullptr;
            float bestDistance = 2.0f;
            for (auto* spot : inRoom<SearchEvent>()) {
                float dist = (spot->gameObject().position() - door->gameObject().position()).length();
                if (dist < bestDistance) best = spot, bestDistance = dist;
            }
            if (!best) return R::Fail("enter " + a[0] + ": the door has no search spot to open it");
            auto r = approachSpot(d, *best, timeoutArg(a, 1));
            if (!r.ok) return R::Fail("enter " + a[0] + ": " + r.message);
            d.Execute("search");
            if (!d.RunUntil(left, 2)) return R::Fail("enter " + a[0] + ": searched the door but the room did not change");
            return arrivedWhere();
        }
        return R::Fail("enter: nothing in this room leads to " + a[0]);
    });
    Driver::AddCommand("expect ways", "expect ways NAME...", [](Driver&, const Driver::Args& a) {
        std::vector<std::string> want(a.begin(), a.end()), got = WaysWithinWalk();
        std::sort(want.begin(), want.end());
        if (want == got) return R::Ok();
        std::string list;
        for (auto& w : got) list += " " + w;
        return R::Fail("expect ways: the player can walk to" + (list.empty() ? std::string(" none") : list));
    });
    // No two people shown in the room stand where one's figure, or the balloon over it, covers the
    // other: side by side they need a figure's width between them, one behind the other a figure's
    // height and a balloon.
    Driver::AddCommand("expect apart", "expect apart", [](Driver&, const Driver::Args&) {
        constexpr float FIGURE_WIDTH = 1.0f, FIGURE_AND_BALLOON = 2.5f;
        Stage* stage = Stage::Current();
        if (!stage || !stage->Characters()) return R::Fail("expect apart: there is no room");
        std::vector<ke::GameObject*> shown;
        for (auto& c : stage->Characters()->children())
            if (c->activeInHierarchy()) shown.push_back(&*c);
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j) {
                ke::Vec2 d = shown[i]->position() - shown[j]->position();
                if (std::abs(d.x) < FIGURE_WIDTH && std::abs(d.y) < FIGURE_AND_BALLOON)
                    return R::Fail("expect apart: " + shown[i]->name() + " and " + shown[j]->name() + " stand on each other (" +
                                   num(std::abs(d.x)) + " apart across, " + num(std::abs(d.y)) + " up and down)");
            }
        return R::Ok();
    });
}
