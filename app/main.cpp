// Kestrune II: the command line and the wiring of the platform.
#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/CommandLine.hpp"
#include "app/Driver.hpp"
#include "app/Explore.hpp"
#include "app/Monkey.hpp"
#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/gfx/Atlas.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/text/Text.hpp"
#include "engine/ui/UI.hpp"
#include "game/Game.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/stage/ContentCheck.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/Transition.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/services/Platform.hpp"

int main(int argc, char** argv) {
    std::string error;
    auto cmd = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cmd) {
        std::fprintf(stderr, "kestrune: %s\n%s", error.c_str(), CommandLineUsage());
        return 2;
    }
    if (cmd->help) {
        std::fputs(CommandLineUsage(), stdout);
        return 0;
    }
    if (cmd->checkContent) {
        // Needs no window: it reads the maps and scripts of every room the build registers.
        Game::Setup();
        int faults = CheckContent(std::cout);
        std::cout << (faults == 0 ? "content check: no faults" : "content check: " + std::to_string(faults) + " fault(s)") << std::endl;
        return faults == 0 ? 0 : 1;
    }
    if (cmd->headless && cmd->script.empty() && cmd->frames < 0 && cmd->monkeySeconds.empty() && cmd->explore.empty()) {
        std::fprintf(stderr, "kestrune: --headless needs --script FILE or --frames N\n");
        return 2;
    }
    if (!cmd->dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(cmd->dataDir, ec);
        DataDirectory::Set(cmd->dataDir);
    }

    if (!cmd->safeArea.empty()) {
        ke::Rect area;
        if (!DeviceScreen::ParseSafeArea(cmd->safeArea, area)) {
            std::fprintf(stderr, "kestrune: --safe-area needs X,Y,W,H in reference pixels\n");
            return 2;
        }
        DeviceScreen::SetSafeArea(area);
    }

    ke::AppConfig config;
    config.headless = cmd->headless;
    config.virtualClock = cmd->headless || !cmd->script.empty() || cmd->frames >= 0 || !cmd->monkeySeconds.empty() || !cmd->explore.empty();
    config.width = cmd->width;
    config.height = cmd->height;
    config.softwareRenderer = cmd->software;
    config.drawOnlyWhenAsked = cmd->headless && !cmd->drawEveryFrame;
    auto& app = ke::App::instance();
#ifndef __EMSCRIPTEN__  // the page always has its canvas
    if (!config.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "kestrune: no display to open a window on (set DISPLAY, or run with --headless --script FILE)\n");
        return 1;
    }
#endif
    // The clips' headers and the pictures of the first screen (the windows' kit and the title) are
    // read on worker threads while the window, the sound and the scenes are set up.
    ke::Atlases::prefetch({"ui", "title"});
    AudioManager::PrefetchClips();
    // Sound: a real device when there is one, silence on a server; --audio-record captures the mix.
    ke::Audio::Settings audio;
    audio.backend = (config.headless && cmd->audioRecord.empty()) ? ke::Audio::Backend::Null : ke::Audio::Backend::Auto;
    audio.captureWav = cmd->audioRecord;
    ke::Audio::open(audio);
    if (!app.init(config)) {
        std::fprintf(stderr, "kestrune: the window could not be opened (%s)\n", SDL_GetError());
        return 1;
    }

    Platform::SetInternetReachable(!cmd->offline);
    Game::Setup();
    RegisterAllDriverCommands();
    ke::SceneManager::instance().loadAdditive(SceneName::MASTER);

    int code = 0;
    Driver driver;
    if (!cmd->script.empty()) {
        if (cmd->script == "-") {
            code = driver.RunScript(std::cin, true);
        } else {
            std::ifstream in(cmd->script);
            if (!in) {
                std::fprintf(stderr, "kestrune: cannot open script %s\n", cmd->script.c_str());
                code = 2;
            } else {
                code = driver.RunScript(in, false);
            }
        }
    } else if (!cmd->monkeySeconds.empty()) {
        double seconds = 0;
        if (!Driver::ParseNumber(cmd->monkeySeconds, seconds) || seconds <= 0) {
            std::fprintf(stderr, "kestrune: --monkey needs seconds of game time\n");
            code = 2;
        } else {
            code = RunMonkey(driver, seconds, cmd->seed);
        }
    } else if (!cmd->explore.empty()) {
        ExploreOptions options;
        auto list = [](const std::string& text) {
            std::vector<std::string> out;
            for (size_t from = 0; from <= text.size();) {
                size_t comma = std::min(text.find(',', from), text.size());
                if (comma > from) out.push_back(text.substr(from, comma - from));
                from = comma + 1;
            }
            return out;
        };
        options.checkpoints = list(cmd->explore);
        options.later = list(cmd->exploreLater);
        options.maxStates = cmd->exploreStates;
        options.reportPath = cmd->exploreReport;
        code = RunExplore(driver, options);
    } else if (cmd->frames >= 0) {
        driver.RunFrames(cmd->frames);
        if (!cmd->screenshot.empty() && !app.renderAndCapture(cmd->screenshot)) code = 1;
    } else {
        app.run();
    }
    // Cached text textures belong to the renderer: let them go first.
    ke::SceneManager::instance().clearAll();
    ke::TextSystem::instance().clearCache();
    ke::Audio::close();  // finishes a capture file
    app.shutdown();
    return code;
}
