/*
 * Checks the code that faces the device and outside services: the support mail link, the system
 * language, the build settings, the analytics file sink and the store links. The tests call it
 * directly without starting the game, and compare whole strings where another program reads the
 * result. Platform keeps its language override and its list of opened addresses between calls, so
 * tests touching them must not assume a fresh start.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "game/services/AnalyticsManager.hpp"
#include "game/services/BuildSettings.hpp"
#include "game/services/Platform.hpp"
#include "game/services/Services.hpp"

namespace fs = std::filesystem;

TEST(SupportMail, UrlForAFixedDeviceIsByteForByte) {
    DeviceDescription d{"Pixel 7", "Android OS 14 / API-34", "1.2.0", "Japanese"};
    std::string url = MailerHelper::MailURL("support@example.com", "Kestrune II", d);
    // Text is escaped as UTF-8 bytes, so 【 becomes %E3%80%90. A space is %20 and not a plus sign,
    // a line break is %0A, while hyphens and dots stay as they are.
    const std::string expected =
        "mailto:support@example.com?subject="
        "%E3%80%90%E8%A6%81%E6%9C%9B%E3%83%BB%E5%95%8F%E3%81%84%E5%90%88%E3%82%8F%E3%81%9B%E3%80%91Kestrune%20II"
        "&body=%0A%0A"
        "---------%E4%BB%A5%E4%B8%8B%E3%81%AE%E5%86%85%E5%AE%B9%E3%81%AF%E3%81%9D%E3%81%AE%E3%81%BE%E3%81%BE%E3%81%A7"
        "---------%0A%0A"
        "Device%20%20%20%3A%20Pixel%207%0A"
        "OS%20%20%20%20%20%20%20%3A%20Android%20OS%2014%20%2F%20API-34%0A"
        "Ver%20%20%20%20%20%20%3A%201.2.0%0A"
        "Language%20%3A%20Japanese%0A";
    EXPECT_EQ(url, expected);
    // The four labels line up: each is 11 characters wide.
    std::string body = MailerHelper::Body(d);
    for (const char* label : {"Device   : ", "OS       : ", "Ver      : ", "Language : "}) {
        EXPECT_EQ(std::string(label).size(), 11u);
        // The newline in front makes the label count only at the start of a line.
        EXPECT_NE(body.find(std::string("\n") + label), std::string::npos) << label;
    }
}

TEST(Platform, LanguageNamesAndTheUnknownDefault) {
    struct Case {
        const char* code;
        const char* name;
        bool japanese;
    };
    // The code "C" has no known name yet counts as Japanese, so IsJapanese cannot be replaced by a
    // comparison with the name.
    for (auto c : {Case{"ja", "Japanese", true}, Case{"en", "English", false}, Case{"C", "Unknown", true},
                   Case{"fr", "French", false}}) {
        Platform::OverrideLanguageCode(c.code);
        EXPECT_EQ(Platform::SystemLanguage(), c.name) << c.code;
        EXPECT_EQ(Platform::IsJapanese(), c.japanese) << c.code;
    }
    // The override outlasts the loop and would otherwise leave "fr" set for later tests in the
    // process.
    Platform::OverrideLanguageCode("");
}

TEST(BuildSettings, TheShippedFileGivesEveryAddress) {
    const auto& s = BuildSettings::Get();
    EXPECT_FALSE(s.ApplicationVersion.empty());
    EXPECT_EQ(s.GameTitle, "Kestrune II");
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(s.KESTRUNE_1_ANDROID_URL.rfind("market://", 0), 0u);
    EXPECT_NE(s.SupportMailAddress.find('@'), std::string::npos);
    EXPECT_EQ(s.PrivacyPolicyURL.rfind("https://", 0), 0u);
    EXPECT_EQ(s.MoreGamesURL.rfind("https://", 0), 0u);
    EXPECT_FALSE(s.AndroidID.empty());
    EXPECT_EQ(VersionHelper::GetApplicationVersion(), s.ApplicationVersion);
}

TEST(Analytics, FileSinkWritesOneLinePerEventOnlyOnceConfigured) {
    auto path = fs::temp_directory_path() / ("kestrune-analytics-" + std::to_string(::getpid()) + ".jsonl");
    fs::remove(path);
    JsonLinesAnalyticsSink sink(path.string());
    sink.LogEvent("hint", {{"name", "dropped"}});
    EXPECT_FALSE(fs::exists(path)) << "events before the service is configured are dropped";
    EXPECT_EQ(sink.CheckDependencies(), DependencyStatus::Available);
    sink.Configure({{"collectionEnabled", true}, {"userId", "u"}});
    sink.LogEvent("hint", {{"name", "霧の夜のうわさ"}});
    sink.LogEvent("gameover", {{"message", "兵士に見つかった"}});
    // The sink is still alive here, so each event must have reached the file by the time LogEvent
    // returns.
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
    // Two and not three: the event sent before Configure is not kept back and written later. The
    // indexing below also relies on this count.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "hint");
    EXPECT_EQ(lines[0]["params"]["name"], "霧の夜のうわさ");
    EXPECT_EQ(lines[1]["params"]["message"], "兵士に見つかった");
    EXPECT_EQ(lines[1]["user"], "u");
    JsonLinesAnalyticsSink nowhere("/nonexistent-dir/analytics.jsonl");
    EXPECT_NE(nowhere.CheckDependencies(), DependencyStatus::Available);
    fs::remove(path);
}

TEST(Store, UrlIsTheMarketPrefixAndTheId) {
    ReviewManager r;
    r._androidID = "";
    EXPECT_EQ(r.StoreURL(), "market://details?id=");
    r._androidID = "studio.kestrune.kestrune2";
    EXPECT_EQ(r.StoreURL(), "market://details?id=studio.kestrune.kestrune2");
}

TEST(Store, TheStudiosPageOpensTheAddressTheBuildSets) {
    const std::string page = BuildSettings::Get().MakerStorePageURL;
    EXPECT_EQ(page.rfind("market://", 0), 0u) << "a store page, opened in the store app";
    // The list may already hold addresses opened earlier in the process, so only its growth by one
    // is checked.
    size_t before = Platform::OpenedURLs().size();
    ReviewManager::GoStore();
    ASSERT_EQ(Platform::OpenedURLs().size(), before + 1);
    EXPECT_EQ(Platform::OpenedURLs().back(), page);
}
