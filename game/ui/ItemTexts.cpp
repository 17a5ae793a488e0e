/*
 * Finds an item's description by its name in a map read from a JSON asset. The first lookup
 * resolves the path and parses the file; later lookups search the map already in memory.
 */
#include "game/ui/ItemTexts.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

#include "engine/core/Log.hpp"
#include "game/hints/Hint.hpp"

namespace ItemTexts {

bool LoadFile(const std::string& path, std::map<std::string, std::string>& out) {
    std::ifstream in(path);
    if (!in) return false;
    // Parsing with exceptions off turns broken JSON into a discarded value, which the next line
    // treats as a failed load.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("Entities") || !doc["Entities"].is_array()) return false;
    out.clear();
    for (auto& e : doc["Entities"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) return false;
        out[e["name"].get<std::string>()] = e.value("description", std::string());
    }
    return true;
}

const std::string& Description(const std::string& name) {
    static std::optional<std::map<std::string, std::string>> texts;
    static const std::string none;
    if (!texts) {
        // The map is created before loading, so a failed load also counts as done and is not tried
        // again.
        texts.emplace();
        std::string file = Hint::ResourceFile(PATH);
        if (file.empty() || !LoadFile(file, *texts)) ke::Log::error("MasterData/Item not found");
    }
    auto it = texts->find(name);
    return it == texts->end() ? none : it->second;
}

}  // namespace ItemTexts
