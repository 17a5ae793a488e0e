#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.hpp"
#include "game/Game.hpp"
#include "game/core/Assets.hpp"
#include "game/stage/ContentCheck.hpp"
#include "game/characters/Npc.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Stage.hpp"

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

// --- the fixture rooms (content_fixtures/): what a room script asks of its map and dialogue ------

namespace {
// The jail of the fixtures, as it should be: its guard and door, five blocks started keeping
// control (one of them hands it on through a handler), one talk that hands it back.
class SoundJail : public Stage {
public:
    Part<Npc> _guard = Needs<Npc>("_guard");
    Part<DoorEvent> _door = Needs<DoorEvent>("_restRoomDoor");
    const Block 見張り = UsesBlock("見張り", {.activate = false});
    const Block 罠 = UsesBlock("罠", {.activate = false});
    const Block 扉 = UsesBlock("扉", {.activate = false});
    const Block 宝箱 = UsesBlock("宝箱", {.activate = false});
    const Block 宝箱の中身 = UsesBlock("宝箱の中身");
    const Block 会話 = UsesBlock("会話");
    SoundJail() {
        Handler("見張りと話す", [this] { FlowchartStart(見張り); });
        Handler("罠を踏む", [this] { FlowchartStart(罠); });
        Handler("操作を戻す", HandlerEnd::GivesControl(), [this] { ActivateAfterEvent(); });
        Handler("捕まる", HandlerEnd::ChangesScene(), [] {});
        Handler("宝箱を開ける", HandlerEnd::StartsBlock(宝箱の中身), [this] { FlowchartStart(宝箱の中身, {.activate = false}); });
    }
};
// The same script asking for a search spot, an object and a character its map lacks (the last one
// is there, but as a way).
class FixtureJail : public SoundJail {
public:
    Part<SearchEvent> _missing = Needs<SearchEvent>("_missingSpot");
    Part<ke::GameObject> _torch = Needs<ke::GameObject>("_torch");
    Part<Npc> _road = Needs<Npc>("_leftRoad");
};
class FixtureRoom : public Stage {};

template <class Script>
RoomScriptFactory Factory() {
    return [](ke::GameObject& owner) -> Stage& { return owner.addComponent<Script>(); };
}

struct Fixtures : Checker {
    void SetUp() override {
        fs::copy(fs::path(KESTRUNE_TEST_DATA) / "content_fixtures", dir, fs::copy_options::recursive);
        fs::copy(fs::path(KESTRUNE_ASSETS_SOURCE) / "maps/tilesets", dir / "maps/tilesets", fs::copy_options::recursive);
        Assets::SetOverrideRoot(dir);
    }
    std::string check(const ContentScope& scope) {
        std::ostringstream out;
        faults = CheckContent(out, scope);
        return out.str();
    }
    int faults = 0;
};
}  // namespace

TEST_F(Fixtures, EachFaultOfARoomAndItsNeighboursIsOneLineNamingFileAndPlace) {
    ContentScope scope;
    scope.mapsFolder = dir / "maps";
    scope.rooms = {{"Castle_B1_Jail", Factory<FixtureJail>()},    {"Castle_B1_RestRoom", Factory<FixtureRoom>()},
                   {"Castle_B1_Room_1", Factory<FixtureRoom>()},  {"Castle_1F_Right", Factory<FixtureRoom>()},
                   {"Castle_4F_Nowhere", Factory<FixtureRoom>()}};
    scope.arrivals = {{"the jump to the middle", "Castle_B1_Jail", {3.5f, 2}},
                      {"the jump onto the table", "Castle_B1_Jail", {6, 1.2f}},
                      {"the jump off the map", "Castle_B1_Jail", {1500, -100}}};
    std::string report = check(scope);
    const char* expected[] = {
        // The control walk: a choice that ends frozen, control given and taken back, a block a
        // handler starts that ends frozen. The trap (both sides of an <<if>>, a jump) and the
        // talk (started handing control back) are sound; <<portrait>> is a command of every room.
        "Castle_B1_Jail.yarn:8: block 見張り (started keeping the player's control) can end here",
        "Castle_B1_Jail.yarn:27: block 扉 (started keeping the player's control) can end here",
        "Castle_B1_Jail.yarn:36: block 宝箱の中身 (started keeping the player's control by handler 宝箱を開ける) can end here",
        // The parts the script needs.
        "Castle_B1_Jail.tmj: the room script needs search spot \"_missingSpot\", which the map does not have",
        "Castle_B1_Jail.tmj: the room script needs object \"_torch\", which the map does not have",
        "Castle_B1_Jail.tmj: the room script needs character \"_leftRoad\", which the map does not have",
        // The ways out arrive on a wall, off the map, in a walk-in spot; a jump into a collider.
        "Castle_B1_Jail.tmj: \"_restRoomDoor\" leads to CASTLE_B1_REST_ROOM_ENTRANCE (0, -5.5) in Castle_B1_RestRoom, which lies on a solid cell",
        "Castle_B1_Jail.tmj: \"_leftRoad\" leads to CASTLE_B1_ROOM_1_RIGHT_ROAD (21, 0) in Castle_B1_Room_1, which lies outside the map",
        "Castle_B1_Jail.tmj: \"_upStair\" leads to CASTLE_1F_RIGHT_DOWN_STAIR (-1.5, -10) in Castle_1F_Right, which lies inside the walk-in spot \"_downStair\"",
        "Castle_B1_Jail.tmj: the jump onto the table arrives at (6, 1.2) in Castle_B1_Jail, which lies inside the collider \"_table\"",
        // A map without its room, a room without its map.
        "Castle_B1_PowerRoom.tmj: no room of the build is built from this map",
        "Castle_4F_Nowhere.tmj: missing: room Castle_4F_Nowhere is registered but has no map",
    };
    for (const char* line : expected) EXPECT_NE(report.find(line), std::string::npos) << line << "\n--- report:\n" << report;
    EXPECT_EQ(faults, static_cast<int>(std::size(expected))) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), faults) << "one line a fault";
}

TEST_F(Fixtures, TheMendedRoomPasses) {
    // The same rooms with every fault mended in the fixture's copy: nothing is reported.
    auto mend = [&](const std::string& file, const std::string& from, const std::string& to) {
        std::string s = read(dir / file);
        replaceOnce(s, from, to);
        std::ofstream(dir / file) << s;
    };
    mend("dialogue/Castle_B1_Jail.yarn", "    レイン: なんでもない。\n", "    レイン: なんでもない。\n    <<run 操作を戻す>>\n");
    mend("dialogue/Castle_B1_Jail.yarn", "<<run DeactivateAfterEvent>>\n", "");
    mend("dialogue/Castle_B1_Jail.yarn", "空っぽだ。\n", "空っぽだ。\n<<run 捕まる>>\n");
    ContentScope scope;
    scope.rooms = {{"Castle_B1_Jail", Factory<SoundJail>()}};
    scope.arrivals = {{"the jump to the middle", "Castle_B1_Jail", {3.5f, 2}}};
    EXPECT_EQ(check(scope), "");
}
