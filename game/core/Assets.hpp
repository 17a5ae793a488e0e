#pragma once
// Where the game's assets are: the built assets (compiled sprites, rendered sound, baked fonts)
// first, then the source tree (maps, dialogue, data). A tool or test may put a folder of its own
// in front of both (a fixture with broken copies, a mod being tried out).
#include <filesystem>
#include <string>
#include <vector>

namespace Assets {
inline std::filesystem::path& OverrideRoot() {
    static std::filesystem::path root;
    return root;
}
inline void SetOverrideRoot(std::filesystem::path root) { OverrideRoot() = std::move(root); }

inline std::filesystem::path Find(const std::string& relative) {
    std::vector<std::filesystem::path> roots;
    if (!OverrideRoot().empty()) roots.push_back(OverrideRoot());
    roots.emplace_back(KESTRUNE_ASSETS_BUILD);
    roots.emplace_back(KESTRUNE_ASSETS_SOURCE);
    for (auto& root : roots) {
        std::filesystem::path p = root / relative;
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
    }
    return roots.front() / relative;
}
}  // namespace Assets
