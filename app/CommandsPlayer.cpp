// Driver commands that play the player's part: the stick, walking to a point around walls,
// facing, the dash and search buttons. All of them go through touches on the on-screen controls.
//
//   stick DEG SECONDS        hold the current controller at that angle (0 = right, 90 = up)
//   walk_to X Y [TIMEOUT]    steer the player to a point, finding a way around walls
//   face DIR                 turn the player (DOWN, UP, RIGHT, LEFT)
//   dash on|off              press or release the dash button
//   search                   tap the search button
#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "app/Driver.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Player.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Events.hpp"

namespace {
using R = Driver::Result;
constexpr int STICK_FINGER = 9;
constexpr int DASH_FINGER = 8;


ke::Vec2 centreOf(ke::Component* c) {
    auto* r = c ? c->gameObject().getComponent<ke::UIRect>() : nullptr;
    return r ? r->absolute().center() : ke::Vec2{};
}

// Where a finger goes down to take the current controller.
bool stickOrigin(ke::Vec2& out, std::string& error) {
    auto* cm = ControllerManager::InstanceIfPresent();
    Joystick* j = cm ? cm->CurrentJoystick() : nullptr;
    if (!j) return error = "no on-screen controller", false;
    if (!cm->IsShown()) return error = "the on-screen controller is not shown (the player has no control)", false;
    if (cm->CurrentController != ControllerManager::Controller::FloatingJoystick) {
        out = j->BaseCentre();
        return true;
    }
    // The floating stick: any point of the play area that no other UI covers.
    for (ke::Vec2 p : {ke::Vec2{420, 1380}, ke::Vec2{640, 1200}, ke::Vec2{300, 900}, ke::Vec2{640, 700}, ke::Vec2{200, 1600}})
        if (!ke::UISystem::instance().hitTest(p)) {
            out = p;
            return true;
        }
    return error = "no free place on the screen to put the stick", false;
}

ke::Vec2 fingerAt(ke::Vec2 origin, float radians, float radius) {
    return {origin.x + std::cos(radians) * radius * 0.9f, origin.y - std::sin(radians) * radius * 0.9f};
}

float stickRadius() {
    auto* cm = ControllerManager::InstanceIfPresent();
    Joystick* j = cm ? cm->CurrentJoystick() : nullptr;
    return j ? j->BaseRadius() : 180.0f;
}

// --- a way around walls: A* over a grid of free spots ----------------------------------------------

struct Grid {
    static constexpr float CELL = 0.25f;
    ke::Vec2 origin;
    int w = 0, h = 0;
    std::vector<int8_t> free;  // -1 unknown, 0 blocked, 1 free
    ke::Rigidbody2D* self = nullptr;
    std::vector<ke::Rect> keepOut;  // ways out of the room the walk must not pass through

    ke::Vec2 centre(int x, int y) const { return {origin.x + (x + 0.5f) * CELL, origin.y + (y + 0.5f) * CELL}; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    bool isFree(int x, int y) {
        if (!inside(x, y)) return false;
        int8_t& f = free[static_cast<size_t>(y * w + x)];
        if (f < 0) f = fits(centre(x, y)) ? 1 : 0;
        return f == 1;
    }
    // Whether the player's body, with a little room to spare, fits with its feet at p.
    bool fits(ke::Vec2 p) const {
        ke::Vec2 body = p + ke::Vec2{0, PLAYER_RADIUS};
        float side = 2 * PLAYER_RADIUS + 0.08f;
        for (const ke::Rect& r : keepOut)
            if (body.x + side / 2 > r.x && body.x - side / 2 < r.x + r.w && body.y + side / 2 > r.y && body.y - side / 2 < r.y + r.h)
                return false;
        for (auto* c : ke::PhysicsWorld::instance().overlapBox(body, {side, side}, false))
            if (c->attachedRigidbody() != self) return false;
        return true;
    }
    std::pair<int, int> cellOf(ke::Vec2 p) const {
        return {static_cast<int>(std::floor((p.x - origin.x) / CELL)), static_cast<int>(std::floor((p.y - origin.y) / CELL))};
    }
    bool lineFree(ke::Vec2 a, ke::Vec2 b) {
        float len = (b - a).length();
        int steps = std::max(1, static_cast<int>(len / (CELL * 0.5f)));
        for (int i = 0; i <= steps; ++i) {
            auto [x, y] = cellOf(lerp(a, b, static_cast<float>(i) / steps));
            if (!isFree(x, y)) return false;
        }
        return true;
    }
};

// The open cell nearest to p within `reach` world units, nearest first by the distance of its
// centre to p; false when there is none.
bool nearestFree(Grid& g, ke::Vec2 p, float reach, std::pair<int, int>& out) {
    auto [cx, cy] = g.cellOf(p);
    int r = static_cast<int>(std::ceil(reach / Grid::CELL));
    float best = reach * reach;
    bool found = false;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            ke::Vec2 c = g.centre(cx + dx, cy + dy);
            float d2 = (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
            if (d2 > best || (found && d2 == best) || !g.isFree(cx + dx, cy + dy)) continue;
            best = d2;
            out = {cx + dx, cy + dy};
            found = true;
        }
    return found;
}

// The drawn map of the player's room, in world units; false when it has none.
bool mapBounds(const ke::Rigidbody2D* self, ke::Rect& out) {
    const ke::Scene* scene = self ? self->gameObject().scene() : nullptr;
    std::vector<ke::TileMapRenderer*> maps;
    if (scene) scene->collect(maps);
    if (maps.empty()) return false;
    out = maps.front()->graphics().map().worldBounds();
    return out.w > 0 && out.h > 0;
}

// The stands in front of a way out, where a walk into it or a search of its door comes from, lie
// within this of its area.
constexpr float NEXT_TO = 1.0f;  // world units

bool nextTo(ke::Vec2 p, const ke::Rect& r) {
    return p.x > r.x - NEXT_TO && p.x < r.x + r.w + NEXT_TO && p.y > r.y - NEXT_TO && p.y < r.y + r.h + NEXT_TO;
}

// The walk-in ways out of the player's room, but the one the goal stands next to: a walk to one
// way out (or anywhere) does not leave by another on its way.
std::vector<ke::Rect> otherWaysOut(const ke::Rigidbody2D* self, ke::Vec2 goal) {
    std::vector<ke::Rect> out;
    const ke::Scene* scene = self ? self->gameObject().scene() : nullptr;
    if (!scene) return out;
    std::vector<TransitionEvent*> ways;
    scene->collect(ways);
    for (auto* w : ways) {
        if (!w->gameObject().activeInHierarchy()) continue;
        auto* c = w->gameObject().getComponent<ke::Collider2D>();
        if (c && !nextTo(goal, c->bounds())) out.push_back(c->bounds());
    }
    return out;
}

// A grid over the player's whole room and a tile around it, so a way round however far is found;
// the cells are only tried as a search reaches them. Without a map, a box around `from` and `to`.
// The cells lie on the map's own grid (tile corners are whole world units, four cells a tile), so
// whether a point is open does not depend on where the player happens to start.
void spanRoom(Grid& g, ke::Vec2 from, ke::Vec2 to) {
    float left = std::min(from.x, to.x), bottom = std::min(from.y, to.y);
    float right = std::max(from.x, to.x), top = std::max(from.y, to.y);
    ke::Rect map;
    float margin = 12;
    if (mapBounds(g.self, map)) {
        margin = 1;
        left = std::min(left, map.x), bottom = std::min(bottom, map.y);
        right = std::max(right, map.x + map.w), top = std::max(top, map.y + map.h);
    }
    g.origin = {std::floor(left - margin), std::floor(bottom - margin)};
    g.w = static_cast<int>((right - g.origin.x + margin) / Grid::CELL) + 2;
    g.h = static_cast<int>((top - g.origin.y + margin) / Grid::CELL) + 2;
    g.free.assign(static_cast<size_t>(g.w * g.h), -1);
}

// Start and goal go to the nearest open cell: the player may stand closer to a wall than a cell's
// margin, and a point next to a wall or a person may fall in a cell that touches it.
constexpr float SNAP = 0.5f;  // world units

// The cell a walk from `from` starts in.
std::pair<int, int> startCell(Grid& g, ke::Vec2 from) {
    auto start = g.cellOf(from);
    if (!g.isFree(start.first, start.second)) {
        // Wedged between a person and a wall (pushed there by the stick) the nearest open cell may
        // lie a little further: the player walks out of such a pocket all the same.
        for (float reach : {SNAP, 2 * SNAP})
            if (nearestFree(g, from, reach, start)) break;
    }
    return start;
}

bool findPath(ke::Vec2 from, ke::Vec2 to, ke::Rigidbody2D* self, std::vector<ke::Vec2>& path, std::string& error) {
    Grid g;
    g.self = self;
    g.keepOut = otherWaysOut(self, to);
    // A goal far outside any room (or not a number) would make a grid without bound.
    constexpr float MAX_SPAN = 200;  // world units, far more than a room
    if (!(std::abs(from.x - to.x) < MAX_SPAN && std::abs(from.y - to.y) < MAX_SPAN))
        return error = "walk_to: the point is too far away", false;
    spanRoom(g, from, to);
    auto [sx, sy] = startCell(g, from);
    std::pair<int, int> goal;
    if (!nearestFree(g, to, SNAP, goal)) return error = "walk_to: the point is inside a wall or a person", false;
    int tx = goal.first, ty = goal.second;  // (plain variables: lambdas below capture them)
    auto key = [&](int x, int y) { return y * g.w + x; };
    std::vector<float> cost(static_cast<size_t>(g.w * g.h), 1e30f);
    std::vector<int> came(static_cast<size_t>(g.w * g.h), -1);
    using Node = std::pair<float, int>;
    std::priority_queue<Node, std::vector<Node>, std::greater<>> open;
    auto heuristic = [&](int x, int y) { return std::hypot(static_cast<float>(x - tx), static_cast<float>(y - ty)); };
    cost[static_cast<size_t>(key(sx, sy))] = 0;
    open.push({heuristic(sx, sy), key(sx, sy)});
    bool found = false;
    while (!open.empty()) {
        auto [f, k] = open.top();
        open.pop();
        int x = k % g.w, y = k / g.w;
        if (x == tx && y == ty) {
            found = true;
            break;
        }
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                int nx = x + dx, ny = y + dy;
                if (!g.isFree(nx, ny)) continue;
                if (dx && dy && (!g.isFree(x + dx, y) || !g.isFree(x, y + dy))) continue;  // no corner cutting
                float c = cost[static_cast<size_t>(k)] + (dx && dy ? 1.4142f : 1.0f);
                size_t nk = static_cast<size_t>(key(nx, ny));
                if (c < cost[nk]) {
                    cost[nk] = c;
                    came[nk] = k;
                    open.push({c + heuristic(nx, ny), static_cast<int>(nk)});
                }
            }
    }
    if (!found) return error = "walk_to: no way there", false;
    std::vector<ke::Vec2> cells;
    for (int k = key(tx, ty); k != -1; k = came[static_cast<size_t>(k)]) cells.push_back(g.centre(k % g.w, k / g.w));
    std::reverse(cells.begin(), cells.end());
    if (g.fits(to)) cells.back() = to;  // else the open cell next to it
    // Straighten: keep only the corners the way needs.
    path.clear();
    ke::Vec2 at = from;
    size_t i = 0;
    while (i < cells.size()) {
        size_t j = cells.size() - 1;
        while (j > i && !g.lineFree(at, cells[j])) --j;
        path.push_back(cells[j]);
        at = cells[j];
        i = j + 1;
    }
    return true;
}
}  // namespace

std::vector<std::string> WaysWithinWalk() {
    std::vector<std::string> out;
    Player* p = PlayerManager::Current();
    const ke::Scene* scene = p && p->Body2D() ? p->Body2D()->gameObject().scene() : nullptr;
    if (!scene) return out;
    Grid g;
    g.self = p->Body2D();
    ke::Vec2 from = p->Position();
    spanRoom(g, from, from);
    // A walk-in way is not walked through: it would leave the room.
    struct Way {
        std::string name;
        ke::Rect area;
    };
    std::vector<Way> ways;
    auto add = [&](ke::Component* w, bool walkIn) {
        if (!w->gameObject().activeInHierarchy()) return;
        auto* c = w->gameObject().getComponent<ke::Collider2D>();
        ke::Rect r = c ? c->bounds() : ke::Rect{w->gameObject().position().x - 0.5f, w->gameObject().position().y - 0.5f, 1, 1};
        ways.push_back({w->gameObject().name(), r});
        if (walkIn) g.keepOut.push_back(r);
    };
    std::vector<TransitionEvent*> walkIns;
    scene->collect(walkIns);
    for (auto* w : walkIns) add(w, true);
    std::vector<DoorEvent*> doors;
    scene->collect(doors);
    for (auto* d : doors) add(d, false);
    // Every cell the player can walk to, then the ways with one of them next to them.
    auto [sx, sy] = startCell(g, from);
    std::vector<char> seen(g.free.size(), 0);
    std::vector<std::pair<int, int>> todo, reached;
    if (g.isFree(sx, sy)) todo.push_back({sx, sy}), seen[static_cast<size_t>(sy * g.w + sx)] = 1;
    while (!todo.empty()) {
        auto [x, y] = todo.back();
        todo.pop_back();
        reached.push_back({x, y});
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int nx = x + dx, ny = y + dy;
            if (!g.inside(nx, ny) || seen[static_cast<size_t>(ny * g.w + nx)] || !g.isFree(nx, ny)) continue;
            seen[static_cast<size_t>(ny * g.w + nx)] = 1;
            todo.push_back({nx, ny});
        }
    }
    for (auto& w : ways)
        if (std::any_of(reached.begin(), reached.end(), [&](auto cell) { return nextTo(g.centre(cell.first, cell.second), w.area); }))
            out.push_back(w.name);
    std::sort(out.begin(), out.end());
    return out;
}

void RegisterPlayerDriverCommands() {
    Driver::AddCommand("stick", "stick DEG SECONDS", [](Driver& d, const Driver::Args& a) {
        double deg, seconds;
        if (a.size() != 2 || !Driver::ParseNumber(a[0], deg) || !Driver::ParseNumber(a[1], seconds))
            return R::Fail("stick needs DEG SECONDS");
        ke::Vec2 origin;
        std::string error;
        if (!stickOrigin(origin, error)) return R::Fail("stick: " + error);
        float rad = static_cast<float>(deg * M_PI / 180.0);
        d.TouchDown(STICK_FINGER, origin);
        d.TouchMove(STICK_FINGER, fingerAt(origin, rad, stickRadius()));
        d.RunFrames(std::max(0, Driver::FramesOf(seconds) - 2));
        d.TouchUp(STICK_FINGER);
        return R::Ok();
    });
    Driver::AddCommand("walk_to", "walk_to X Y [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        double x, y, timeout = 30;
        if (a.size() < 2 || !Driver::ParseNumber(a[0], x) || !Driver::ParseNumber(a[1], y) ||
            (a.size() > 2 && !Driver::ParseNumber(a[2], timeout)))
            return R::Fail("walk_to needs X Y [TIMEOUT]");
        Player* p = PlayerManager::Current();
        if (!p) return R::Fail("walk_to: there is no player");
        ke::Vec2 goal{static_cast<float>(x), static_cast<float>(y)};
        std::vector<ke::Vec2> path;
        std::string error;
        if (!findPath(p->Position(), goal, p->Body2D(), path, error)) return R::Fail(error);
        ke::Vec2 origin;
        if (!stickOrigin(origin, error)) return R::Fail("walk_to: " + error);
        float radius = stickRadius();
        size_t next = 0;
        bool down = false;
        int frames = Driver::FramesOf(timeout);
        for (int f = 0; f < frames; ++f) {
            p = PlayerManager::Current();
            if (!p) break;
            ke::Vec2 pos = p->Position();
            while (next < path.size() && (path[next] - pos).length() < (next + 1 == path.size() ? 0.08f : 0.2f)) ++next;
            if (next >= path.size()) {
                if (down) d.TouchUp(STICK_FINGER);
                d.RunFrames(1);  // the player's next step sees the stick released
                return R::Ok();
            }
            ke::Vec2 dir = path[next] - pos;
            ke::Vec2 finger = fingerAt(origin, std::atan2(dir.y, dir.x), radius);
            if (!down) {
                d.TouchDown(STICK_FINGER, origin);
                down = true;
            }
            d.TouchMove(STICK_FINGER, finger);
        }
        if (down) d.TouchUp(STICK_FINGER);
        ke::Vec2 pos = p ? p->Position() : ke::Vec2{};
        return R::Fail("walk_to: did not arrive in time; the player stands at " + std::to_string(pos.x) + " " +
                       std::to_string(pos.y));
    });
    Driver::AddCommand("face", "face DOWN|UP|RIGHT|LEFT", [](Driver& d, const Driver::Args& a) {
        auto dir = a.size() == 1 ? CharacterDirectionFromName(a[0]) : std::nullopt;
        if (!dir) return R::Fail("face needs DOWN, UP, RIGHT or LEFT");
        Player* p = PlayerManager::Current();
        if (!p) return R::Fail("face: there is no player");
        p->TurnTo(*dir);
        d.RunFrames(1);
        return R::Ok();
    });
    Driver::AddCommand("dash", "dash on|off", [](Driver& d, const Driver::Args& a) {
        if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return R::Fail("dash needs on or off");
        auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>();
        if (!dash) return R::Fail("dash: there is no dash button");
        if (a[0] == "on") d.TouchDown(DASH_FINGER, centreOf(dash));
        else d.TouchUp(DASH_FINGER);
        return R::Ok();
    });
    Driver::AddCommand("search", "search", [](Driver& d, const Driver::Args&) {
        auto* search = ke::SceneManager::instance().findObjectOfType<SearchButton>();
        if (!search) return R::Fail("search: there is no search button");
        d.Tap(centreOf(search));
        return R::Ok();
    });
}
