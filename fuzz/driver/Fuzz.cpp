// Driver scripts: any bytes, split into lines, are tokenized and run against the real game running
// headless; every line gives "ok", an answer or one error line, never a crash. Commands that write
// files at a path of the script's choosing (screenshot, dump PATH) or end the process are left out,
// and the frames a script may run are limited so that "wait 1e9" is a long wait, not a hang.
#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Driver.hpp"
#include "engine/core/Log.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "game/Game.hpp"
#include "game/core/Transition.hpp"
#include "game/save/DataDirectory.hpp"

namespace {
Driver* driver = nullptr;
constexpr size_t MAX_LINES = 24;
constexpr long FRAMES_PER_INPUT = 60;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ke::Log::setQuiet(true);
    auto dir = std::filesystem::temp_directory_path() / ("kestrune-fuzz-driver-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    DataDirectory::Set(dir);
    ke::AppConfig config;
    config.headless = true;
    config.virtualClock = true;
    if (!ke::App::instance().init(config)) std::abort();
    Game::Setup();
    RegisterAllDriverCommands();
    ke::SceneManager::instance().loadAdditive(SceneName::MASTER);
    driver = new Driver;
    driver->RunFrames(120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Driver::LimitFrames(FRAMES_PER_INPUT);
    size_t start = 0, lines = 0;
    while (start <= text.size() && lines++ < MAX_LINES) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        Driver::Args words;
        std::string error;
        bool ok = Driver::Tokenize(line, words, error);
        if (!ok && error.empty()) std::abort();  // a refused line says why
        if (!ok || words.empty()) continue;
        const std::string& command = words[0];
        if (command == "screenshot" || command == "quit" || (command == "dump" && (words.size() < 2 || words[1] != "-"))) continue;
        auto r = driver->Execute(line);
        if (!r.ok && r.message.empty()) std::abort();
        // A command that threw is a fault even though the driver answers it with an error line.
        if (!r.ok && r.message.rfind(Driver::INTERNAL_ERROR, 0) == 0) {
            std::fprintf(stderr, "%s\n", r.message.c_str());
            std::abort();
        }
    }
    Driver::LimitFrames(-1);
    return 0;
}
