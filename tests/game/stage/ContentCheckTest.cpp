#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "game/Game.hpp"
#include "game/core/Assets.hpp"
#include "game/stage/ContentCheck.hpp"

namespace fs = std::filesystem;

namespace {
std::string read(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}
void replaceOnce(std::string& s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}
// Changes one property value of the map's objects (maps store text with \u escapes).
void replaceProperty(std::string& map, const std::string& from, const std::string& to) {
    auto j = nlohmann::json::parse(map);
    bool done = false;
    for (auto& layer : j["layers"]) {
        if (!layer.contains("objects")) continue;
        for (auto& o : layer["objects"]) {
            if (!o.contains("properties")) continue;
            for (auto& p : o["properties"])
                if (!done && p["value"].is_string() && p["value"].get<std::string>() == from) {
                    p["value"] = to;
                    done = true;
                }
        }
    }
    ASSERT_TRUE(done) << from;
    map = j.dump(1);
}
struct Checker : ::testing::Test {
    static void SetUpTestSuite() {
        ke::Log::setQuiet(true);
        Game::Setup();
    }
    fs::path dir = fs::temp_directory_path() / ("kestrune-content-" + std::to_string(::getpid()));
    void TearDown() override {
        Assets::SetOverrideRoot({});
        fs::remove_all(dir);
    }
    std::string run() {
        std::ostringstream out;
        CheckContent(out);
        return out.str();
    }
};
}  // namespace

TEST_F(Checker, TheShippedContentHasNoFaults) { EXPECT_EQ(run(), ""); }

TEST_F(Checker, FindsAMisspeltHandlerBlockAndTargetPosition) {
    fs::create_directories(dir / "maps");
    fs::create_directories(dir / "dialogue");
    fs::copy(fs::path(KESTRUNE_ASSETS_SOURCE) / "maps", dir / "maps", fs::copy_options::recursive);
    std::string map = read(dir / "maps/TestMap_0.tmj");
    std::string yarn = read(fs::path(KESTRUNE_ASSETS_SOURCE) / "dialogue/TestMap_0.yarn");
    std::string map1 = read(dir / "maps/TestMap_1.tmj");
    replaceProperty(map, "宝箱を調べる", "宝箱をしらべる");
    replaceOnce(yarn, "title: 使えない", "title: 使え無い");
    replaceOnce(yarn, "<<run たいまつを渡した>>", "<<run たいまつをわたした>>");
    replaceProperty(map1, "NOTHING", "CASTLE_1F_CENTER_INITT");
    std::ofstream(dir / "maps/TestMap_0.tmj") << map;
    std::ofstream(dir / "maps/TestMap_1.tmj") << map1;
    std::ofstream(dir / "dialogue/TestMap_0.yarn") << yarn;
    fs::copy(fs::path(KESTRUNE_ASSETS_SOURCE) / "dialogue/TestMap_1.yarn", dir / "dialogue/TestMap_1.yarn");
    Assets::SetOverrideRoot(dir);
    std::string report = run();
    EXPECT_NE(report.find("search spot \"宝箱\" calls 宝箱をしらべる, which the room script does not have"), std::string::npos) << report;
    EXPECT_NE(report.find("TestMap_0.yarn: the room script starts block 使えない, which the script does not have"), std::string::npos)
        << report;
    EXPECT_NE(report.find("<<run たいまつをわたした>>: the room script has no such handler"), std::string::npos) << report;
    EXPECT_NE(report.find("TestMap_1.tmj"), std::string::npos) << report;
    EXPECT_NE(report.find("CASTLE_1F_CENTER_INITT"), std::string::npos) << report;
}
