#pragma once
// The build's fixed addresses and ids, read once from assets/config/build_settings.json (see the
// README beside it).
#include <string>

struct BuildSettings {
    std::string ApplicationVersion = "0.0.0";
    std::string GameTitle = "Kestrune II";
    std::string KESTRUNE_1_ANDROID_URL;
    std::string AndroidID;
    std::string SupportMailAddress;
    std::string PrivacyPolicyURL;
    std::string MoreGamesURL;
    std::string MakerStorePageURL;  // the store's page of the studio's games
    std::string AnalyticsUserId;
    std::string AnalyticsFile = "analytics.jsonl";

    static const BuildSettings& Get();
    // Reads a settings file; keys it lacks keep their defaults. False when it cannot be read.
    static bool LoadFile(const std::string& path, BuildSettings& out);
};
