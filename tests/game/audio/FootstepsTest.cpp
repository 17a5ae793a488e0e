// Footsteps: which floor a cell of a room is made of, and when a step falls due as the feet move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/stage/Footsteps.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {

std::unique_ptr<Footsteps> OnTestMap() {
    ke::Log::setQuiet(true);
    LoadedRoom room = LoadRoomMap(std::string(KESTRUNE_ASSETS_SOURCE) + "/maps/TestMap_0.tmj", RoomLookupsFromTables());
    EXPECT_TRUE(room) << room.error;
    auto f = std::make_unique<Footsteps>();
    f->SetFloor(room.map);
    return f;
}

// The test map has a stone hall with a carpet over it, a wooden corner, and a lawn below.
TEST(Footsteps, EachFloorSoundsAsItsArtShows) {
    auto f = OnTestMap();
    struct Case {
        ke::Vec2 at;
        const char* floor;
        const char* clip;
    } cases[] = {
        {{-6.5f, 16.5f}, "stone", AUDIO::SE_STEP_STONE},
        {{-2.5f, 15.5f}, "carpet", AUDIO::SE_STEP_CARPET},  // the carpet lies over stone: the top one counts
        {{-6.5f, 11.5f}, "wood", AUDIO::SE_STEP_WOOD},
        {{-7.5f, -0.5f}, "grass", AUDIO::SE_STEP_GRASS},
        {{-7.5f, 19.5f}, "", AUDIO::SE_STEP_STONE},  // no floor drawn: the castle's stone
        {{100.0f, 100.0f}, "", AUDIO::SE_STEP_STONE},  // outside the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.floor);
        EXPECT_EQ(f->FloorAt(c.at), c.floor);
        // Feet shuffling to and fro inside the cell step on that floor.
        std::string heard;
        for (int frame = 0; frame < 120 && heard.empty(); ++frame)
            heard = f->Advance({c.at.x + (frame % 2 ? 0.1f : -0.1f), c.at.y}, 1.0f / 60).clip;
        EXPECT_EQ(heard, c.clip);
    }
}

// Steps come two a walk cycle, faster and louder when dashing; standing and being placed are silent.
TEST(Footsteps, StepsFollowTheFeet) {
    struct Case {
        const char* what;
        float speed;     // units a second
        float seconds;
        float jumpEvery;  // > 0: the figure is placed this far each second instead of walking
        int steps;
        float volume;
    } cases[] = {
        {"walking", 4.0f, 3.0f, 0, 10, 0.65f},
        {"dashing", 7.0f, 3.0f, 0, 15, 0.9f},
        {"standing", 0.0f, 3.0f, 0, 0, 0},
        {"placed", 0.0f, 3.0f, 5.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = OnTestMap();
        const float dt = 1.0f / 60;
        int steps = 0, first = -1;
        float lastPitch = 0;
        bool alternates = true;
        for (int frame = 0; frame <= int(c.seconds * 60 + 0.5f); ++frame) {
            float t = frame * dt;
            float x = c.jumpEvery > 0 ? c.jumpEvery * float(int(t)) : c.speed * t;
            auto step = f->Advance({-7.5f + x, -3.5f}, dt);
            if (step.clip.empty()) continue;
            if (first < 0) first = frame;
            ++steps;
            EXPECT_FLOAT_EQ(step.volume, c.volume);
            if (lastPitch != 0 && step.pitch == lastPitch) alternates = false;
            lastPitch = step.pitch;
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(alternates) << "left and right feet sound a little different";
        if (c.steps) {
            EXPECT_LT(first, 15) << "the first step of a walk comes at once";
        }
    }
}

}  // namespace
