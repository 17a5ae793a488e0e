// The room maps: the test maps load with everything they place, and broken copies of the test map
// (each broken in one way) are refused with a message naming the file, the place and the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/tiles/TileMapLoader.hpp"
#include "game/tiles/Autotiles.hpp"
#include "game/tiles/RoomMap.hpp"
#include "tests/engine/tiles/MapJson.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace mapjson;

namespace {

// A path rather than a string, so the tests below can join names with "/" and call string() where
// the loader or an expected message needs text.
const fs::path MAPS = fs::path(KESTRUNE_ASSETS_SOURCE) / "maps";

// A file that can't be opened gives the parser no input, so json::parse throws and the test fails
// there instead of going on with an empty map.
json readJson(const fs::path& p) {
    std::ifstream in(p);
    return json::parse(in);
}

// Returns a reference into the map itself, so a case that writes through it changes its own copy
// in place. Like objectNamed it throws when the name is not found: a layer renamed in the test map
// then stops the test instead of leaving a copy unbroken. It looks at the top level of "layers"
// only.
json& layerNamed(json& map, const std::string& name) {
    for (json& l : map["layers"])
        if (l["name"] == name) return l;
    throw std::runtime_error("no layer " + name);
}

}  // namespace

// The expected numbers and names are those drawn in TestMap_0.tmj, so moving or renaming a thing
// in that map means changing its line here as well. Lookups by name give pointers; the ASSERT_NE
// lines end the test before a missing thing is dereferenced.
TEST(RoomMap, TestMapGivesEveryKindOfThing) {
    LoadedRoom r = LoadRoomMap((MAPS / "TestMap_0.tmj").string(), RoomLookupsFromTables());
    // Must be an ASSERT: r.map is dereferenced on the next line, and a refused map has nothing to
    // look at but its error.
    ASSERT_TRUE(r) << r.error;
    const ke::TileMap& m = *r.map;
    const RoomMap& room = r.room;
    EXPECT_EQ(room.scene, "TestMap_0");
    EXPECT_EQ(room.music, "Town");

    // Layers: four drawn below the characters, the roof and pillar tops above; collision apart.
    ASSERT_EQ(m.layers.size(), 5u);
    EXPECT_FALSE(m.layer("Walls")->above);
    EXPECT_TRUE(m.layer("Above")->above);
    EXPECT_TRUE(m.collision.has_value());

    // Tiled pixels (y down) to world units (y up) from the origin corner (8, 20).
    const RoomCharacter* soldier = room.character("_soldier_A");
    ASSERT_NE(soldier, nullptr);
    // Worked back from the origin: x is 8 - 2.5 = 5.5 cells from the left edge of the map, y is 20
    // - 13 = 7 cells down from its top.
    EXPECT_EQ(soldier->position, (ke::Vec2{-2.5f, 13.0f}));
    EXPECT_EQ(soldier->Template, "Soldier");
    // Directions count down, up, right, left from 0, the order in which MapRenderTest.cpp picks
    // idle sprites. The soldier's 0 faces down, the old man's 3 faces left.
    EXPECT_EQ(soldier->direction, 0);
    EXPECT_EQ(room.character("_chicken")->status, "WALK");
    EXPECT_EQ(room.character("_oldMan")->direction, 3);
    EXPECT_EQ(room.characters.size(), 6u);

    const RoomExit* door = room.exit("_door");
    ASSERT_NE(door, nullptr);
    // Doors and plain ways out share one list of exits, and this flag tells them apart; the stairs
    // below have it false.
    EXPECT_TRUE(door->door);
    EXPECT_EQ(door->sceneName, "TestMap_1");
    EXPECT_EQ(door->arrival, (ke::Vec2{0, 0}));
    EXPECT_EQ(door->initialDirection, 1);
    EXPECT_EQ(door->area.x, 4);
    // With y pointing up, an area's y is its lower edge. The doorway's foot is thus 20 - 2 = 18
    // cells down from the top of the map, and its left edge is 4 + 8 = 12 cells from the left.
    EXPECT_EQ(door->area.y, 2);
    EXPECT_EQ(door->area.w, 1);
    EXPECT_EQ(door->seBeforeTransition, "system_open_wood_door0");
    EXPECT_FALSE(door->isFadeOutBgm);
    const RoomExit* stairs = room.exit("下り階段");
    ASSERT_NE(stairs, nullptr);
    EXPECT_FALSE(stairs->door);
    EXPECT_TRUE(stairs->isFadeOutBgm);
    EXPECT_EQ(stairs->seAfterTransition, "");

    const RoomSearchSpot* talk = room.searchSpot("兵士_A");
    ASSERT_NE(talk, nullptr);
    // Comparing whole vectors checks the number of handlers and their order as well as their
    // names.
    EXPECT_EQ(talk->handlers, (std::vector<std::string>{"兵士_Aと話す"}));
    EXPECT_EQ(talk->emotionType, 2);
    // The link is kept as the character's name. The loader checks that it exists: a spot naming
    // "_soldier_B" is one of the refused copies below.
    EXPECT_EQ(talk->character, "_soldier_A");
    EXPECT_EQ(room.searchSpot("宝箱")->emotionType, 0);
    EXPECT_EQ(room.searchSpot("おじいさん")->handlers, (std::vector<std::string>{"アイテム欄を開く_たいまつ"}));

    // Areas for the player and for other characters stand in one vector, told apart by npc. The
    // size is asserted first because the lines below index into it.
    ASSERT_EQ(room.reachingAreas.size(), 2u);
    EXPECT_EQ(room.reachingAreas[0].handlers, (std::vector<std::string>{"池に近づく", "カメラを池に向ける"}));
    EXPECT_FALSE(room.reachingAreas[0].npc);
    EXPECT_TRUE(room.reachingAreas[1].npc);

    ASSERT_NE(room.cameraPoint("_cameraPosition_1"), nullptr);
    EXPECT_EQ(room.cameraPoint("_cameraPosition_1")->position, (ke::Vec2{0, 2}));
    // The bounds cover the whole map: 8 columns left of the origin give x = -8, and 24 rows with
    // the origin 20 below the top leave 4 under it, so y = -4 and the top is at -4 + 24 = 20.
    EXPECT_EQ(room.cameraBounds.x, -8);
    EXPECT_EQ(room.cameraBounds.y, -4);
    EXPECT_EQ(room.cameraBounds.h, 24);
    EXPECT_EQ(room.props.size(), 2u);
    ASSERT_EQ(room.colliders.size(), 2u);
    EXPECT_EQ(room.colliders[1].polygon.size(), 3u);
    std::vector<ke::Rect> rects;
    std::vector<std::vector<ke::Vec2>> polygons, polylines;
    // The vectors go in empty, so the counts checked below are of what walls() put there and
    // nothing else.
    room.walls(rects, polygons, polylines);
    // The chest's collider and the rocks have names: switchable objects of their own, not walls.
    EXPECT_EQ(rects.size(), room.solidCells.size());
    EXPECT_TRUE(polygons.empty());
    EXPECT_TRUE(polylines.empty());

    // Solid: the pond, the walls, the edge cells of the collision layer; open: the path and floor.
    auto solidAtWorld = [&](float x, float y) {
        // The points asked for end in .5, the middle of a cell, so none falls on an edge between
        // two. For example (-5.5, 3.5) is column 2, as -5.5 + 8 = 2.5, and row 16, as 20 - 3.5 =
        // 16.5.
        ke::CellPos c = m.cellAt({x, y});
        return m.solidAt(c.x, c.y);
    };
    EXPECT_TRUE(solidAtWorld(-5.5f, 3.5f));   // water
    EXPECT_TRUE(solidAtWorld(-0.5f, 18.5f));  // wall face
    // Column 0, row 23: the bottom left corner cell of the 16 x 24 map.
    EXPECT_TRUE(solidAtWorld(-7.5f, -3.5f));  // collision layer
    EXPECT_FALSE(solidAtWorld(0.5f, 0.5f));   // the path at the origin
    EXPECT_FALSE(solidAtWorld(-2.5f, 13.5f)); // castle floor by the soldier
    // A cell is one unit wide and high, so the area of a rectangle is the number of cells it
    // covers. The sums are small whole numbers, which a float holds exactly, so they can be
    // compared for equality.
    float solidArea = 0;
    for (const ke::Rect& s : room.solidCells) solidArea += s.w * s.h;
    int solidCells = 0;
    // Counts single cells of the grid, adding 0 or 1 for each. The local solidCells is this count,
    // while room.solidCells holds the merged rectangles.
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) solidCells += m.solidAt(x, y);
    EXPECT_EQ(solidArea, static_cast<float>(solidCells));  // the merged rectangles cover exactly the solid cells
    // Guards the merging itself: one rectangle for each cell would pass the area check above but
    // fail here. With 100 solid cells, for instance, there may be at most 32 rectangles, as 100 /
    // 3 rounds down to 33.
    EXPECT_LT(room.solidCells.size(), static_cast<size_t>(solidCells) / 3);
}

TEST(RoomMap, TestMap1LeadsBack) {
    LoadedRoom r = LoadRoomMap((MAPS / "TestMap_1.tmj").string(), RoomLookupsFromTables());
    ASSERT_TRUE(r) << r.error;
    // Back to the first room by the door and the stairs; a way and a door to a room never built.
    std::map<std::string, std::string> leadsTo;
    // Gathering the exits in a map makes their order in the file irrelevant, while the comparison
    // still fails on an exit too many, one missing or one leading elsewhere.
    for (const RoomExit& e : r.room.exits) leadsTo[e.name] = e.sceneName;
    EXPECT_EQ(leadsTo, (std::map<std::string, std::string>{{"_door", "TestMap_0"}, {"上り階段", "TestMap_0"},
                                                           {"_closedRoad", "TestMap_Closed"}, {"_closedDoor", "TestMap_Closed"}}));
    // The origin, where a door with TargetPosition NOTHING puts the player, is open floor.
    ke::CellPos c = r.map->cellAt({0.5f, 0.5f});
    // The origin is a corner between cells, so the cell up and to the right of it is the one
    // looked at. Being open is not enough: the next check wants a floor tile there too, since a
    // cell with nothing in it need not be solid either.
    EXPECT_FALSE(r.map->solidAt(c.x, c.y));
    EXPECT_NE(r.map->layer("Floor")->grid.tileAt(c), nullptr);
}

// Each case changes a fresh copy of the good map in memory, writes it out and loads it through
// LoadRoomMap, as a real file would be. The ids and cells in the expected messages come from
// TestMap_0.tmj, so renumbering its objects means changing them here.
TEST(RoomMap, BrokenCopiesAreRefusedNamingThePlace) {
    // The copies go into the build folder, leaving the source maps untouched. Paths relative to
    // the maps folder do not hold from there, hence the full paths given to tilesets and images
    // below.
    const fs::path dir = fs::path(KESTRUNE_ASSETS_BUILD) / "broken_maps";
    fs::create_directories(dir);
    const json good = readJson(MAPS / "TestMap_0.tmj");
    const json tileset = readJson(MAPS / "tilesets" / "terrain.tsj");
    // Kept as one string because it is both written into the copies and compared with later, to
    // see whether a case has changed the tileset's source.
    const std::string tsj = (MAPS / "tilesets" / "terrain.tsj").lexically_normal().string();
    // Layer data runs row by row, 16 cells to a row, so the index 4 * 16 + 3 = 67 in the first
    // case is cell (3, 4). The full layer has 16 x 24 = 384 entries, and erasing one gives the 383
    // of the wrong size message.
    struct Case {
        const char* what;
        // A std::function and not a plain function pointer, because the embedded tileset cases
        // capture the tileset read above.
        std::function<void(json&)> breakIt;
        std::string error;  // after "<file>: "; empty = still accepted
    } cases[] = {
        {"unknown tile", [](json& m) { layerNamed(m, "Walls")["data"][4 * 16 + 3] = 999; },
         "layer \"Walls\" cell (3, 4): unknown tile 999 (no tileset has it)"},
        {"missing TargetScene", [](json& m) { removeProperty(objectNamed(m, "_door"), "TargetScene"); },
         "object \"_door\" (id 13, layer \"Events\"): missing property TargetScene"},
        {"unknown TargetScene", [](json& m) { setProperty(objectNamed(m, "_door"), "TargetScene", "TEST_MAP_9"); },
         "object \"_door\" (id 13, layer \"Events\"): unknown TargetScene \"TEST_MAP_9\""},
        {"unknown TargetPosition", [](json& m) { setProperty(objectNamed(m, "下り階段"), "TargetPosition", "CASTLE_1F_NOWHERE"); },
         "object \"下り階段\" (id 14, layer \"Events\"): unknown TargetPosition \"CASTLE_1F_NOWHERE\""},
        {"TargetPosition 47", [](json& m) { setProperty(objectNamed(m, "_door"), "TargetPosition", "OPENING_0_INIT"); },
         "object \"_door\" (id 13, layer \"Events\"): TargetPosition \"OPENING_0_INIT\" (47) has no arrival point"},
        {"TargetPosition 50", [](json& m) { setProperty(objectNamed(m, "下り階段"), "TargetPosition", "ENDING_1_INIT"); },
         "object \"下り階段\" (id 14, layer \"Events\"): TargetPosition \"ENDING_1_INIT\" (50) has no arrival point"},
        {"TargetPosition 46 is fine", [](json& m) { setProperty(objectNamed(m, "_door"), "TargetPosition", "CASTLE_B1_POWER_ROOM_DOOR"); }, ""},
        {"bad InitialDirection", [](json& m) { setProperty(objectNamed(m, "_door"), "InitialDirection", "NORTH"); },
         "object \"_door\" (id 13, layer \"Events\"): InitialDirection \"NORTH\" is not DOWN, UP, RIGHT or LEFT"},
        {"unknown sound", [](json& m) { setProperty(objectNamed(m, "_door"), "SeAfterTransition", "door_bang"); },
         "object \"_door\" (id 13, layer \"Events\"): unknown sound \"door_bang\""},
        {"IsFadeOutBgm not a bool", [](json& m) { setProperty(objectNamed(m, "_door"), "IsFadeOutBgm", "yes"); },
         "object \"_door\" (id 13, layer \"Events\"): property IsFadeOutBgm must be a bool"},
        {"missing Handlers", [](json& m) { removeProperty(objectNamed(m, "宝箱"), "Handlers"); },
         "object \"宝箱\" (id 8, layer \"Events\"): missing property Handlers"},
        {"empty Handlers", [](json& m) { setProperty(objectNamed(m, "_pondReachingEvent"), "Handlers", " \n "); },
         "object \"_pondReachingEvent\" (id 11, layer \"Events\"): Handlers lists no handler"},
        {"unknown balloon", [](json& m) { setProperty(objectNamed(m, "宝箱"), "EmotionType", "Smile"); },
         "object \"宝箱\" (id 8, layer \"Events\"): EmotionType \"Smile\" is not None, Bikkuri, Question or Talk"},
        {"spot of a missing character", [](json& m) { setProperty(objectNamed(m, "兵士_A"), "Character", "_soldier_B"); },
         "object \"兵士_A\" (id 7, layer \"Events\"): Character \"_soldier_B\" is not a character of this map"},
        {"search spot without an area", [](json& m) { objectNamed(m, "宝箱")["point"] = true; },
         "object \"宝箱\" (id 8, layer \"Events\"): needs an area (draw it as a rectangle)"},
        {"misspelt type", [](json& m) { objectNamed(m, "扉")["type"] = "SearchEvnt"; },
         "object \"扉\" (id 10, layer \"Events\"): unknown type \"SearchEvnt\" (Character, SearchEvent, ReachingEvent, "
         "NpcReachingEvent, DoorEvent, TransitionEvent, Prop, CameraPoint, CameraBounds, Collider, Marker)"},
        {"two characters of one name", [](json& m) { objectNamed(m, "_chicken")["name"] = "_oldMan"; },
         "object \"_oldMan\" (id 4, layer \"Characters\"): a second object of that name"},
        {"character without a template", [](json& m) { removeProperty(objectNamed(m, "_touzoku"), "Template"); },
         "object \"_touzoku\" (id 2, layer \"Characters\"): missing property Template"},
        {"unknown music", [](json& m) { setProperty(m, "Music", "Disco"); }, "map properties: unknown music \"Disco\""},
        {"no origin", [](json& m) { removeProperty(m, "originY"); }, "map properties: missing property originY (int)"},
        {"layer of the wrong size", [](json& m) { layerNamed(m, "Ground")["data"].erase(0); },
         "layer \"Ground\": has 383 cells, the map needs 384"},
        {"missing tileset file", [](json& m) { m["tilesets"][0]["source"] = "tilesets/nothing.tsj"; },
         "tileset \"" + (MAPS / "tilesets" / "nothing.tsj").string() + "\": cannot read " + (MAPS / "tilesets" / "nothing.tsj").string()},
        {"embedded tileset is fine",
         [&](json& m) {
             // An embedded tileset is the content of the .tsj placed in the map's own entry. It
             // needs a firstgid, which belongs to the map and not to the tileset file, and a full
             // path to its image. Replacing the entry also drops "source", so the loop below has
             // no path to put right.
             json t = tileset;
             t["firstgid"] = 1;
             t["image"] = (MAPS / "tilesets" / "terrain.png").string();
             m["tilesets"][0] = t;
         },
         ""},
        {"unknown autotile kind",
         [&](json& m) {
             json t = tileset;
             t["firstgid"] = 1;
             t["image"] = (MAPS / "tilesets" / "terrain.png").string();
             // The fault sits in the tileset, but the expected message names the first place it
             // shows: the layer and cell that use the tile. With firstgid 1, tile 0 is the number
             // 1 in the layer's data.
             t["tiles"][0]["properties"][0]["value"] = "A9_Tile";
             m["tilesets"][0] = t;
         },
         "layer \"Floor\" cell (1, 3): tile 0 of \"terrain\": unknown autotile kind \"A9_Tile\""},
        {"infinite map", [](json& m) { m["infinite"] = true; }, "infinite maps are not supported (untick Infinite in the map properties)"},
        // Lights, darkness, solid and effect props, switchable colliders.
        {"a lit torch is fine",
         [](json& m) {
             setProperty(objectNamed(m, "_torch"), "Light", 4.5);
             setProperty(objectNamed(m, "_torch"), "LightColor", "#ffbf73");
             setProperty(objectNamed(m, "_torch"), "LightFlicker", 0.15);
             setProperty(m, "AmbientLight", 0.3);
             // A whole number on purpose or not, it is accepted: setProperty marks it "float" like
             // 4.5 above, though the value stays the integer 3.
             setProperty(m, "PlayerLight", 3);
         },
         ""},
        {"Light not a number", [](json& m) { setProperty(objectNamed(m, "_torch"), "Light", "big"); },
         "object \"_torch\" (id 16, layer \"Objects\"): property Light must be a number"},
        {"a light's colour without the light", [](json& m) { setProperty(objectNamed(m, "_hero"), "LightColor", "#ffffff"); },
         "object \"_hero\" (id 5, layer \"Characters\"): property LightColor without Light (the light's radius)"},
        {"a colour misspelt",
         [](json& m) {
             // The light comes first so that the misspelt colour is the only fault; without it the
             // copy would be open to the refusal of the case above, a colour without a light.
             setProperty(objectNamed(m, "_torch"), "Light", 4);
             setProperty(objectNamed(m, "_torch"), "LightColor", "orange");
         },
         "object \"_torch\" (id 16, layer \"Objects\"): property LightColor must be a colour \"#RRGGBB\""},
        {"flicker out of range",
         [](json& m) {
             setProperty(objectNamed(m, "_torch"), "Light", 4);
             // Light is valid here, which leaves the 2, above the top of the range 0 to 1, as the
             // one thing to refuse.
             setProperty(objectNamed(m, "_torch"), "LightFlicker", 2);
         },
         "object \"_torch\" (id 16, layer \"Objects\"): property LightFlicker must be from 0 to 1"},
        {"the room's light out of range", [](json& m) { setProperty(m, "AmbientLight", 1.5); },
         "map properties: AmbientLight must be a number from 0 (dark) to 1 (lit)"},
        {"the carried light's switch not a bool",
         [](json& m) {
             setProperty(m, "PlayerLight", 3);
             setProperty(m, "PlayerLightOn", "no");
         },
         "map properties: property PlayerLightOn must be a bool"},
        {"Solid not a bool", [](json& m) { setProperty(objectNamed(m, "_chest"), "Solid", "yes"); },
         "object \"_chest\" (id 15, layer \"Objects\"): property Solid must be a bool"},
        {"unknown effect", [](json& m) { setProperty(objectNamed(m, "_torch"), "Effect", "Twice"); },
         "object \"_torch\" (id 16, layer \"Objects\"): Effect \"Twice\" is not Once or Loop"},
        {"a nameless collider switched off",
         [](json& m) {
             // The name has to go first, as the next line finds the collider by its empty name.
             // objectNamed returns the first match, and the id 18 in the message confirms that the
             // rocks were the object changed.
             objectNamed(m, "_rocks")["name"] = "";
             setProperty(objectNamed(m, ""), "Enabled", false);
         },
         "object \"\" (id 18, layer \"Objects\"): a collider that starts switched off needs a name to be switched on by"},
    };
    for (const Case& c : cases) {
        // A new copy each time, so the faults of earlier cases do not add up and hide the one
        // being tested.
        json m = good;
        // The copies live elsewhere: point them at the real tileset.
        if (m["tilesets"][0].contains("source")) m["tilesets"][0]["source"] = tsj;
        // Runs after the source is set to the real tileset, or that step would undo the case that
        // names a missing one.
        c.breakIt(m);
        // Only a case that changed the source gets here, and its relative path is joined to the
        // maps folder, giving the full path its message expects. contains() has to be asked first:
        // on an embedded tileset, [] would add a null "source" to the copy.
        if (m["tilesets"][0].contains("source") && m["tilesets"][0]["source"] != tsj)
            m["tilesets"][0]["source"] = (MAPS / m["tilesets"][0]["source"].get<std::string>()).string();
        fs::path file = dir / "TestMap_0.tmj";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the loader opens the file. Each case overwrites the copy of the one before.
        std::ofstream(file) << m.dump();
        LoadedRoom r = LoadRoomMap(file.string(), RoomLookupsFromTables());
        // An empty expected error marks a copy that must load. These cases show that the checks do
        // not refuse valid maps close to the broken ones.
        if (c.error.empty()) {
            EXPECT_TRUE(r) << c.what << ": " << r.error;
            continue;
        }
        EXPECT_FALSE(r) << c.what;
        // The whole message is compared, so rewording an error in the loader means changing it
        // here too. EXPECT lets the remaining cases run after a failure, and c.what tells which
        // one failed.
        EXPECT_EQ(r.error, file.string() + ": " + c.error) << c.what;
    }
}
