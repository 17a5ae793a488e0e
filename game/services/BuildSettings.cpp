#include "game/services/BuildSettings.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"

bool BuildSettings::LoadFile(const std::string& path, BuildSettings& out) {
    std::ifstream in(path);
    if (!in) return false;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto read = [&](const char* key, std::string& field) {
        if (j.contains(key) && j[key].is_string()) field = j[key].get<std::string>();
    };
    read("ApplicationVersion", out.ApplicationVersion);
    read("GameTitle", out.GameTitle);
    read("KESTRUNE_1_ANDROID_URL", out.KESTRUNE_1_ANDROID_URL);
    read("AndroidID", out.AndroidID);
    read("SupportMailAddress", out.SupportMailAddress);
    read("PrivacyPolicyURL", out.PrivacyPolicyURL);
    read("MoreGamesURL", out.MoreGamesURL);
    read("MakerStorePageURL", out.MakerStorePageURL);
    read("AnalyticsUserId", out.AnalyticsUserId);
    read("AnalyticsFile", out.AnalyticsFile);
    return true;
}

const BuildSettings& BuildSettings::Get() {
    static BuildSettings settings = [] {
        BuildSettings s;
        for (const char* root : {KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE}) {
            auto p = std::filesystem::path(root) / "config" / "build_settings.json";
            std::error_code ec;
            if (std::filesystem::exists(p, ec) && LoadFile(p.string(), s)) return s;
        }
        ke::Log::error("config/build_settings.json not found; the store, mail and web buttons have no address");
        return s;
    }();
    return settings;
}
