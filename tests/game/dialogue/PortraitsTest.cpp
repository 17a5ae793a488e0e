// The portraits the dialogue asks for: every face a line names (`#portrait:angry`) is one its
// speaker has, and every portrait of the speakers' table is drawn, at least 48 pixels square.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

TEST(Portraits, EveryFaceALineNamesIsDrawnForItsSpeaker) {
    const json speakers = readJson(fs::path(KESTRUNE_ASSETS_SOURCE) / "dialogue" / "speakers.json");
    const json atlas = readJson(fs::path(KESTRUNE_ASSETS_BUILD) / "sprites" / "characters.json");
    std::map<std::string, json> byId;
    for (const json& s : speakers["speakers"]) byId[s["id"]] = s.value("portraits", json::object());

    // Every portrait drawn at least 48 x 48; the cast with lines of any weight has one.
    const std::set<std::string> drawn = {"レイン", "シグルド", "フレイア", "ニワトリ", "王様", "大臣", "兵士", "兵士長",
                                         "看守", "盗賊", "料理長", "料理人", "親方", "メイド"};
    for (const auto& [id, portraits] : byId)
        for (const auto& [face, frame] : portraits.items()) {
            SCOPED_TRACE(id + " " + face);
            ASSERT_TRUE(atlas["frames"].contains(frame.get<std::string>())) << frame << " is not drawn";
            EXPECT_GE(atlas["frames"][frame.get<std::string>()]["w"].get<int>(), 48);
            EXPECT_GE(atlas["frames"][frame.get<std::string>()]["h"].get<int>(), 48);
        }
    for (const std::string& id : drawn) EXPECT_TRUE(byId.count(id) && byId[id].contains("default")) << id;

    // Every `speaker: text #portrait:face` of the dialogue names a face that speaker has.
    const std::regex line(R"(^\s*([^:：#\s][^:：]*?):\s.*#portrait:([A-Za-z_]+))");
    int named = 0;
    for (const auto& e : fs::directory_iterator(fs::path(KESTRUNE_ASSETS_SOURCE) / "dialogue")) {
        if (e.path().extension() != ".yarn") continue;
        std::ifstream in(e.path());
        std::string text;
        for (int n = 1; std::getline(in, text); ++n) {
            std::smatch m;
            if (!std::regex_search(text, m, line)) continue;
            ++named;
            const std::string who = m[1], face = m[2];
            SCOPED_TRACE(e.path().filename().string() + ":" + std::to_string(n));
            ASSERT_TRUE(byId.count(who)) << who << " is not in the speakers' table";
            EXPECT_TRUE(byId[who].contains(face)) << who << " has no portrait " << face;
        }
    }
    EXPECT_GT(named, 20);
}

}  // namespace
