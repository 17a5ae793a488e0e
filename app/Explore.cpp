#include "app/Explore.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/Driver.hpp"
#include "app/Monkey.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/FrozenWatch.hpp"
#include "game/widgets/ButtonRegistry.hpp"

namespace {
using json = nlohmann::json;

constexpr double FREEZE_SECONDS = 30;   // no control and nothing moving on for this long
constexpr double ACTION_SECONDS = 240;  // an action that has not ended by then is a freeze too
constexpr double STEP_SECONDS = 0.25;
constexpr size_t MAX_PICKS = 8;  // choices and item requests in a row within one action
constexpr const char* TUTORIAL_OK = "PushTutorialOkButton";

double now() { return static_cast<double>(ke::Time::frameCount()) / 60.0; }

std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool isClearScene(const std::string& s) { return s == SceneName::END_ROLL || s == SceneName::ENDING_0 || s == SceneName::ENDING_1 || s == SceneName::ENDING_2; }

// The story state: what decides what the player can do next.
std::string StateKey(const json& s) {
    json k;
    k["scene"] = s.value("activeScene", "");
    auto sorted = [&](const char* name) {
        std::vector<std::string> v;
        if (s.contains(name) && s[name].is_array())
            for (auto& x : s[name]) v.push_back(x.is_string() ? x.get<std::string>() : x.dump());
        std::sort(v.begin(), v.end());
        return v;
    };
    k["quests"] = sorted("quests");
    k["items"] = sorted("items");
    k["events"] = sorted("events");
    k["character"] = s.value("character", json()).dump();
    json shows = json::object();
    if (s.contains("room") && s["room"].is_object()) {
        const json& r = s["room"];
        auto flags = [&](const char* part, const char* flag) {
            if (!r.contains(part) || !r[part].is_object()) return;
            for (auto& [name, o] : r[part].items())
                if (o.is_object() && o.contains(flag)) shows[std::string(part) + "/" + name + "/" + flag] = o[flag];
        };
        flags("persons", "shown");
        flags("searchSpots", "active");
        flags("reachingAreas", "active");
        flags("transitions", "active");
        flags("doors", "active");
        flags("doors", "open");
        if (r.contains("closedWays")) shows["closedWays"] = r["closedWays"];
        // A switchable wall (a bridge walked over or under) decides where the player can go.
        flags("colliders", "enabled");
    }
    k["room"] = shows;
    return k.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A state is its key and the place in the room the player came in by: a room can have parts that
// do not meet (the courtyard's ground and its terraces, reached through different rooms), and
// what can be done there depends on which. The place is the way out nearest to where the player
// arrived; actions within the room keep it.
const std::string PLACE = "\n@";
std::string BaseOf(const std::string& id) { return id.substr(0, id.find(PLACE)); }

std::string NearestWay(const json& s) {
    if (!s.contains("room") || !s["room"].is_object() || !s.contains("player") || !s["player"].is_object()) return "";
    const json& pos = s["player"].value("position", json::array());
    if (!pos.is_array() || pos.size() != 2) return "";
    double px = pos[0].get<double>(), py = pos[1].get<double>(), best = 1e30;
    std::string name;
    for (const char* part : {"transitions", "doors"}) {
        const json& ways = s["room"].value(part, json::object());
        for (auto& [n, w] : ways.items()) {
            const json& at = w.value("position", json::array());
            if (!at.is_array() || at.size() != 2) continue;
            double dx = at[0].get<double>() - px, dy = at[1].get<double>() - py, d = dx * dx + dy * dy;
            if (d < best) best = d, name = n;
        }
    }
    return name;
}

// What is needed to come back to a state: the saved progress, the room and where the player stood.
struct Snapshot {
    std::vector<std::string> quests;  // completed, in the order they were
    std::vector<std::string> items, events;
    std::string character, scene, direction = "DOWN";
    double x = 0, y = 0;
};

Snapshot Take(const json& s) {
    Snapshot snap;
    if (auto* sm = SaveDataManager::InstanceIfPresent(); sm && sm->IsReady()) {
        auto& g = sm->GameData();
        snap.quests = g.CompletedQuestsInOrder();
        snap.items = g.ItemData;
        snap.events = g.EventData;
        snap.character = g.PlayableCharacter;
    }
    snap.scene = s.value("activeScene", "");
    if (s.contains("player") && s["player"].is_object()) {
        const json& p = s["player"];
        if (p.contains("position") && p["position"].is_array() && p["position"].size() == 2) {
            snap.x = p["position"][0].get<double>();
            snap.y = p["position"][1].get<double>();
        }
        if (p.contains("direction") && p["direction"].is_string()) snap.direction = p["direction"];
    }
    return snap;
}

struct Action {
    std::string label;
    std::vector<std::string> commands;
    std::vector<size_t> picks;  // which option (0-based) at each choice or item request met
    bool mustChangeNothing = false;
    std::string Label() const {
        std::string out = label;
        for (size_t p : picks) out += " / " + std::to_string(p + 1);
        return out;
    }
};

struct Edge {
    std::string label;
    std::string to;  // a state key, or one of the marks below
};
const std::string CLEAR = "#clear", FRONTIER = "#frontier", FREEZE = "#freeze", TITLE = "#title", FAILED = "#failed",
                  CHOICES = "#choices";
// The state before a checkpoint is played: the title with that checkpoint loaded.
const std::string START = "#start ";

struct Node {
    Snapshot snap;
    bool explored = false;
    bool queued = false;
    std::vector<Edge> edges;
    std::string parent, checkpoint;
    Action via;           // the action from the parent that first led here
    int depth = 0;        // actions from the checkpoint
    int progress = 0;     // quests done
    int quickExact = -1;  // whether the quick come-back lands exactly here: -1 not tried yet
    bool partial = false;  // explored, but not every action tried (a come-back missed, or a proof found)
    bool handover = false;  // the next run's checkpoint: taken to reach the clear, as that run shows
    bool proofTried = false;  // a path on to the clear searched for from here
};

struct Finding {
    std::string kind, detail, path;
};

struct Settled {
    enum Kind { Control, Clear, Title, Freeze, Branch, Quit } kind = Control;
    std::string detail;
    size_t options = 0;
    bool gameOver = false;
};

// The prologue's stages are not continued from the title (continue wants the opening seen): the
// test panel plays each from the jump into its scene.
const std::map<std::string, std::string> PROLOGUE_JUMPS = {
    {"0.1", "PreOpening"}, {"0.4", "Opening_Jail"}, {"0.5", "Opening_Town"}, {"0.6", "Opening_Jail"}, {"0.7", "Castle_1F_Center"}};

int Progress(const Snapshot& s) { return static_cast<int>(s.quests.size()); }

bool Quitting() { return ke::App::instance().quitRequested(); }

// How many of `want` are missing from `have` (both sorted, or sorted here).
size_t Missing(std::vector<std::string> want, std::vector<std::string> have) {
    std::sort(want.begin(), want.end());
    std::sort(have.begin(), have.end());
    std::vector<std::string> out;
    std::set_difference(want.begin(), want.end(), have.begin(), have.end(), std::back_inserter(out));
    return out.size();
}

class Explorer {
public:
    Explorer(Driver& d, const ExploreOptions& o) : _d(d), _o(o), _trace(std::getenv("KESTRUNE_EXPLORE_TRACE") != nullptr) {}

    static std::vector<std::string> AllCheckpoints() {
        // Every checkpoint of the test panel but its last, which stands for any other number.
        std::vector<std::string> out;
        auto& all = TitleSceneManager::Checkpoints();
        for (size_t i = 0; i + 1 < all.size(); ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", all[i].number);
            out.push_back(text);
        }
        return out;
    }

    int Run() {
        auto wall0 = std::chrono::steady_clock::now();
        double game0 = now();
        ke::Log::setListener([this](const std::string& line, bool isError) {
            if (isError) _errors.push_back(line);
        });
        _d.Execute("until idle 60");
        std::vector<std::string> checkpoints = _o.checkpoints;
        if (checkpoints == std::vector<std::string>{"all"}) checkpoints = AllCheckpoints();
        // The later story first: an earlier checkpoint's paths that arrive in a state already
        // explored from a later one join its graph there.
        std::stable_sort(checkpoints.begin(), checkpoints.end(),
                         [](const std::string& a, const std::string& b) { return std::atof(a.c_str()) > std::atof(b.c_str()); });
        // The checkpoints after them, explored by other runs: their first states are where this
        // run's paths hand over (the joined graph shows whether the clear is reached from there).
        for (auto& c : _o.later) HandOver(c);
        for (auto& c : checkpoints) ExploreFrom(c);
        Prove(checkpoints.size());
        ke::Log::setListener(nullptr);
        FindDeadEnds();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        return Report(wall, now() - game0);
    }

private:
    bool Run(const std::string& command, std::string* error = nullptr) {
        auto r = _d.Execute(command);
        if (!r.ok && error) *error = r.message;
        if (_trace) std::fprintf(stderr, "explore: %.2f %s -> %s\n", now(), command.c_str(), r.ok ? "ok" : r.message.c_str());
        return r.ok;
    }

    // Plays on until the player has control again, the story leaves the room for the clear or the
    // title, a choice or item request not yet decided comes up, or nothing moves on: reading every
    // line, taking `picks` at the choices and item requests, restarting after a game-over.
    Settled Settle(const std::vector<size_t>& picks, size_t used = 0) {
        Settled out;
        double start = now(), lastChange = now();
        std::string lastPrint;
        bool calm = false;
        while (now() - start < ACTION_SECONDS) {
            // Asked to end (SIGTERM): the driver's waits return at once, so no game time would pass.
            if (Quitting()) return {Settled::Quit, "", 0, out.gameOver};
            json s = Driver::State();
            std::string scene = s.value("activeScene", "");
            bool fading = s["fade"].value("isFade", false);
            const json& dlg = s["dialogue"];
            const json& sel = s["itemSelect"];
            const json& over = s["gameOver"];
            if (isClearScene(scene)) return {Settled::Clear, scene, 0, out.gameOver};
            if (scene == SceneName::TITLE && !fading) return {Settled::Title, scene, 0, out.gameOver};
            if (over.value("shown", false)) {
                out.gameOver = true;
                if (over.value("canTap", false)) Run("tap 640 960");  // the restart
                else Run("wait 0.25");
                continue;
            }
            if (sel.value("shown", false)) {
                std::vector<std::string> rows = sel.value("rows", std::vector<std::string>{});
                if (used >= picks.size()) return {Settled::Branch, "item", rows.size() + 1, out.gameOver};
                size_t k = picks[used];
                if (Run(k < rows.size() ? "select_item " + quote(rows[k]) : "cancel_item")) ++used;
                else Run("wait " + std::to_string(STEP_SECONDS));  // not taking taps yet
                continue;
            }
            if (s.contains("drainagePanel") && s["drainagePanel"].is_object() && s["drainagePanel"].value("shown", false)) {
                if (used >= picks.size()) return {Settled::Branch, "panel", DRAIN_OPTIONS, out.gameOver};
                if (DrainPanel(picks[used], s["drainagePanel"])) ++used;
                else Run("wait " + std::to_string(STEP_SECONDS));  // still fading in
                continue;
            }
            if (dlg.value("menu", false) && dlg.contains("options") && !dlg["options"].empty()) {
                if (used >= picks.size()) return {Settled::Branch, "choice", dlg["options"].size(), out.gameOver};
                if (Run("choose " + std::to_string(picks[used] + 1))) ++used;
                else Run("wait " + std::to_string(STEP_SECONDS));
                continue;
            }
            bool talking = dlg.value("shown", false);
            // A panel with one button to go on (how to play, on the first visit to the cell).
            if (!talking && !fading && ButtonRegistry::Get().CanPress(TUTORIAL_OK)) {
                Run(std::string("button ") + TUTORIAL_OK);
                Run("wait " + std::to_string(STEP_SECONDS));
                continue;
            }
            // Control that holds over two looks a step apart (a block may start a frame after a search);
            // a scene without a player (the greeting, the endings) plays on by itself.
            bool player = s.contains("player") && s["player"].is_object() && s["player"].value("active", false);
            if (!talking && !fading && !s.value("isDuringEvent", false) && player && MonkeyPlayerHasControl() && s.contains("room")) {
                if (calm) return {Settled::Control, "", 0, out.gameOver};
                calm = true;
                Run("wait " + std::to_string(STEP_SECONDS));
                continue;
            }
            calm = false;
            std::string print = MonkeyScreenFingerprint();
            if (print != lastPrint) {
                lastPrint = print;
                lastChange = now();
            } else if (now() - lastChange >= FREEZE_SECONDS) {
                return {Settled::Freeze, "no control and nothing moving on for " + std::to_string(static_cast<int>(FREEZE_SECONDS)) + " s in " + scene,
                        0, out.gameOver};
            }
            if (talking && !dlg.value("executing", false) && Run("advance")) continue;
            if (talking) Run("advance");
            Run("wait " + std::to_string(STEP_SECONDS));
        }
        return {Settled::Freeze, "an action that did not end in " + std::to_string(static_cast<int>(ACTION_SECONDS)) + " s", 0, out.gameOver};
    }

    // The power room's drain panel: its switches set as the room's two notices say and decided;
    // decided as they stand (a wrong pattern keeps it open) and given up; or cancelled.
    static constexpr size_t DRAIN_OPTIONS = 3;
    bool DrainPanel(size_t option, const json& panel) {
        if (option == 1) return Run("button PushDrainageDecideButton") && Run("wait 0.5") && Run("button PushDrainageCancelButton");
        if (option == 2) return Run("button PushDrainageCancelButton");
        if (option == 0) {
            static const std::vector<std::string> LEFT = {"YELLOW", "RED", "YELLOW"}, RIGHT = {"RED", "YELLOW", "YELLOW"};
            auto set = [&](const char* column, const char* letter, const std::vector<std::string>& want) {
                const json& now = panel[column];
                for (size_t i = 0; i < want.size() && i < now.size(); ++i)
                    if (now[i] != want[i] && !Run(std::string("button PushDrainageSwitch ") + letter + std::to_string(i))) return false;
                return true;
            };
            if (!set("left", "L", LEFT) || !set("right", "R", RIGHT)) return false;
        }
        return Run("button PushDrainageDecideButton");
    }

    std::string Path(const std::string& key, const std::string& last = "") const {
        std::vector<std::string> steps;
        if (!last.empty()) steps.push_back(last);
        std::string k = key, checkpoint;
        for (int guard = 0; guard < 10000; ++guard) {
            auto it = _nodes.find(k);
            if (it == _nodes.end()) break;
            checkpoint = it->second.checkpoint;
            if (it->second.parent.empty()) break;
            steps.push_back(it->second.via.Label());
            k = it->second.parent;
        }
        std::string out = "checkpoint " + checkpoint;
        for (auto i = steps.rbegin(); i != steps.rend(); ++i) out += " > " + *i;
        return out;
    }

    static bool IsStart(const std::string& key) { return key.rfind(START, 0) == 0; }
    static std::string PlaceOf(const std::string& id) {
        size_t at = id.find(PLACE);
        return at == std::string::npos ? "" : id.substr(at + PLACE.size());
    }

    // The title with the checkpoint loaded through the test panel, the panel still open.
    bool LoadCheckpoint(const std::string& checkpoint) {
        _here.clear();
        if (ke::SceneManager::instance().activeScene() != SceneName::TITLE) {
            Run("goto Title");
            Run("until scene Title 20");
        }
        Run("until idle 20");
        Run("wait 1");
        Run("button PushInitialWindowCloseButton");
        if (!Run("checkpoint " + checkpoint, &_why)) return false;
        _here = START + checkpoint;
        return true;
    }

    // How a checkpoint is played on: continued from the title, or for the prologue's stages the
    // test panel's jump into the stage's scene.
    static Action StartAction(const std::string& checkpoint) {
        auto jump = PROLOGUE_JUMPS.find(checkpoint);
        if (jump != PROLOGUE_JUMPS.end())
            return {"jump to " + jump->second, {"button PushTestTransitionButton " + jump->second, "until scene " + jump->second + " 20"}, {}};
        return {"continue", {"button PushTestPanelCloseButton", "button PushContinueButton", "wait 0.1"}, {}};
    }

    // The quick way back: the state's saved progress, its room entered anew, the player where they
    // stood on first arriving. What the room shows beyond the saved progress (a cell door opened,
    // a person sent away) is not brought back: the caller checks the state's key.
    bool QuickComeBack(const std::string& key) {
        const Snapshot& s = _nodes[key].snap;
        auto* sm = SaveDataManager::InstanceIfPresent();
        if (!sm || !sm->IsReady()) return false;
        auto& g = sm->GameData();
        // Through the game data's own steps, so that what it keeps beside them (the order the
        // quests were done in) follows.
        g.Reset();
        for (auto& q : s.quests) g.CompleteQuest(q);
        for (auto& i : s.items) g.AddItem(i);
        for (auto& e : s.events) g.AddEvent(e);
        g.SetPlayableCharacter(s.character);
        char where[96];
        std::snprintf(where, sizeof where, " %.3f %.3f %s", s.x, s.y, s.direction.c_str());
        ++_quick;
        if (!Run("goto " + s.scene + where, &_why)) return false;
        Run("until scene " + s.scene + " 20");
        Run("until idle 30");
        // A room that opens with a choice on the way in: its first options, as a player in a hurry.
        Settled r = Settle(std::vector<size_t>(MAX_PICKS, 0));
        if (r.kind != Settled::Control) {
            _why = "the room did not hand over control (" + std::to_string(r.kind) + " " + r.detail + ")";
            return false;
        }
        return true;
    }

    // Plays one action of a path again; true when it ends with the player in control in `key`.
    bool Replay(const Action& a, const std::string& key) {
        for (auto& c : a.commands)
            if (!Run(c, &_why)) return false;
        Settled r = Settle(a.picks);
        if (r.kind != Settled::Control) {
            _why = "replaying " + a.Label() + " did not end in control";
            return false;
        }
        std::string got = StateKey(Driver::State());
        if (got != BaseOf(key)) {
            _why = "replaying " + a.Label() + " led elsewhere";
            return false;
        }
        return true;
    }

    // Back in the state of `key`, exactly: its key must match. The quick way first, from the state
    // itself or its nearest ancestor where it lands exactly, then the actions of the path from
    // there; when that misses, the whole path from the checkpoint.
    bool ComeBackTo(const std::string& key) {
        _why.clear();
        if (!_here.empty() && _here == key && !IsStart(key) && MonkeyPlayerHasControl()) return true;
        std::vector<std::string> chain;  // chain[0] the state, chain.back() its checkpoint's start
        for (std::string k = key;; k = _nodes[k].parent) {
            chain.push_back(k);
            if (_nodes[k].parent.empty() || chain.size() > 10000) break;
        }
        ++_comebacks;
        size_t from = chain.size() - 1;
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            Node& n = _nodes[chain[i]];
            if (n.quickExact == 0) continue;
            bool exact = QuickComeBack(chain[i]) && StateKey(Driver::State()) == BaseOf(chain[i]);
            n.quickExact = exact;
            if (exact) {
                from = i;
                break;
            }
        }
        if (from > 0) ++_replays;
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ok = from + 1 < chain.size() || LoadCheckpoint(_nodes[chain.back()].checkpoint);
            for (size_t i = from; ok && i-- > 0;) ok = Replay(_nodes[chain[i]].via, chain[i]);
            if (ok) {
                _here = key;
                return true;
            }
            if (from + 1 == chain.size()) break;
            from = chain.size() - 1;  // the whole path from the checkpoint
        }
        _here.clear();
        ++_inexact;
        return false;
    }

    void Queue(const std::string& key) {
        Node& n = _nodes[key];
        if (n.explored || n.queued || n.handover) return;
        n.queued = true;
        _queue.insert({Aim(n.snap), n.depth, _seq++, key});
    }

    // How far a state is from the next checkpoint's first state of those known: the quests it has
    // yet to do first, then the items it holds otherwise, then whether it is in that room. Past
    // every checkpoint known: the later story first.
    int Aim(const Snapshot& s) const {
        const Snapshot* target = nullptr;
        for (auto& [progress, key] : _marks) {
            const Snapshot& m = _nodes.at(key).snap;
            if (Missing(m.quests, s.quests) > 0) {
                target = &m;
                break;
            }
        }
        if (!target) return -Progress(s);
        return static_cast<int>(10 * Missing(target->quests, s.quests) + Missing(target->items, s.items) + Missing(s.items, target->items) +
                                (s.scene != target->scene));
    }

    // The clear reached from `key`, as far as this run knows: it and every state that leads there.
    void MarkGood(const std::string& key) {
        std::vector<std::string> todo{key};
        while (!todo.empty()) {
            std::string k = todo.back();
            todo.pop_back();
            if (!_good.insert(k).second) continue;
            for (auto& from : _leadsHere[k]) todo.push_back(from);
        }
    }

    bool LeadsOn(const std::string& to) const { return to == CLEAR || to == FRONTIER || _good.count(to); }

    void AddEdge(const std::string& from, const std::string& label, const std::string& to) {
        _nodes[from].edges.push_back({label, to});
        _leadsHere[to].insert(from);
        if (LeadsOn(to)) MarkGood(from);
    }

    std::string Arrive(const std::string& from, const Action& via) {
        json s = Driver::State();
        const Node& origin = _nodes[from];
        const std::string place = !IsStart(from) && origin.snap.scene == s.value("activeScene", "") ? PlaceOf(from) : PlaceIn(s);
        std::string key = StateKey(s) + PLACE + place;
        if (!_nodes.count(key)) {
            Node n;
            n.snap = Take(s);
            n.parent = from;
            n.via = via;
            n.checkpoint = _nodes[from].checkpoint;
            n.depth = _nodes[from].depth + 1;
            n.progress = Progress(n.snap);
            _nodes.emplace(key, std::move(n));
        }
        Queue(key);
        _here = key;
        return key;
    }

    // Which part of the room the player stands in: the first of the ways out they can walk to (the
    // same wherever they came in, when the room's parts all meet), else the way nearest to them.
    static std::string PlaceIn(const json& s) {
        std::vector<std::string> ways = WaysWithinWalk();
        return ways.empty() ? NearestWay(s) : ways.front();
    }

    // Every search spot, reaching area and way out of the room, whatever it shows now: one that
    // does not answer is a failed action (cheap), one left out would hide a way on.
    std::vector<Action> ActionsOf(const json& s) {
        std::vector<Action> out;
        if (!s.contains("room") || !s["room"].is_object()) return out;
        const json& r = s["room"];
        auto each = [&](const char* part, auto&& f) {
            if (r.contains(part) && r[part].is_object())
                for (auto& [name, o] : r[part].items()) f(name, o);
        };
        std::set<std::string> handlers;
        each("searchSpots", [&](const std::string& name, const json& o) {
            for (auto& h : o.value("handlers", std::vector<std::string>{}))
                if (handlers.insert("search " + h).second) out.push_back({"search " + name + " (" + h + ")", {"approach " + quote(h), "search"}, {}});
        });
        each("reachingAreas", [&](const std::string& name, const json& o) {
            if (o.value("npc", false)) return;  // reached by a person, not the player
            for (auto& h : o.value("handlers", std::vector<std::string>{}))
                if (handlers.insert("reach " + h).second) out.push_back({"reach " + name + " (" + h + ")", {"trigger " + quote(h)}, {}});
        });
        std::set<std::string> ways;
        auto way = [&](const std::string&, const json& o) {
            std::string target = o.value("targetScene", "");
            if (target.empty() || !ways.insert(target).second) return;
            if (!ke::SceneManager::instance().hasScene(target)) {
                _missing.insert(target);
                out.push_back({"way to " + target, {}, {}});  // a scene the build lacks: a frontier
                return;
            }
            out.push_back({"way to " + target, {"enter " + target}, {}});
        };
        each("transitions", way);
        each("doors", way);
        out.push_back({"back key", {"key Escape", "wait 0.5", "foreground", "wait 0.2"}, {}, true});
        return out;
    }

    void ExploreFrom(const std::string& checkpoint) {
        const std::string start = START + checkpoint;
        if (!_nodes.count(start)) {
            Node root;
            root.checkpoint = checkpoint;
            _nodes.emplace(start, std::move(root));
        }
        _queue.clear();
        Queue(start);
        int explored = 0;
        // The start itself is not counted among the checkpoint's states.
        // A quit asked for (SIGTERM, the window closed) ends the run with what was found so far.
        while (!_queue.empty() && explored <= _o.maxStates && !Quitting()) {
            std::string key = std::get<3>(*_queue.begin());
            _queue.erase(_queue.begin());
            _nodes[key].queued = false;
            if (_nodes[key].explored) continue;
            ++explored;
            ExploreState(key);
        }
        ClearQueue();
        MarkStarts(start, false);
    }

    void ClearQueue() {
        for (auto& [p, d, seq, key] : _queue) _nodes[key].queued = false;
        _queue.clear();
    }

    // Where a checkpoint starts: what the paths from the earlier ones aim at; for a later run's
    // checkpoint, taken to lead on.
    void MarkStarts(const std::string& start, bool handover) {
        for (auto& e : _nodes[start].edges) {
            if (!_nodes.count(e.to)) continue;
            _marks.insert({_nodes[e.to].progress, e.to});
            if (!handover) continue;
            _nodes[e.to].handover = true;
            MarkGood(e.to);
        }
    }

    // The first state of the checkpoint that another run explores: not explored here, taken to
    // lead on to the clear; the joined graph of the runs shows whether it does.
    void HandOver(const std::string& checkpoint) {
        const std::string start = START + checkpoint;
        Node root;
        root.checkpoint = checkpoint;
        _nodes.emplace(start, std::move(root));
        ExploreState(start);
        ClearQueue();
        MarkStarts(start, true);
    }

    // After the checkpoints' states have been explored up to the caps: a path on to the clear for
    // each state seen not yet known to have one, its states tried only until one leads on. A
    // state such a search explores whole comes next in turn. At most three times as many states
    // as the caps allowed.
    void Prove(size_t checkpoints) {
        // Nothing to aim at: no state of this run known to lead on (a short run of a few checkpoints
        // far apart, none the last).
        if (_good.empty()) return;
        long budget = 3L * _o.maxStates * static_cast<long>(std::max<size_t>(1, checkpoints));
        for (bool more = true; more && budget > 0 && !Quitting();) {
            more = false;
            std::vector<std::tuple<int, int, std::string>> todo;
            // The states reached but left unexplored by the caps too: each is tried until one of
            // its actions leads on, or searched on from like the others.
            for (auto& [k, n] : _nodes)
                if (!n.partial && !n.proofTried && !n.handover && !IsStart(k) && !_good.count(k)) todo.push_back({-n.progress, Aim(n.snap), k});
            std::sort(todo.begin(), todo.end());
            for (auto& [progress, aim, k] : todo) {
                if (budget <= 0 || Quitting()) break;
                if (_good.count(k)) continue;
                _nodes[k].proofTried = true;
                more = true;
                ProveFrom(k, budget);
            }
        }
    }

    void ProveFrom(const std::string& from, long& budget) {
        constexpr int PER_PROOF = 60;  // states tried at most for one
        // The later story first: a checkpoint's first state is met exactly only by a path that did
        // everything in its order, while any path that goes on comes to the final battle.
        std::set<std::tuple<int, int, long, std::string>> open;
        std::set<std::string> seen{from};
        auto follow = [&](const std::string& k, int depth) {
            for (auto& e : _nodes[k].edges)
                if (_nodes.count(e.to) && !IsStart(e.to) && seen.insert(e.to).second) open.insert({-_nodes[e.to].progress, depth, _seq++, e.to});
        };
        int tried = 0;
        auto tryState = [&](const std::string& k) {
            Node& n = _nodes[k];
            if (n.explored || n.handover) return;
            ExploreState(k, true);
            ++tried;
            --budget;
            ++_proofStates;
        };
        tryState(from);
        follow(from, 1);
        while (!open.empty() && !_good.count(from) && tried < PER_PROOF && budget > 0 && !Quitting()) {
            auto [later, depth, seq, k] = *open.begin();
            open.erase(open.begin());
            tryState(k);
            follow(k, depth + 1);
        }
        ++(_good.count(from) ? _proofs : _proofsFailed);
    }

    // A state where every action that moves the player failed may be one the quick come-back
    // left wrong (a room that did not settle): explored once more, coming back by its path.
    bool AllWaysFailed(const Node& n) const {
        int failed = 0, moved = 0;
        for (auto& e : n.edges) {
            if (e.label == "back key") continue;
            (e.to.rfind(FAILED, 0) == 0 ? failed : moved)++;
        }
        return failed > 0 && moved == 0;
    }

    // `untilGood`: only until one action leads on to the clear (a proof, not the whole state).
    void ExploreState(const std::string& key, bool untilGood = false) {
        ExploreOnce(key, untilGood);
        Node& n = _nodes[key];
        if (!IsStart(key) && !Quitting() && AllWaysFailed(n) && n.quickExact == 1 && n.parent.size()) {
            ++_retried;
            n.edges.clear();
            n.quickExact = 0;
            _here.clear();
            n.partial = false;
            ExploreOnce(key, untilGood);
        }
    }

    void ExploreOnce(const std::string& key, bool untilGood) {
        if (!ComeBackTo(key)) {
            if (Quitting()) return;
            _findings.push_back({IsStart(key) ? "start" : "comeback", "could not come back to this state: " + _why, Path(key)});
            _nodes[key].explored = true;
            _nodes[key].partial = true;
            return;
        }
        std::deque<Action> work;
        if (IsStart(key)) work.push_back(StartAction(_nodes[key].checkpoint));
        else
            for (auto& a : ActionsOf(Driver::State())) work.push_back(a);
        _nodes[key].explored = true;
        while (!work.empty()) {
            if (Quitting() || (untilGood && _good.count(key))) {
                _nodes[key].partial = true;
                break;
            }
            Action a = work.front();
            work.pop_front();
            if (a.commands.empty()) {
                AddEdge(key, a.Label(), FRONTIER);
                continue;
            }
            if (!ComeBackTo(key)) {
                if (Quitting()) continue;  // ends the loop above
                _findings.push_back({"comeback", "could not come back to this state to try " + a.Label() + ": " + _why, Path(key)});
                _nodes[key].partial = true;  // its other actions untried: it proves nothing either way
                break;
            }
            ++_actions;
            const std::string before = _here;
            _errors.clear();
            std::string error;
            bool ran = true;
            for (auto& c : a.commands)
                if (!Run(c, &error)) {
                    ran = false;
                    break;
                }
            if (!ran) {
                // The driver could not play it (no way to walk there, nothing to search): not an
                // action the player has here; a command that threw is a fault all the same.
                ++_notApplicable;
                AddEdge(key, a.Label(), FAILED + " " + error);
                if (error.rfind(Driver::INTERNAL_ERROR, 0) == 0) _findings.push_back({"error", error, Path(key, a.Label())});
                json s = Driver::State();
                bool calm = !s["dialogue"].value("shown", false) && !s.value("isDuringEvent", false) && MonkeyPlayerHasControl();
                _here = calm && StateKey(s) == BaseOf(key) ? key : "";
                continue;
            }
            Settled r = Settle(a.picks);
            if (r.kind == Settled::Quit) continue;
            // At a choice or item request not decided yet: the other options later, from the
            // start again; the first one at once, from here.
            while (r.kind == Settled::Branch && r.options > 0 && a.picks.size() < MAX_PICKS) {
                for (size_t k = 1; k < r.options; ++k) {
                    Action b = a;
                    b.picks.push_back(k);
                    work.push_back(b);
                }
                a.picks.push_back(0);
                r = Settle(a.picks, a.picks.size() - 1);
            }
            if (r.kind == Settled::Quit) continue;
            std::string label = a.Label();
            for (auto& e : _errors) {
                if (e.rfind(FrozenPlayerWatch::LINE_PREFIX, 0) == 0) _findings.push_back({"freeze", e, Path(key, label)});
                else _findings.push_back({"error", e, Path(key, label)});
            }
            _errors.clear();
            if (r.gameOver) label += " (game over, restart)";
            _here.clear();
            switch (r.kind) {
                case Settled::Branch:  // more choices in a row than followed, or one without options
                    _findings.push_back({"choices", "a choice with no options, or more than " + std::to_string(MAX_PICKS) + " in a row", Path(key, label)});
                    AddEdge(key, label, CHOICES);
                    break;
                case Settled::Control: {
                    std::string to = Arrive(key, a);
                    if (a.mustChangeNothing && to != before) _findings.push_back({"changed", "the back key changed the story state", Path(key, label)});
                    AddEdge(key, label, to);
                    break;
                }
                case Settled::Clear: AddEdge(key, label, CLEAR); break;
                case Settled::Title: AddEdge(key, label, TITLE); break;
                case Settled::Freeze:
                    _findings.push_back({"freeze", r.detail, Path(key, label)});
                    AddEdge(key, label, FREEZE);
                    break;
                case Settled::Quit: break;
            }
        }
    }

    // The clear can be reached from a state when some path of the graph leads to it (or to a
    // scene the build lacks, where the explorer cannot follow). A state from which it cannot, and
    // from which every state reachable has been explored, is a dead end; one that still reaches
    // states left unexplored by the caps is unproven.
    void FindDeadEnds() {
        auto grow = [&](std::set<std::string>& set, auto&& leads) {
            for (bool grew = true; grew;) {
                grew = false;
                for (auto& [k, n] : _nodes) {
                    if (set.count(k)) continue;
                    for (auto& e : n.edges)
                        if (leads(e.to) || set.count(e.to)) {
                            set.insert(k);
                            grew = true;
                            break;
                        }
                }
            }
        };
        _good.clear();
        for (auto& [k, n] : _nodes)
            if (n.handover) _good.insert(k);
        grow(_good, [](const std::string& to) { return to == CLEAR || to == FRONTIER; });
        std::set<std::string> open;
        for (auto& [k, n] : _nodes)
            if (!n.explored || n.partial) open.insert(k);
        grow(open, [](const std::string&) { return false; });
        _unproven = 0;
        for (auto& [k, n] : _nodes) {
            if (!n.explored || _good.count(k)) continue;
            if (open.count(k)) _unproven += !IsStart(k);
            else {
                char at[64];
                std::snprintf(at, sizeof at, " at %.2f %.2f", n.snap.x, n.snap.y);
                _findings.push_back({"dead end", "no way on to the clear from " + (IsStart(k) ? "the start" : n.snap.scene + at), Path(k)});
            }
        }
    }

    int Report(double wall, double game) {
        size_t states = 0, explored = 0, edges = 0, clears = 0, frontier = 0, proven = 0, inPart = 0;
        for (auto& [k, n] : _nodes) {
            if (IsStart(k)) continue;
            ++states;
            explored += n.explored;
            inPart += n.explored && n.partial;
            proven += n.explored && _good.count(k);
            for (auto& e : n.edges) {
                edges += e.to.rfind(FAILED, 0) != 0;
                clears += e.to == CLEAR;
                frontier += e.to == FRONTIER;
            }
        }
        std::map<std::string, int> counts;
        for (auto& f : _findings) {
            ++counts[f.kind];
            std::fprintf(stderr, "explore: %s: %s\n  path: %s\n", f.kind.c_str(), f.detail.c_str(), f.path.c_str());
        }
        std::string missing;
        for (auto& m : _missing) missing += (missing.empty() ? "" : " ") + m;
        std::fprintf(stderr,
                     "explore: %zu states (%zu explored, %zu of them in part: %zu reach the clear%s, %d unproven), %zu edges, %d actions "
                     "(%d not applicable); %d paths on to the clear searched for (%d found, %d states tried for them); "
                     "%d come-backs (%d replayed a path, %d quick ones tried, %d missed; %d states tried again by their path); %zu edges to "
                     "the clear, %zu to where it could not follow (scenes the build lacks: %s)\n",
                     states, explored, inPart, proven, _o.later.empty() ? "" : " or a later checkpoint's start", _unproven, edges,
                     _actions, _notApplicable, _proofs + _proofsFailed, _proofs, _proofStates, _comebacks, _replays, _quick, _inexact, _retried, clears,
                     frontier, missing.empty() ? "none" : missing.c_str());
        std::fprintf(stderr, "explore: %d dead ends, %d freezes, %d error lines, %d other findings; %.0f s of game time in %.1f s\n",
                     counts["dead end"], counts["freeze"], counts["error"],
                     static_cast<int>(_findings.size()) - counts["dead end"] - counts["freeze"] - counts["error"], game, wall);
        if (!_o.reportPath.empty()) {
            json j;
            j["states"] = json::array();
            for (auto& [k, n] : _nodes) {
                json e = json::array();
                for (auto& x : n.edges) e.push_back({{"action", x.label}, {"to", x.to}});
                j["states"].push_back({{"id", k}, {"key", IsStart(k) ? json(k) : json::parse(BaseOf(k))}, {"place", PlaceOf(k)}, {"explored", n.explored}, {"edges", e},
                                       {"path", Path(k)}, {"clear", _good.count(k) > 0}, {"partial", n.partial}, {"handover", n.handover},
                                       {"at", {n.snap.scene, n.snap.x, n.snap.y, n.snap.direction}}});
            }
            j["findings"] = json::array();
            for (auto& f : _findings) j["findings"].push_back({{"kind", f.kind}, {"detail", f.detail}, {"path", f.path}});
            j["comebacks"] = {{"all", _comebacks}, {"replayed", _replays}, {"missed", _inexact}};
            std::ofstream(_o.reportPath) << j.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
        }
        return _findings.empty() ? 0 : 1;
    }

    Driver& _d;
    const ExploreOptions& _o;
    std::map<std::string, Node> _nodes;
    std::set<std::tuple<int, int, long, std::string>> _queue;  // nearest the next checkpoint first, then fewer actions
    std::multimap<int, std::string> _marks;                   // each checkpoint's first state, by its quests done
    std::map<std::string, std::set<std::string>> _leadsHere;  // the states with an action that leads to a state
    long _seq = 0;
    std::vector<Finding> _findings;
    std::vector<std::string> _errors;
    std::set<std::string> _missing, _good;
    std::string _why;   // why the last come-back failed
    std::string _here;  // the state the game is in now, when known
    bool _trace = false;
    int _actions = 0, _notApplicable = 0, _retried = 0, _comebacks = 0, _replays = 0, _quick = 0, _inexact = 0, _unproven = 0;
    int _proofs = 0, _proofsFailed = 0, _proofStates = 0;
};
}  // namespace

int RunExplore(Driver& driver, const ExploreOptions& options) {
    if (options.checkpoints == std::vector<std::string>{"list"}) {
        for (auto& c : Explorer::AllCheckpoints()) std::printf("%s\n", c.c_str());
        return 0;
    }
    return Explorer(driver, options).Run();
}
