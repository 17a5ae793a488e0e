// The courtyard's fog as a player sees it: it shows over the flagstones, never over the people or
// the room's objects, and its drift moves on smoothly without stepping back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/characters/Character.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "tests/game/core/GameHarness.hpp"
#include "tests/game/core/PictureFile.hpp"

namespace fs = std::filesystem;

namespace {
using harness::Picture;

// Two colours a person tells apart (more than the last bits a smoothed sprite edge leaves).
bool Apart(uint32_t p, uint32_t q) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)) > 8) return true;
    return false;
}

// Three pictures of the same moment in the courtyard: with the fog, without it, and without it
// and without the people and objects. Where the last two differ a person or an object is drawn;
// there the fog must change nothing, and elsewhere it must show.
TEST(CourtyardFog, LiesOverTheFloorButNeverOverThePeopleOrTheObjects) {
    fs::path dir = fs::temp_directory_path() / ("kestrune-courtyard-fog-" + std::to_string(::getpid()));
    ASSERT_TRUE(harness::StartAtTitle(dir));
    auto& data = SaveDataManager::Instance()->GameData();
    data.SetPlayableCharacter(PlayableCharacter::NAKED_HERO);
    data.CompleteQuest(QuestName::オープニングを見た);
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::COURTYARD_1F_BIG_DOOR, CharacterDirection::DOWN);
    TransitionManager::Instance()->FadeInTransition(SceneName::COURTYARD, 0.5f, 0.25f);
    ASSERT_TRUE(harness::Until([] {
        auto* p = PlayerManager::Instance()->GetPlayer();
        return p && p->IsActive() && !TransitionManager::Instance()->IsFade();
    }));
    harness::Frames(30);
    Stage* room = Stage::Current();
    ASSERT_NE(room, nullptr);
    ke::GameObject* fog = room->Effects()->find("_smoke");
    ASSERT_NE(fog, nullptr);
    ASSERT_TRUE(fog->activeInHierarchy()) << "the courtyard always lies in fog";

    // The shadows are see-through on purpose: the fog on the floor may show through them.
    std::vector<ke::GameObject*> shadows;
    for (auto& person : room->Characters()->children())
        if (ke::GameObject* s = person->find(Character::SHADOW); s && s->activeSelf()) shadows.push_back(s);
    for (auto* s : shadows) s->setActive(false);

    fs::path withFog = dir / "fog.png", clear = dir / "clear.png", empty = dir / "empty.png";
    ASSERT_TRUE(ke::App::instance().renderAndCapture(withFog.string()));
    fog->setActive(false);
    ASSERT_TRUE(ke::App::instance().renderAndCapture(clear.string()));
    room->Characters()->setActive(false);
    room->Objects()->setActive(false);
    ASSERT_TRUE(ke::App::instance().renderAndCapture(empty.string()));
    room->Characters()->setActive(true);
    room->Objects()->setActive(true);
    fog->setActive(true);
    for (auto* s : shadows) s->setActive(true);

    Picture a(withFog), b(clear), c(empty);
    ASSERT_NE(a.px, nullptr);
    ASSERT_TRUE(a.w == b.w && b.w == c.w && a.h == b.h && b.h == c.h);
    // A figure's pixel: drawn over the floor, and so are its eight neighbours (the screen's
    // smoothed scaling blends the outermost pixels of every sprite with what lies under it).
    auto drawn = [&](int x, int y) { return b.rgb(x, y) != c.rgb(x, y); };
    auto inside = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!drawn(x + dx, y + dy)) return false;
        return true;
    };
    int figures = 0, coveredFigures = 0, floor = 0, misted = 0;
    for (int y = 1; y + 1 < a.h; ++y)
        for (int x = 1; x + 1 < a.w; ++x) {
            if (drawn(x, y) && !inside(x, y)) continue;
            bool figure = drawn(x, y);
            bool changed = Apart(a.rgb(x, y), b.rgb(x, y));
            if (figure) {
                ++figures;
                coveredFigures += changed;
            } else {
                ++floor;
                misted += changed;
            }
        }
    EXPECT_GT(figures, a.w * a.h / 100) << "people and objects are in the picture";
    EXPECT_EQ(coveredFigures, 0) << "pixels of people or objects covered by the fog";
    // Thin: it shows on a good share of the floor, but the floor shows between its wisps.
    EXPECT_GT(misted, floor / 20) << misted << " of " << floor;
    EXPECT_LT(misted, floor / 2) << misted << " of " << floor;
    ke::SceneManager::instance().clearAll();
    fs::remove_all(dir);
}

// The drift is a whole tile every 1/speed seconds and wraps there without a jump; across a
// second's boundary, or any other moment, it never steps back.
TEST(CourtyardFog, DriftsOnWithoutSteppingBack) {
    const float speed = 0.05f;
    struct Case {
        double time;
        float expected;
    };
    for (Case c : {Case{0, 0}, Case{1, 0.05f}, Case{12.5, 0.625f}, Case{20, 0}, Case{30, 0.5f}}) {
        ke::Vec2 o = Smoke::OffsetAt(c.time, speed, 2 * speed);
        EXPECT_NEAR(o.x, c.expected, 1e-4f) << c.time;
        EXPECT_NEAR(o.y, std::fmod(2 * c.expected, 1.0f), 1e-4f) << c.time;
    }
    // Frame by frame over two wraps: each step moves forward by speed x dt, modulo one tile.
    const double dt = 1.0 / 60;
    float last = Smoke::OffsetAt(0, speed, speed).x;
    for (int frame = 1; frame < 60 * 45; ++frame) {
        float now = Smoke::OffsetAt(frame * dt, speed, speed).x;
        float step = now - last;
        if (step < 0) step += 1;  // the wrap from one tile to the next
        ASSERT_NEAR(step, speed * dt, 1e-4f) << "at " << frame * dt << " s";
        last = now;
    }
}
}  // namespace
