#pragma once
// Where the game's assets are: the built assets (compiled sprites, rendered sound, baked fonts)
// first, then the source tree (maps, dialogue, data).
#include <filesystem>
#include <string>

namespace Assets {
inline std::filesystem::path Find(const std::string& relative) {
    for (const char* root : {KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE}) {
        std::filesystem::path p = std::filesystem::path(root) / relative;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return std::filesystem::path(KESTRUNE_ASSETS_SOURCE) / relative;
}
}  // namespace Assets
