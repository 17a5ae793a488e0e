// What the map puts on its objects, as the built room has it: switchable colliders and solid props,
// lights and darkness, once-effects. The development room is loaded from a copy that carries them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/light/Light2D.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "game/characters/Effects.hpp"
#include "game/core/Assets.hpp"
#include "game/dialogue/DialogueView.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/RoomToolkit.hpp"
#include "game/stage/Stage.hpp"
#include "tests/engine/tiles/MapJson.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Each test plays in a room built afresh from an edited copy of the development map, so a test may
// switch or hide things without undoing them. The process id in the folder name keeps test
// processes that run side by side out of each other's files.
struct RoomToolkit : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-toolkit-" + std::to_string(::getpid()));
    void SetUp() override {
        const fs::path maps = fs::path(KESTRUNE_ASSETS_SOURCE) / "maps";
        std::ifstream in(maps / "TestMap_0.tmj");
        json m = json::parse(in);
        // The copy is written to another folder, where a relative tileset path would lead nowhere,
        // so the path is made absolute from the source maps.
        m["tilesets"][0]["source"] = (maps / m["tilesets"][0]["source"].get<std::string>()).string();
        mapjson::setProperty(m, "AmbientLight", 0.2);
        mapjson::setProperty(m, "AmbientColor", "#8090ff");
        mapjson::setProperty(m, "PlayerLight", 3.0);
        mapjson::setProperty(m, "PlayerLightOn", false);
        mapjson::setProperty(mapjson::objectNamed(m, "_torch"), "Light", 4.0);
        mapjson::setProperty(mapjson::objectNamed(m, "_torch"), "LightColor", "#ffbf73");
        mapjson::setProperty(mapjson::objectNamed(m, "_torch"), "LightFlicker", 0.2);
        mapjson::setProperty(mapjson::objectNamed(m, "_hero"), "Light", 2.0);
        // The chest's named collider starts off while the chest itself is solid. Both cover the
        // same spot, so the first test can tell which of the two blocks it.
        mapjson::setProperty(mapjson::objectNamed(m, "_chestCollider"), "Enabled", false);
        mapjson::setProperty(mapjson::objectNamed(m, "_chest"), "Solid", true);
        // A copy by value: it keeps the torch's place in the map, while the new property list
        // replaces the torch's light settings.
        json slash = mapjson::objectNamed(m, "_torch");
        slash["name"] = "_slash";
        slash["id"] = 900;
        slash["properties"] = json::array({{{"name", "Sprite"}, {"type", "string"}, {"value", "Slash"}},
                                           {{"name", "State"}, {"type", "string"}, {"value", "Play"}},
                                           {{"name", "Effect"}, {"type", "string"}, {"value", "Once"}}});
        for (json& l : m["layers"])
            if (l["type"] == "objectgroup")
                for (json& o : l["objects"])
                    if (o["name"] == "_torch") {
                        // Appending to the array being walked may invalidate the loop's iterators,
                        // so the loop has to be left straight after. The break ends the object
                        // loop alone; the remaining layers are still visited.
                        l["objects"].push_back(slash);
                        break;
                    }
        fs::create_directories(dir / "maps");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the room is loaded from the file.
        std::ofstream(dir / "maps" / "TestMap_0.tmj") << m.dump();
        // Has to come before the start, or the room would be built from the unedited map.
        Assets::SetOverrideRoot(dir);
        ASSERT_TRUE(harness::StartInTestMap(dir / "data"));
    }
    void TearDown() override {
        // The scenes go first, while the override and its folder still stand; the folder is
        // deleted last.
        ke::SceneManager::instance().clearAll();
        Assets::SetOverrideRoot({});
        fs::remove_all(dir);
    }
    Stage& stage() { return *Stage::Current(); }
    // Asking costs one frame of game time, which also moves on whatever else is running in the
    // room.
    bool Blocked(ke::Vec2 p) {
        harness::Frames(1);  // switched colliders leave the world at the next step
        return ke::PhysicsWorld::instance().overlapPoint(p, false) != nullptr;
    }
    // The name must belong to an existing object, since the result of the search is used
    // unchecked. The tests check the light itself for null.
    ke::Light2D* LightOn(const char* name) { return stage().FindObject(name)->getComponent<ke::Light2D>(); }
};
}  // namespace

TEST_F(RoomToolkit, NamedCollidersAndSolidPropsBlockUntilSwitchedOffOrHidden) {
    const ke::Vec2 rocks{-1.5f, 6.6f}, chest{-5.5f, 11.5f};
    EXPECT_TRUE(Blocked(rocks));  // a named collider, on from the start
    EXPECT_TRUE(Blocked(chest));  // the solid chest (its own collider starts switched off)
    ASSERT_TRUE(stage().SetCollider("_rocks", false));
    EXPECT_FALSE(Blocked(rocks));
    // The same switch as SetCollider above, reached the way a dialogue reaches it: the state comes
    // as the word "true".
    ASSERT_TRUE(stage().CallHandler("SetCollider", {"_rocks", "true"}));
    EXPECT_TRUE(Blocked(rocks));
    stage().FindObject("_chest")->setActive(false);  // the prop goes, and what it blocked with it
    EXPECT_FALSE(Blocked(chest));
    // The chest is still hidden here, so what blocks the point now can only be the named collider.
    ASSERT_TRUE(stage().SetCollider("_chestCollider", true));
    EXPECT_TRUE(Blocked(chest));
    // False covers both cases: an object without a collider to switch, and a name that no object
    // has.
    EXPECT_FALSE(stage().SetCollider("_torch", false));  // a prop that blocks nothing
    EXPECT_FALSE(stage().SetCollider("_nothing", false));
}

TEST_F(RoomToolkit, LightsFromTheMapSwitchAndTweenByName) {
    ke::Light2D* torch = LightOn("_torch");
    ASSERT_NE(torch, nullptr);
    EXPECT_FLOAT_EQ(torch->radius, 4.0f);
    EXPECT_FLOAT_EQ(torch->flicker, 0.2f);
    // Green of #ffbf73 is 0xbf = 191, and 191 / 255 is about 0.749 on the light's scale of 0 to 1.
    EXPECT_NEAR(torch->color.g, 0xbf / 255.0f, 1e-4);
    ASSERT_NE(LightOn("_hero"), nullptr);
    ke::Light2D* carried = LightOn(RoomLighting::PLAYER_LIGHT);
    ASSERT_NE(carried, nullptr);
    EXPECT_FALSE(carried->enabled());  // PlayerLightOn false: the torch is not lit yet

    auto* player = PlayerManager::Instance()->GetPlayer();
    // Switched on by words, as from a dialogue. The frames that follow let the light take up the
    // player's position before the two are compared.
    ASSERT_TRUE(stage().CallHandler("Light", {RoomLighting::PLAYER_LIGHT, "on"}));
    harness::Frames(2);
    EXPECT_TRUE(carried->isActiveAndEnabled());
    EXPECT_NEAR(carried->gameObject().position().x, player->Position().x, 1e-4);  // carried along

    bool done = false;
    // Down to 0.25 within one second, or 60 frames. After 30 the light must still be above 0.3 and
    // the callback silent; after 65 both have to be finished.
    ASSERT_TRUE(stage().CallHandler("LightTo", {"_torch", "0.25", "1"}, [&] { done = true; }));
    harness::Frames(30);
    EXPECT_FALSE(done);
    EXPECT_GT(torch->intensity, 0.3f);
    harness::Frames(35);
    EXPECT_TRUE(done);
    EXPECT_NEAR(torch->intensity, 0.25f, 1e-3);
    EXPECT_FALSE(stage().SetLight("_chest", true));  // no light there
}

TEST_F(RoomToolkit, ADarkRoomKeepsThePlayerAndTheSearchSpotsReadable) {
    std::vector<ke::GlobalLight2D*> globals;
    stage().gameObject().scene()->collect(globals);
    // The room's darkness is one global light holding the map's AmbientLight of 0.2. The later
    // checks follow this same object through the tweens.
    ASSERT_EQ(globals.size(), 1u);
    EXPECT_FLOAT_EQ(globals[0]->intensity, 0.2f);
    harness::Frames(2);
    auto* glow = stage().FindObject("_playerGlow");
    ASSERT_NE(glow, nullptr);
    EXPECT_TRUE(glow->getComponent<ke::Light2D>()->isActiveAndEnabled());
    std::vector<SearchEvent*> spots;
    stage().gameObject().scene()->collect(spots);
    ASSERT_FALSE(spots.empty());
    // The spot's name is added to the message, since a bare failure in this loop would not tell
    // which spot is dark.
    for (SearchEvent* s : spots) EXPECT_TRUE(s->gameObject().getComponent<ke::Light2D>()->enabled()) << s->gameObject().name();
    spots[0]->Inactive();  // a disarmed spot has nothing to find: no light
    harness::Frames(1);
    EXPECT_FALSE(spots[0]->gameObject().getComponent<ke::Light2D>()->enabled());

    // Lit again: the faint lights go out; dark again, they come back.
    bool done = false;
    // The words are the brightness to reach and the seconds to take: 0.5 s is 30 frames, so 35 see
    // it through to the end.
    stage().CallHandler("Darkness", {"1", "0.5"}, [&] { done = true; });
    harness::Frames(35);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(globals[0]->intensity, 1.0f);
    EXPECT_FALSE(glow->getComponent<ke::Light2D>()->enabled());
    // With a duration of 0 there is nothing to wait for: one frame later the faint light has to be
    // back.
    stage().TweenRoomLight(0.1f, 0);
    harness::Frames(1);
    EXPECT_TRUE(glow->getComponent<ke::Light2D>()->enabled());
}

TEST_F(RoomToolkit, AOnceEffectPlaysEachTimeItIsShownAndHidesAtItsEnd) {
    ke::GameObject* slash = stage().FindObject("_slash");
    ASSERT_NE(slash, nullptr);
    EXPECT_FALSE(slash->activeSelf());  // effects start hidden
    // The second round shows that the effect starts over from its beginning when shown again, and
    // does not stay at the end it reached before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        slash->setActive(true);  // shown as a script shows any object
        harness::Frames(6);      // 0.1 s of its 0.2 s
        EXPECT_TRUE(slash->activeSelf());
        // 18 frames in all, or 0.3 s, are past the effect's 0.2 s, so it must have hidden itself
        // without help from the test.
        harness::Frames(12);
        EXPECT_FALSE(slash->activeSelf());
    }
    // Waited for from the dialogue: done only once it has hidden itself.
    bool done = false;
    // The handler shows the effect itself, so there is no setActive here. The callback has to stay
    // silent at 0.1 s and to have come by 0.3 s.
    ASSERT_TRUE(stage().CallHandler("PlayEffect", {"_slash"}, [&] { done = true; }));
    harness::Frames(6);
    EXPECT_FALSE(done);
    EXPECT_TRUE(slash->activeSelf());
    harness::Frames(12);
    EXPECT_TRUE(done);
    EXPECT_FALSE(slash->activeSelf());
}
