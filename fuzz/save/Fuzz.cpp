// Save files: any bytes in savedata.es3 or config.es3 load to a valid state (the defaults when the
// file is refused), and what loads saves and loads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/save/KeyValueFile.hpp"
#include "game/save/ConfigData.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/save/GameData.hpp"

namespace fs = std::filesystem;

namespace {
fs::path dir;

void write(const fs::path& p, const uint8_t* data, size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void clean() {
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ke::Log::setQuiet(true);
    dir = fs::temp_directory_path() / ("kestrune-fuzz-save-" + std::to_string(getpid()));
    fs::create_directories(dir);
    DataDirectory::Set(dir.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clean();
    // The bare reader, with every typed getter on every key.
    {
        write(dir / "any.es3", data, size);
        ke::KeyValueFile f(dir / "any.es3");
        bool ok = f.load();
        if (!ok && !f.document().empty()) std::abort();  // a refused file starts empty
        for (auto& [key, entry] : f.document().items()) {
            (void)entry;
            f.getBool(key, false);
            f.getNumber(key, 0);
            f.getString(key, "");
            f.getStringList(key, {});
            f.getBoolMap(key, {});
        }
    }
    // The two records of the game, through their own loaders, then saved and read back.
    write(dir / GameData::FILE_NAME, data, size);
    write(dir / ConfigData::FILE_NAME, data, size);
    GameData game;
    game.Load();
    ConfigData config;
    config.Load();
    // The settings loaded are usable as they are: a speed of the four, volumes in 0..1.
    if (config.TextSpeed < 0 || config.TextSpeed > 3) std::abort();
    if (!(config.BgmVolume >= 0 && config.BgmVolume <= 1 && config.SeVolume >= 0 && config.SeVolume <= 1)) std::abort();
    if (!game.Save() || !config.Save()) std::abort();
    GameData game2;
    game2.Load();
    ConfigData config2;
    config2.Load();
    if (game2.QuestData != game.QuestData || game2.ItemData != game.ItemData || game2.EventData != game.EventData ||
        game2.PlayableCharacter != game.PlayableCharacter)
        std::abort();
    if (config2.FirstAppOpen != config.FirstAppOpen || config2.TextSpeed != config.TextSpeed) std::abort();
    return 0;
}
