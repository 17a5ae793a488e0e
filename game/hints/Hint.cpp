#include "game/hints/Hint.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"

namespace {
// Resource folders by their first path element.
std::string FolderOf(const std::string& first) { return first == "MasterData" ? "master" : first; }
}  // namespace

std::string Hint::ResourceFile(const std::string& resourcePath) {
    auto slash = resourcePath.find('/');
    std::string rel = slash == std::string::npos ? resourcePath
                                                 : FolderOf(resourcePath.substr(0, slash)) + resourcePath.substr(slash);
    for (const char* root : {KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE}) {
        std::filesystem::path p = std::filesystem::path(root) / (rel + ".json");
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p.string();
    }
    return {};
}

bool Hint::LoadFile(const std::string& path, Hint& out) {
    std::ifstream in(path);
    if (!in) return false;
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("Entities") || !doc["Entities"].is_array()) return false;
    out.Entities.clear();
    for (auto& e : doc["Entities"]) {
        if (!e.is_object()) return false;
        out.Entities.push_back({e.value("id", 0), e.value("title", std::string()), e.value("content", std::string())});
    }
    return true;
}

const Hint& Hint::Entity() {
    if (!_entity) {
        _entity = std::make_shared<Hint>();
        std::string file = ResourceFile(PATH);
        if (file.empty() || !LoadFile(file, *_entity)) ke::Log::error("MasterData/Hint not found");
    }
    return *_entity;
}
