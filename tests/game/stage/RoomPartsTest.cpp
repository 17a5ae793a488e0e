// What a room script declares (parts of its map, dialogue blocks), how the start finds the parts,
// and how rooms join the build by registering themselves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/core/Log.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/Stage.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
// Differs from the name of the map the room is built on, which shows in the log lines expected
// below: they name the scene and a map file called after it.
constexpr const char* PROBE_SCENE = "PartsProbe";

// A room on the development map that asks for parts it has, one under the wrong kind and one
// that is not there at all.
struct Probe : Stage {
    // Each Needs call records a kind and an object name while the script is constructed; the parts
    // themselves are looked up when the room starts.
    Part<Npc> soldier = Needs<Npc>("_soldier_A");
    Part<SearchEvent> chestSpot = Needs<SearchEvent>("宝箱");
    Part<DoorEvent> door = Needs<DoorEvent>("_door");
    Part<TransitionEvent> stair = Needs<TransitionEvent>("下り階段");
    Part<ReachingEvent> chickenArea = Needs<ReachingEvent>("_chickenReachingEvent");
    Part<ke::GameObject> cameraPoint = Needs<ke::GameObject>("_cameraPosition_1");
    // The map has an object of this name, but it is a search spot, so a lookup by name alone would
    // wrongly succeed.
    Part<Npc> spotAsPerson = Needs<Npc>("宝箱");
    Part<Npc> nobody = Needs<Npc>("_soldier_Z");
    bool entered = false;
    // Shows that the start reaches a room's own Enter. The base version is awaited so that the
    // usual entry still takes place.
    ke::Task Enter() override {
        entered = true;
        co_await Stage::Enter();
    }
};

// Starts at the title and adds the probe room as a scene of its own, so a test can enter it
// through an ordinary transition. Errors are collected only from the end of SetUp, which keeps
// those of the game's start out of the list.
struct RoomParts : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-parts-" + std::to_string(::getpid()));
    std::vector<std::string> errors;
    void SetUp() override {
        ASSERT_TRUE(harness::StartAtTitle(dir));
        // Builds the room from the development map but puts Probe on it as the script, in place of
        // the one that map normally gets.
        ke::SceneManager::instance().registerScene(PROBE_SCENE, [](ke::Scene& s) {
            BuildRoom(s, SceneName::TEST_MAP_0, [](ke::GameObject& o) -> Stage& { return o.addComponent<Probe>(); });
        });
        ke::Log::setListener([this](const std::string& line, bool isError) {
            if (isError) errors.push_back(line);
        });
    }
    void TearDown() override {
        ke::Log::setListener({});
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(RoomParts, TheStartFindsEachPartByKindAndNameAndLogsTheOnesTheMapLacksWithAHiddenStandIn) {
    PlayerManager::Instance()->SetInitialPlace({0, 0}, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(PROBE_SCENE, 0.5f, 0.25f);
    // There may be no player yet while the scenes change, so the pointer is tested before
    // IsActive. Control is given once the room has been entered, so the parts are settled by then.
    ASSERT_TRUE(harness::Until([] {
        auto* p = PlayerManager::Instance()->GetPlayer();
        return p && p->IsActive();
    }));
    // The cast to a reference throws if another room is current, which ends the test before any
    // part is read.
    auto& probe = dynamic_cast<Probe&>(*Stage::Current());
    EXPECT_TRUE(probe.entered);

    struct Case {
        const char* what;
        ke::GameObject* object;
        const char* name;
        bool fromMap;  // false: a hidden stand-in
    };
    const Case cases[] = {
        {"character", probe.soldier.object(), "_soldier_A", true},
        {"search spot", probe.chestSpot.object(), "宝箱", true},
        {"door", probe.door.object(), "_door", true},
        {"way", probe.stair.object(), "下り階段", true},
        {"reaching area of a person", probe.chickenArea.object(), "_chickenReachingEvent", true},
        {"camera point", probe.cameraPoint.object(), "_cameraPosition_1", true},
        {"a search spot asked for as a character", probe.spotAsPerson.object(), "宝箱", false},
        {"absent", probe.nobody.object(), "_soldier_Z", false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.what;
        EXPECT_EQ(c.object->name(), c.name) << c.what;
        EXPECT_EQ(c.object->activeSelf(), c.fromMap) << c.what;
    }
    EXPECT_EQ(&probe.soldier->gameObject(), probe.soldier.object());
    // Both carry the name 宝箱, yet the failed request gets an object of its own and leaves the real
    // search spot alone.
    EXPECT_NE(probe.spotAsPerson.object(), probe.chestSpot.object());
    probe.nobody->OnceEmotions()->Show(OnceEmotions::Type::Bikkuri);  // a room using the stand-in plays on

    // One line for each missing part, naming the scene, the kind, the object and the map file.
    std::vector<std::string> parts;
    // Other errors may be logged on the way in, so only the lines about missing parts are
    // compared.
    std::copy_if(errors.begin(), errors.end(), std::back_inserter(parts),
                 [](const std::string& l) { return l.find("the room script needs") != std::string::npos; });
    // The whole list is compared, which fixes the order as that of the declarations in Probe and
    // proves that the six parts found logged nothing.
    EXPECT_EQ(parts, (std::vector<std::string>{
                         "scene PartsProbe: the room script needs character \"宝箱\", which maps/PartsProbe.tmj does not have",
                         "scene PartsProbe: the room script needs character \"_soldier_Z\", which maps/PartsProbe.tmj does not have"}));

    // A part whose object goes is no longer handed out.
    probe.soldier.object()->destroy();
    // Gives the destruction frames to take effect before the part is asked again.
    harness::Frames(2);
    EXPECT_EQ(probe.soldier.get(), nullptr);
}

// The game is started but no room is entered: the descriptions come from the registered scripts
// alone. The table samples two rooms, and a row fails if its part, block or handler is renamed in
// the script without being changed here.
TEST(RoomRegistry, EveryStoryRoomRegistersItselfAndDescribesWhatItUsesWithoutRunning) {
    harness::StartGame(fs::temp_directory_path() / ("kestrune-registry-" + std::to_string(::getpid())));
    struct Case {
        const char* scene;
        PartKind kind;
        const char* part;
        const char* block;
        const char* handler;
    };
    const Case cases[] = {
        {SceneName::CASTLE_B1_JAIL, PartKind::Character, "_touzoku", "カギ", "カギを調べる"},
        {SceneName::CASTLE_B1_JAIL, PartKind::SearchSpot, "_keySearchEvent", "ベッド", "盗賊から伝言を頼まれる"},
        {SceneName::CASTLE_1F_CENTER, PartKind::Character, "_chicken", "ニワトリ", "ニワトリと会話"},
        {SceneName::CASTLE_1F_CENTER, PartKind::Door, "_bigDoorLeft2F", "大扉2F左は閉まっている", "大扉2F左を開ける"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(IsRoomRegistered(c.scene)) << c.scene;
        EXPECT_TRUE(ke::SceneManager::instance().hasScene(c.scene)) << c.scene;
        RoomDescription d = DescribeRoom(c.scene);
        // Kind and name must match in the same entry, so a door declared as a character under the
        // right name would not pass.
        EXPECT_TRUE(std::any_of(d.parts.begin(), d.parts.end(), [&](const PartNeed& n) { return n.kind == c.kind && n.name == c.part; }))
            << c.scene << " " << c.part;
        EXPECT_NE(std::find(d.blocks.begin(), d.blocks.end(), c.block), d.blocks.end()) << c.scene << " " << c.block;
        EXPECT_NE(std::find(d.handlers.begin(), d.handlers.end(), c.handler), d.handlers.end()) << c.scene << " " << c.handler;
    }
    // The title is a scene but not a room. Describing it gives three empty lists and no failure,
    // so a caller must ask IsRoomRegistered to tell it from a room that declares nothing.
    EXPECT_FALSE(IsRoomRegistered(SceneName::TITLE));
    RoomDescription none = DescribeRoom(SceneName::TITLE);
    EXPECT_TRUE(none.parts.empty() && none.blocks.empty() && none.handlers.empty());
    ke::SceneManager::instance().clearAll();
}
