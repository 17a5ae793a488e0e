#include "app/Explore.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "app/Driver.hpp"
#include "app/Monkey.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/Scene.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/FrozenWatch.hpp"

namespace {
using json = nlohmann::json;

constexpr double FREEZE_SECONDS = 30;   // no control and nothing moving on for this long
constexpr double ACTION_SECONDS = 240;  // an action that has not ended by then is a freeze too
constexpr double STEP_SECONDS = 0.25;
constexpr size_t MAX_PICKS = 8;  // choices and item requests in a row within one action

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
    }
    k["room"] = shows;
    return k.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What is needed to come back to a state: the saved progress, the room and where the player stood.
struct Snapshot {
    std::map<std::string, bool> quests;
    std::vector<std::string> items, events;
    std::string character, scene, direction = "DOWN";
    double x = 0, y = 0;
};

Snapshot Take(const json& s) {
    Snapshot snap;
    if (auto* sm = SaveDataManager::InstanceIfPresent(); sm && sm->IsReady()) {
        auto& g = sm->GameData();
        snap.quests = g.QuestData;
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
};

struct Edge {
    std::string label;
    std::string to;  // a state key, or one of the marks below
};
const std::string CLEAR = "#clear", FRONTIER = "#frontier", FREEZE = "#freeze", TITLE = "#title", FAILED = "#failed";

struct Node {
    Snapshot snap;
    bool explored = false;
    std::vector<Edge> edges;
    std::string parent, via, checkpoint;
};

struct Finding {
    std::string kind, detail, path;
};

struct Settled {
    enum Kind { Control, Clear, Title, Freeze, Branch } kind = Control;
    std::string detail;
    size_t options = 0;
    bool gameOver = false;
};

class Explorer {
public:
    Explorer(Driver& d, const ExploreOptions& o) : _d(d), _o(o), _trace(std::getenv("KESTRUNE_EXPLORE_TRACE") != nullptr) {}

    int Run() {
        auto wall0 = std::chrono::steady_clock::now();
        double game0 = now();
        ke::Log::setListener([this](const std::string& line, bool isError) {
            if (isError) _errors.push_back(line);
        });
        _d.Execute("until idle 60");
        std::vector<std::string> checkpoints = _o.checkpoints;
        if (checkpoints == std::vector<std::string>{"all"}) {
            // Every checkpoint of the test panel but its last, which stands for any other number.
            checkpoints.clear();
            auto& all = TitleSceneManager::Checkpoints();
            for (size_t i = 0; i + 1 < all.size(); ++i) {
                char text[32];
                std::snprintf(text, sizeof text, "%g", all[i].number);
                if (all[i].number > 0) checkpoints.push_back(text);
            }
        }
        for (auto& c : checkpoints) ExploreFrom(c);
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
            if (dlg.value("menu", false) && dlg.contains("options") && !dlg["options"].empty()) {
                if (used >= picks.size()) return {Settled::Branch, "choice", dlg["options"].size(), out.gameOver};
                if (Run("choose " + std::to_string(picks[used] + 1))) ++used;
                else Run("wait " + std::to_string(STEP_SECONDS));
                continue;
            }
            bool talking = dlg.value("shown", false);
            // Control that holds over two looks a step apart (a block may start a frame after a search).
            if (!talking && !fading && !s.value("isDuringEvent", false) && MonkeyPlayerHasControl() && s.contains("room")) {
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

    std::string Path(const std::string& key, const std::string& last = "") const {
        std::vector<std::string> steps;
        if (!last.empty()) steps.push_back(last);
        std::string k = key, checkpoint;
        for (int guard = 0; guard < 10000; ++guard) {
            auto it = _nodes.find(k);
            if (it == _nodes.end()) break;
            checkpoint = it->second.checkpoint;
            if (it->second.parent.empty()) break;
            steps.push_back(it->second.via);
            k = it->second.parent;
        }
        std::string out = "checkpoint " + checkpoint;
        for (auto i = steps.rbegin(); i != steps.rend(); ++i) out += " > " + *i;
        return out;
    }

    // Back in the state of `key`: its saved progress, its room and the player where they stood.
    // Every action starts from the state's own place: where the player stands decides what can be
    // reached (inside a cell or out of it), and the state's key leaves that out.
    bool ComeBackTo(const std::string& key) {
        _why.clear();
        const Snapshot& s = _nodes[key].snap;
        auto* sm = SaveDataManager::InstanceIfPresent();
        if (!sm || !sm->IsReady()) return false;
        auto& g = sm->GameData();
        g.QuestData = s.quests;
        g.ItemData = s.items;
        g.EventData = s.events;
        g.PlayableCharacter = s.character;
        char where[96];
        std::snprintf(where, sizeof where, " %.3f %.3f %s", s.x, s.y, s.direction.c_str());
        ++_restores;
        if (!Run("goto " + s.scene + where, &_why)) return false;
        Run("until scene " + s.scene + " 20");
        Run("until idle 30");
        // A room that opens with a choice on the way in: its first options, as a player in a hurry.
        Settled r = Settle(std::vector<size_t>(MAX_PICKS, 0));
        if (r.kind != Settled::Control) {
            _why = "the room did not hand over control (" + std::to_string(r.kind) + " " + r.detail + ")";
            _here.clear();
            return false;
        }
        _here = StateKey(Driver::State());
        if (_here != key) ++_inexact;  // the room shows something else after coming back: explored from there all the same
        return true;
    }

    std::string Arrive(const std::string& from, const std::string& via, const std::string& checkpoint) {
        json s = Driver::State();
        std::string key = StateKey(s);
        if (!_nodes.count(key)) {
            Node n;
            n.snap = Take(s);
            n.parent = from;
            n.via = via;
            n.checkpoint = checkpoint;
            _nodes.emplace(key, std::move(n));
            _queue.push_back(key);
        }
        _here = key;
        return key;
    }

    std::vector<Action> ActionsOf(const json& s) {
        std::vector<Action> out;
        const json& r = s["room"];
        auto each = [&](const char* part, auto&& f) {
            if (r.contains(part) && r[part].is_object())
                for (auto& [name, o] : r[part].items())
                    if (o.value("active", true)) f(name, o);
        };
        each("searchSpots", [&](const std::string& name, const json& o) {
            for (auto& h : o.value("handlers", std::vector<std::string>{}))
                out.push_back({"search " + name + " (" + h + ")", {"approach " + quote(h), "search"}, {}});
        });
        each("reachingAreas", [&](const std::string& name, const json& o) {
            for (auto& h : o.value("handlers", std::vector<std::string>{}))
                out.push_back({"reach " + name + " (" + h + ")", {"trigger " + quote(h)}, {}});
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
        _here.clear();
        if (ke::SceneManager::instance().activeScene() != SceneName::TITLE) {
            Run("goto Title");
            Run("until scene Title 20");
        }
        Run("until idle 20");
        Run("wait 1");
        Run("button PushInitialWindowCloseButton");
        std::string error;
        if (!Run("checkpoint " + checkpoint, &error) || !Run("button PushTestPanelCloseButton") || !Run("button PushContinueButton", &error)) {
            _findings.push_back({"start", "checkpoint " + checkpoint + " could not be continued: " + error, "checkpoint " + checkpoint});
            return;
        }
        Settled r = Settle({});
        if (r.kind != Settled::Control) {
            _findings.push_back({r.kind == Settled::Freeze ? "freeze" : "start", r.detail, "checkpoint " + checkpoint + " > continue"});
            return;
        }
        Arrive("", "", checkpoint);
        int explored = 0;
        while (!_queue.empty() && explored < _o.maxStates) {
            std::string key = _queue.front();
            _queue.pop_front();
            if (_nodes[key].explored) continue;
            ++explored;
            ExploreState(key, checkpoint);
        }
        _queue.clear();
    }

    void ExploreState(const std::string& key, const std::string& checkpoint) {
        if (!ComeBackTo(key)) {
            _findings.push_back({"restore", "could not come back to this state: " + _why, Path(key)});
            _nodes[key].explored = true;
            return;
        }
        std::deque<Action> work;
        for (auto& a : ActionsOf(Driver::State())) work.push_back(a);
        _nodes[key].explored = true;
        while (!work.empty()) {
            Action a = work.front();
            work.pop_front();
            std::string label = a.label;
            for (size_t p : a.picks) label += " / " + std::to_string(p + 1);
            if (a.commands.empty()) {
                _nodes[key].edges.push_back({label, FRONTIER});
                continue;
            }
            if (!ComeBackTo(key)) {
                _findings.push_back({"restore", "could not come back to this state to try " + label + ": " + _why, Path(key)});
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
                _nodes[key].edges.push_back({label, FAILED + " " + error});
                if (error.rfind(Driver::INTERNAL_ERROR, 0) == 0) _findings.push_back({"error", error, Path(key, label)});
                _here = StateKey(Driver::State());
                continue;
            }
            Settled r = Settle(a.picks);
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
            label = a.label;
            for (size_t p : a.picks) label += " / " + std::to_string(p + 1);
            for (auto& e : _errors) {
                if (e.rfind(FrozenPlayerWatch::LINE_PREFIX, 0) == 0) _findings.push_back({"freeze", e, Path(key, label)});
                else _findings.push_back({"error", e, Path(key, label)});
            }
            _errors.clear();
            if (r.gameOver) label += " (game over, restart)";
            switch (r.kind) {
                case Settled::Branch:  // more choices in a row than followed, or one without options
                    _findings.push_back({"choices", "a choice with no options, or more than " + std::to_string(MAX_PICKS) + " in a row", Path(key, label)});
                    _nodes[key].edges.push_back({label, FRONTIER});
                    _here.clear();
                    break;
                case Settled::Control: {
                    std::string to = Arrive(key, label, checkpoint);
                    if (a.mustChangeNothing && to != before) _findings.push_back({"changed", "the back key changed the story state", Path(key, label)});
                    _nodes[key].edges.push_back({label, to});
                    break;
                }
                case Settled::Clear: _nodes[key].edges.push_back({label, CLEAR}); _here.clear(); break;
                case Settled::Title: _nodes[key].edges.push_back({label, TITLE}); _here.clear(); break;
                case Settled::Freeze:
                    _findings.push_back({"freeze", r.detail, Path(key, label)});
                    _nodes[key].edges.push_back({label, FREEZE});
                    _here.clear();
                    break;
            }
        }
    }

    // A state can still reach the clear when some path leads to it, or to where the explorer
    // could not follow (a scene the build lacks, a state left unexplored, the title's continue).
    void FindDeadEnds() {
        std::set<std::string> good;
        for (auto& [k, n] : _nodes)
            if (!n.explored) good.insert(k);
        for (bool grew = true; grew;) {
            grew = false;
            for (auto& [k, n] : _nodes) {
                if (good.count(k)) continue;
                for (auto& e : n.edges)
                    if (e.to == CLEAR || e.to == FRONTIER || e.to == TITLE || good.count(e.to)) {
                        good.insert(k);
                        grew = true;
                        break;
                    }
            }
        }
        for (auto& [k, n] : _nodes)
            if (n.explored && !good.count(k)) _findings.push_back({"dead end", "no way on to the clear from " + n.snap.scene, Path(k)});
    }

    int Report(double wall, double game) {
        size_t explored = 0, edges = 0, clears = 0, frontier = 0;
        for (auto& [k, n] : _nodes) {
            explored += n.explored;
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
                     "explore: %zu states (%zu explored), %zu edges, %d actions (%d not applicable), %d comebacks (%d inexact); "
                     "%zu edges to the clear, %zu to where it could not follow (scenes the build lacks: %s)\n",
                     _nodes.size(), explored, edges, _actions, _notApplicable, _restores, _inexact, clears, frontier,
                     missing.empty() ? "none" : missing.c_str());
        std::fprintf(stderr, "explore: %d dead ends, %d freezes, %d error lines, %d other findings; %.0f s of game time in %.1f s\n",
                     counts["dead end"], counts["freeze"], counts["error"],
                     static_cast<int>(_findings.size()) - counts["dead end"] - counts["freeze"] - counts["error"], game, wall);
        if (!_o.reportPath.empty()) {
            json j;
            j["states"] = json::array();
            for (auto& [k, n] : _nodes) {
                json e = json::array();
                for (auto& x : n.edges) e.push_back({{"action", x.label}, {"to", x.to}});
                j["states"].push_back({{"key", json::parse(k)}, {"explored", n.explored}, {"edges", e}, {"path", Path(k)}});
            }
            j["findings"] = json::array();
            for (auto& f : _findings) j["findings"].push_back({{"kind", f.kind}, {"detail", f.detail}, {"path", f.path}});
            std::ofstream(_o.reportPath) << j.dump(1, ' ', false, json::error_handler_t::replace) << "\n";
        }
        return _findings.empty() ? 0 : 1;
    }

    Driver& _d;
    const ExploreOptions& _o;
    std::map<std::string, Node> _nodes;
    std::deque<std::string> _queue;
    std::vector<Finding> _findings;
    std::vector<std::string> _errors;
    std::set<std::string> _missing;
    std::string _why;   // why the last come-back failed
    std::string _here;  // the state the game is in now, when known
    bool _trace = false;
    int _actions = 0, _notApplicable = 0, _restores = 0, _inexact = 0;
};
}  // namespace

int RunExplore(Driver& driver, const ExploreOptions& options) { return Explorer(driver, options).Run(); }
