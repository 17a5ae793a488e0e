#include "app/Monkey.hpp"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "app/Driver.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/FrozenWatch.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Rooms.hpp"
#include "game/widgets/ButtonRegistry.hpp"

namespace {
constexpr double SOFT_LOCK_SECONDS = 60.0;
constexpr double REFERENCE_WIDTH = 640, REFERENCE_HEIGHT = 960;
constexpr size_t HISTORY = 40;

// The last actions, kept in a fixed buffer so that a fatal signal can print them.
char g_history[HISTORY][160];
size_t g_historyNext = 0;
unsigned g_seed = 0;

void remember(const std::string& action) {
    std::snprintf(g_history[g_historyNext % HISTORY], sizeof g_history[0], "%.1f s  %s",
                  static_cast<double>(ke::Time::frameCount()) / 60.0, action.c_str());
    ++g_historyNext;
}

void printHistory(int fd) {
    char head[96];
    int n = std::snprintf(head, sizeof head, "monkey: seed %u, the last actions:\n", g_seed);
    if (n > 0) (void)!write(fd, head, static_cast<size_t>(n));
    size_t first = g_historyNext > HISTORY ? g_historyNext - HISTORY : 0;
    for (size_t i = first; i < g_historyNext; ++i) {
        const char* line = g_history[i % HISTORY];
        (void)!write(fd, "  ", 2);
        (void)!write(fd, line, std::strlen(line));
        (void)!write(fd, "\n", 1);
    }
}

void onFatalSignal(int sig) {
    const char msg[] = "monkey: CRASH (fatal signal)\n";
    (void)!write(2, msg, sizeof msg - 1);
    printHistory(2);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

double now() { return static_cast<double>(ke::Time::frameCount()) / 60.0; }

bool isCoreScene(const std::string& s) { return s == SceneName::MASTER || s == SceneName::UI || s == SceneName::TALK; }

// Where the monkey goes: every room of the build; without rooms, every scene that is not one of
// the always-loaded ones (the title and development scenes).
std::vector<std::string> destinations() {
    std::vector<std::string> rooms, others;
    auto& rf = RoomFactories();
    for (auto& s : ke::SceneManager::instance().registeredScenes()) {
        if (isCoreScene(s)) continue;
        (rf.count(s) ? rooms : others).push_back(s);
    }
    if (!rooms.empty()) {
        rooms.push_back(SceneName::TITLE);
        return rooms;
    }
    return others;
}

}  // namespace

bool MonkeyPlayerHasControl() {
    auto* tm = TransitionManager::InstanceIfPresent();
    if (tm && tm->IsFade()) return false;
    auto* pm = PlayerManager::InstanceIfPresent();
    if (pm && pm->ExistsPlayer()) return pm->GetPlayer()->IsActive();
    return !tm || tm->CoverAlpha() < 0.99f;
}

std::string MonkeyScreenFingerprint() {
    auto state = Driver::State();
    state.erase("saves");
    return state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int RunMonkey(Driver& driver, double seconds, unsigned seed) {
    g_seed = seed;
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS}) std::signal(sig, onFatalSignal);
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto chance = [&](double p) { return uniform(0, 1) < p; };
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };

    std::vector<std::string> errors;
    int softLocks = 0, actions = 0, failedActions = 0;
    ke::Log::setListener([&](const std::string& line, bool isError) {
        // The stage's own watch saw a player frozen for good: a soft-lock, with its scene and block.
        if (isError && line.rfind(FrozenPlayerWatch::LINE_PREFIX, 0) == 0) {
            ++softLocks;
            std::fprintf(stderr, "monkey: SOFT-LOCK: %s\n", line.c_str());
            return;
        }
        if (isError && errors.size() < 50) errors.push_back(line);
    });

    auto run = [&](const std::string& command) {
        remember(command);
        ++actions;
        auto r = driver.Execute(command);
        if (!r.ok) ++failedActions;  // not applicable here and now (no player, button covered...)
        return r.ok;
    };

    // Start-up: wait for the title like a person.
    run("until idle 60");
    auto places = destinations();
    std::fprintf(stderr, "monkey: seed %u, %.0f s of game time over %zu scenes:", seed, seconds, places.size());
    for (auto& p : places) std::fprintf(stderr, " %s", p.c_str());
    std::fprintf(stderr, "\n");

    double start = now(), nextScene = now() + uniform(5, 30);
    SoftLockWatch watch(SOFT_LOCK_SECONDS, now(), MonkeyScreenFingerprint());
    bool dashing = false;
    while (now() - start < seconds && !ke::App::instance().quitRequested()) {
        // A change of scene now and then, like doors and story moves would.
        if (now() >= nextScene && !places.empty()) {
            auto* gm = GameManager::InstanceIfPresent();
            auto* tm = TransitionManager::InstanceIfPresent();
            if (gm && gm->StartUpFinished() && tm && !tm->IsFade()) run("goto " + places[pick(places.size())]);
            nextScene = now() + uniform(10, 40);
        }
        double r = uniform(0, 1);
        bool hasPlayer = PlayerManager::InstanceIfPresent() && PlayerManager::InstanceIfPresent()->ExistsPlayer();
        if (hasPlayer && r < 0.30) {
            run("stick " + std::to_string(static_cast<int>(uniform(0, 360))) + " " + std::to_string(uniform(0.1, 1.5)));
        } else if (hasPlayer && r < 0.36) {
            dashing = !dashing;
            run(std::string("dash ") + (dashing ? "on" : "off"));
        } else if (hasPlayer && r < 0.44) {
            run("search");
        } else if (r < 0.62) {
            // A tap anywhere: dialogue advances, the world area, the HUD, windows.
            run("tap " + std::to_string(static_cast<int>(uniform(0, REFERENCE_WIDTH))) + " " +
                std::to_string(static_cast<int>(uniform(0, REFERENCE_HEIGHT))));
        } else if (r < 0.86) {
            // A named button that can be tapped now: window rows, options, HUD, title buttons.
            std::vector<std::string> names;
            for (auto& n : ButtonRegistry::Get().Names()) {
                auto space = n.find(' ');
                std::string name = n.substr(0, space), arg = space == std::string::npos ? "" : n.substr(space + 1);
                if (arg == ButtonRegistry::ANY_ARGUMENT) arg = std::to_string(uniform(0, 1));  // sliders
                if (ButtonRegistry::Get().CanPress(name, arg)) names.push_back(arg.empty() ? name : name + " \"" + arg + "\"");
            }
            if (!names.empty()) run("button " + names[pick(names.size())]);
            else run("wait 0.2");
        } else if (r < 0.90) {
            // The talk dialogs: the next line, or an option of a menu by its place.
            if (chance(0.5)) run("advance");
            else run("choose " + std::to_string(pick(4) + 1));
        } else if (r < 0.93) {
            static const char* windows[] = {"menu", "settings", "hint"};
            run(std::string("open ") + windows[pick(3)]);
        } else if (r < 0.95) {
            // Away and back (the back key sends the game to the background).
            run("key Escape");
            run("wait 0.5");
            run("foreground");
        } else {
            run("wait " + std::to_string(uniform(0.1, 2.0)));
        }

        if (softLocks > 0) {
            printHistory(2);
            break;
        }
        if (watch.observe(now(), MonkeyPlayerHasControl(), MonkeyScreenFingerprint())) {
            ++softLocks;
            std::fprintf(stderr, "monkey: SOFT-LOCK in %s: no control and no progress for %.0f s of game time\n  state: %s\n",
                         ke::SceneManager::instance().activeScene().c_str(), watch.stalledFor(now()),
                         watch.lastFingerprint().c_str());
            printHistory(2);
            break;
        }
    }
    if (dashing) run("dash off");
    ke::Log::setListener(nullptr);

    for (auto& e : errors) std::fprintf(stderr, "monkey: ERROR LOG: %s\n", e.c_str());
    if (!errors.empty()) printHistory(2);
    std::fprintf(stderr, "monkey: seed %u: %.0f s of game time, %d actions (%d not applicable), %zu error lines, %d soft-locks\n",
                 seed, now() - start, actions, failedActions, errors.size(), softLocks);
    return errors.empty() && softLocks == 0 ? 0 : 1;
}
