#include "game/save/DataDirectory.hpp"

#include <SDL.h>

namespace DataDirectory {
namespace {
std::filesystem::path& dir() {
    static std::filesystem::path d;
    return d;
}
}  // namespace

void Set(std::filesystem::path d) { dir() = std::move(d); }

const std::filesystem::path& Get() {
    if (dir().empty()) {
        char* pref = SDL_GetPrefPath("Kestrune", "KestruneII");
        dir() = pref ? std::filesystem::path(pref) : std::filesystem::current_path();
        SDL_free(pref);
    }
    return dir();
}

std::filesystem::path File(const std::string& name) { return Get() / name; }
}  // namespace DataDirectory
