#include "app/Driver.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/StateDump.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"

namespace {
struct Command {
    std::string usage;
    Driver::Handler handler;
};
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> c;
    return c;
}

long frameBudget = -1;

// A whole number from a parsed double, clamped to the range of an int (NaN gives 0).
int clampedInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// JSON as text; strings that are not UTF-8 (a script may hold any bytes) get replacement marks
// instead of making the dump throw.
std::string jsonText(const nlohmann::json& j, int indent = -1) {
    return j.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

GameData* gameData() {
    auto* s = SaveDataManager::InstanceIfPresent();
    return s && s->IsReady() ? &s->GameData() : nullptr;
}
}  // namespace

void Driver::AddCommand(const std::string& name, const std::string& usage, Handler handler) {
    commands()[name] = {usage, std::move(handler)};
}

bool Driver::HasCommand(const std::string& name) { return commands().count(name) > 0; }

bool Driver::Tokenize(const std::string& line, Args& out, std::string& error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    word += line[i + 1];
                    i += 2;
                    continue;
                }
                if (line[i] == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                word += line[i++];
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') word += line[i++];
        }
        out.push_back(std::move(word));
    }
    return true;
}

bool Driver::ParseNumber(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);  // no inf, no nan
}

void Driver::LimitFrames(long frames) { frameBudget = frames; }

int Driver::FramesOf(double seconds) { return std::max(0, clampedInt(seconds * 60.0 + 0.5)); }

void Driver::RunFrames(int n) {
    for (int i = 0; i < n && !ke::App::instance().quitRequested(); ++i) {
        if (frameBudget == 0) return;
        if (frameBudget > 0) --frameBudget;
        ke::App::instance().runFrame(ke::Time::FIXED_STEP);
    }
}

bool Driver::RunUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    int maxFrames = FramesOf(timeoutSeconds);
    for (int i = 0; i <= maxFrames; ++i) {
        if (condition()) return true;
        if (i == maxFrames || ke::App::instance().quitRequested() || frameBudget == 0) break;
        RunFrames(1);
    }
    return false;
}

void Driver::TouchDown(int id, ke::Vec2 p) {
    _touches[id] = p;
    ke::Input::instance().pointer(ke::PointerEvent::Type::Down, id, p);
    RunFrames(1);
}
void Driver::TouchMove(int id, ke::Vec2 p) {
    _touches[id] = p;
    ke::Input::instance().pointer(ke::PointerEvent::Type::Move, id, p);
    RunFrames(1);
}
void Driver::TouchUp(int id) {
    auto it = _touches.find(id);
    ke::Vec2 p = it == _touches.end() ? ke::Vec2{} : it->second;
    _touches.erase(id);
    ke::Input::instance().pointer(ke::PointerEvent::Type::Up, id, p);
    RunFrames(1);
}
void Driver::Tap(ke::Vec2 p) {
    // The mouse-as-finger id, pressed for one frame like a quick tap.
    TouchDown(0, p);
    TouchUp(0);
}

nlohmann::json Driver::State() { return StateDump::Get().Build(); }

Driver::Result Driver::Execute(const std::string& line) {
    Args words;
    std::string error;
    if (!Tokenize(line, words, error)) return Result::Fail(error);
    if (words.empty()) return Result::Ok();
    auto it = commands().find(words[0]);
    if (it == commands().end()) return Result::Fail("unknown command '" + words[0] + "'");
    Args args(words.begin() + 1, words.end());
    try {
        return it->second.handler(*this, args);
    } catch (const std::exception& e) {
        // A command that throws is a fault of the game or the command; the script gets one line.
        return Result::Fail(std::string(INTERNAL_ERROR) + words[0] + ": " + e.what());
    }
}

int Driver::RunScript(std::istream& in, bool answerEachLine) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        Result r = Execute(line);
        if (answerEachLine) {
            Args words;
            std::string ignored;
            Tokenize(line, words, ignored);
            if (words.empty()) continue;  // comments and blank lines get no answer
            std::cout << (r.ok ? (r.message.empty() ? "ok" : r.message) : "error: " + r.message) << std::endl;
        } else if (!r.ok) {
            std::cerr << "line " << number << ": " << r.message << std::endl;
            return 1;
        } else if (!r.message.empty()) {
            std::cout << r.message << std::endl;
        }
        if (ke::App::instance().quitRequested()) break;
    }
    return 0;
}

// --- the core commands --------------------------------------------------------------------------

namespace {
using R = Driver::Result;

bool number(const Driver::Args& a, size_t i, double& out) { return i < a.size() && Driver::ParseNumber(a[i], out); }

double timeoutArg(const Driver::Args& a, size_t i) {
    double t = Driver::DEFAULT_TIMEOUT;
    if (i < a.size()) Driver::ParseNumber(a[i], t);
    return t;
}

R expectList(const char* what, const std::vector<std::string>& list, const std::string& name, bool wanted) {
    bool has = std::find(list.begin(), list.end(), name) != list.end();
    if (has == wanted) return R::Ok();
    return R::Fail(std::string("expected ") + (wanted ? "" : "no ") + what + " \"" + name + "\"" + (wanted ? ", not there" : ", but it is there"));
}
}  // namespace

void RegisterCoreDriverCommands() {
    Driver::AddCommand("frames", "frames N", [](Driver& d, const Driver::Args& a) {
        double n;
        if (!number(a, 0, n) || n < 0) return R::Fail("frames needs a number of frames");
        d.RunFrames(clampedInt(n));
        return R::Ok();
    });
    Driver::AddCommand("wait", "wait SECONDS", [](Driver& d, const Driver::Args& a) {
        double s;
        if (!number(a, 0, s) || s < 0) return R::Fail("wait needs seconds");
        d.RunFrames(Driver::FramesOf(s));
        return R::Ok();
    });
    Driver::AddCommand("until", "until scene NAME [TIMEOUT] | until idle [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("until needs what to wait for");
        if (a[0] == "scene") {
            if (a.size() < 2) return R::Fail("until scene needs a scene name");
            std::string name = a[1];
            double t = timeoutArg(a, 2);
            if (!d.RunUntil([&] { return ke::SceneManager::instance().activeScene() == name; }, t)) {
                auto active = ke::SceneManager::instance().activeScene();
                return R::Fail("scene " + name + " is not active after " + std::to_string(clampedInt(t)) + " s (active: " +
                               (active.empty() ? "none" : active) + ")");
            }
            return R::Ok();
        }
        if (a[0] == "idle") {
            double t = timeoutArg(a, 1);
            auto idle = [] {
                auto* gm = GameManager::InstanceIfPresent();
                auto* tm = TransitionManager::InstanceIfPresent();
                return gm && gm->StartUpFinished() && tm && !tm->IsFade();
            };
            if (!d.RunUntil(idle, t)) return R::Fail("a fade is still running after the timeout");
            return R::Ok();
        }
        // Conditions of the subsystems: a command named "until WHAT" gets the words after WHAT.
        if (Driver::HasCommand("until " + a[0])) return commands()["until " + a[0]].handler(d, Driver::Args(a.begin() + 1, a.end()));
        return R::Fail("until: unknown condition '" + a[0] + "'");
    });
    Driver::AddCommand("tap", "tap X Y", [](Driver& d, const Driver::Args& a) {
        double x, y;
        if (!number(a, 0, x) || !number(a, 1, y)) return R::Fail("tap needs X Y in reference pixels");
        d.Tap({static_cast<float>(x), static_cast<float>(y)});
        return R::Ok();
    });
    Driver::AddCommand("touch_down", "touch_down ID X Y", [](Driver& d, const Driver::Args& a) {
        double id, x, y;
        if (!number(a, 0, id) || !number(a, 1, x) || !number(a, 2, y)) return R::Fail("touch_down needs ID X Y");
        d.TouchDown(clampedInt(id), {static_cast<float>(x), static_cast<float>(y)});
        return R::Ok();
    });
    Driver::AddCommand("touch_move", "touch_move ID X Y", [](Driver& d, const Driver::Args& a) {
        double id, x, y;
        if (!number(a, 0, id) || !number(a, 1, x) || !number(a, 2, y)) return R::Fail("touch_move needs ID X Y");
        d.TouchMove(clampedInt(id), {static_cast<float>(x), static_cast<float>(y)});
        return R::Ok();
    });
    Driver::AddCommand("touch_up", "touch_up ID", [](Driver& d, const Driver::Args& a) {
        double id;
        if (!number(a, 0, id)) return R::Fail("touch_up needs ID");
        d.TouchUp(clampedInt(id));
        return R::Ok();
    });
    Driver::AddCommand("key", "key NAME", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("key needs a key name");
        int32_t k = ke::Input::keyFromName(a[0]);
        if (!k) return R::Fail("unknown key '" + a[0] + "'");
        ke::Input::instance().keyDown(k);
        d.RunFrames(1);
        ke::Input::instance().keyUp(k);
        d.RunFrames(1);
        return R::Ok();
    });
    Driver::AddCommand("foreground", "foreground", [](Driver& d, const Driver::Args&) {
        ke::App::instance().returnToForeground();
        d.RunFrames(1);
        return R::Ok();
    });
    Driver::AddCommand("screen", "screen WIDTHxHEIGHT", [](Driver& d, const Driver::Args& a) {
        // The phone's screen shape: the window takes that size in pixels.
        int w = 0, h = 0;
        if (a.empty() || std::sscanf(a[0].c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            return R::Fail("screen needs WIDTHxHEIGHT, for example 1080x2400");
        if (!ke::App::instance().resizeWindow(w, h)) return R::Fail("the window could not take that size");
        d.RunFrames(2);
        return R::Ok();
    });
    Driver::AddCommand("screenshot", "screenshot PATH", [](Driver&, const Driver::Args& a) {
        if (a.empty()) return R::Fail("screenshot needs a path");
        if (!ke::App::instance().renderAndCapture(a[0])) return R::Fail("could not write " + a[0]);
        return R::Ok();
    });
    Driver::AddCommand("dump", "dump PATH|-", [](Driver&, const Driver::Args& a) {
        if (a.empty()) return R::Fail("dump needs a path or -");
        auto state = Driver::State();
        if (a[0] == "-") return R::Output(jsonText(state));
        std::ofstream out(a[0]);
        out << jsonText(state, 2) << "\n";
        if (!out) return R::Fail("could not write " + a[0]);
        return R::Ok();
    });
    Driver::AddCommand("expect", "expect scene|quest|item|no-item|character NAME", [](Driver& d, const Driver::Args& a) {
        // Checks of the subsystems: a command named "expect WHAT" gets the words after WHAT.
        if (!a.empty() && Driver::HasCommand("expect " + a[0]))
            return commands()["expect " + a[0]].handler(d, Driver::Args(a.begin() + 1, a.end()));
        if (a.size() < 2) return R::Fail("expect needs what and a name");
        const std::string& what = a[0];
        const std::string& name = a[1];
        if (what == "state") {
            // expect state /json/pointer VALUE: the dumped state at that place equals VALUE (JSON).
            if (a.size() < 3) return R::Fail("expect state needs a JSON pointer and a value");
            nlohmann::json wanted = nlohmann::json::parse(a[2], nullptr, false);
            if (wanted.is_discarded()) wanted = a[2];  // a bare word is a string
            nlohmann::json state = Driver::State();
            nlohmann::json::json_pointer ptr;
            try {
                ptr = nlohmann::json::json_pointer(name);
            } catch (const std::exception&) {
                return R::Fail("expect state: bad JSON pointer " + name);
            }
            // VALUE `absent` expects that there is nothing at the pointer (a list no longer than that).
            if (a[2] == "absent") return state.contains(ptr) ? R::Fail("expect state: " + name + " is there: " + jsonText(state[ptr])) : R::Ok();
            if (!state.contains(ptr)) return R::Fail("expect state: nothing at " + name);
            auto actual = state[ptr];
            bool same = actual == wanted || (actual.is_number() && wanted.is_number() &&
                                             std::abs(actual.get<double>() - wanted.get<double>()) < 1e-4);
            return same ? R::Ok() : R::Fail("expected " + name + " = " + jsonText(wanted) + ", it is " + jsonText(actual));
        }
        if (what == "scene") {
            auto active = ke::SceneManager::instance().activeScene();
            return active == name ? R::Ok() : R::Fail("expected scene " + name + ", active scene is " + (active.empty() ? "none" : active));
        }
        auto* g = gameData();
        if (!g) return R::Fail("the save data is not loaded yet");
        if (what == "quest") return g->HasCompletedQuest(name) ? R::Ok() : R::Fail("expected quest \"" + name + "\" completed");
        if (what == "no-quest") return !g->HasCompletedQuest(name) ? R::Ok() : R::Fail("expected quest \"" + name + "\" not completed");
        if (what == "item") return expectList("item", g->ItemData, name, true);
        if (what == "no-item") return expectList("item", g->ItemData, name, false);
        if (what == "event") return expectList("event", g->EventData, name, true);
        if (what == "no-event") return expectList("event", g->EventData, name, false);
        if (what == "character")
            return g->PlayableCharacter == name ? R::Ok() : R::Fail("expected character " + name + ", it is " + g->PlayableCharacter);
        return R::Fail("expect: unknown check '" + what + "'");
    });
    Driver::AddCommand("goto", "goto SCENE [X Y [DIR]]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("goto needs a scene name");
        if (!ke::SceneManager::instance().hasScene(a[0])) return R::Fail("no scene named " + a[0] + " in this build");
        ke::Vec2 p{0, 0};
        CharacterDirection dir = CharacterDirection::DOWN;
        if (a.size() >= 3) {
            double x, y;
            if (!number(a, 1, x) || !number(a, 2, y)) return R::Fail("goto: X Y must be numbers");
            // Rooms span tens of units (the story's far points are at 1500): farther is a typo, and
            // would put the player where the physics cannot follow.
            constexpr double FARTHEST = 10000;
            if (std::abs(x) > FARTHEST || std::abs(y) > FARTHEST)
                return R::Fail("goto: X Y must lie within " + std::to_string(static_cast<int>(FARTHEST)) + " units of the origin");
            p = {static_cast<float>(x), static_cast<float>(y)};
        }
        if (a.size() >= 4) {
            auto parsed = CharacterDirectionFromName(a[3]);
            if (!parsed) return R::Fail("goto: direction must be DOWN, UP, RIGHT or LEFT");
            dir = *parsed;
        }
        auto* gm = GameManager::InstanceIfPresent();
        auto* tm = TransitionManager::InstanceIfPresent();
        if (!gm || !tm || !gm->StartUpFinished()) {
            // Start-up still running: wait for it like a person waiting for the title.
            if (!d.RunUntil([] { auto* g = GameManager::InstanceIfPresent(); return g && g->StartUpFinished(); }, Driver::DEFAULT_TIMEOUT))
                return R::Fail("goto: the game did not finish starting");
            gm = GameManager::Instance();
            tm = TransitionManager::Instance();
        }
        // A change already under way (a way out just walked into) ends first, as a person waits.
        if (!d.RunUntil([tm] { return !tm->IsFade(); }, Driver::DEFAULT_TIMEOUT)) return R::Fail("goto: the screen stayed covered");
        gm->PreTransition();
        if (auto* pm = PlayerManager::InstanceIfPresent()) pm->SetInitialPlace(p, dir);
        if (!tm->FadeInTransition(a[0], 0.5f, 0.25f)) return R::Fail("goto: the change to " + a[0] + " was refused");
        d.RunFrames(1);
        return R::Ok();
    });
    Driver::AddCommand("quit", "quit", [](Driver&, const Driver::Args&) {
        ke::App::instance().requestQuit();
        return R::Ok();
    });
}
