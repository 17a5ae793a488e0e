// The compiled art: every sheet and every sprite name the game uses exists, characters have the
// nine walking and idle states, and the compiler reports broken sources by file and line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "engine/gfx/Atlas.hpp"

using namespace ke;
namespace fs = std::filesystem;

namespace {

const fs::path kSprites = fs::path(KESTRUNE_ASSETS_BUILD) / "sprites";

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

AtlasPtr sheet(const std::string& name) {
    return Atlas::fromJson(readText(kSprites / (name + ".json")), nullptr, name);
}

const std::vector<std::string> kCharacters = {
    "NakedHero", "Hero", "NakedFighter", "Fighter",
    "Soldier", "SoldierLeader", "Jailer", "King", "Minister", "Scholar", "Priest", "Sister", "Chef", "Cook",
    "Smith", "Maid", "Witch", "Thief", "OldMan", "OldWoman", "YoungMan", "YoungWoman", "Lady", "Merchant",
    "MysteriousMan", "RivalHero", "RivalFighter", "RivalWitch", "Townsman", "Townswoman", "Goblin", "Chicken", "Slime", "Cobra", "Manticore"};
const std::vector<std::string> kNineStates = {"Default", "WalkUp", "WalkRight", "WalkDown", "WalkLeft",
                                              "IdleUp", "IdleRight", "IdleDown", "IdleLeft"};

TEST(ArtReference, EverySheetLoadsAndEveryCharacterHasTheNineStates) {
    for (const std::string& s : Atlases::standardSheets()) {
        if (s == "tiles") continue;  // drawn with the tile maps
        ASSERT_TRUE(fs::exists(kSprites / (s + ".png"))) << s;
        ASSERT_NO_THROW(sheet(s)) << s;
    }
    auto chars = sheet("characters");
    for (const auto& name : kCharacters) {
        const SpriteSet* set = chars->sprite(name);
        ASSERT_NE(set, nullptr) << name;
        for (const auto& st : kNineStates) {
            const AnimationClip* clip = set->state(st);
            ASSERT_NE(clip, nullptr) << name << " " << st;
            EXPECT_FALSE(clip->frames.empty());
        }
        if (name != "Chicken" && name != "Slime" && name != "Cobra" && name != "Manticore") {
            EXPECT_NE(chars->frame("portrait/" + name), nullptr) << name;
        }
        const AnimationClip* walk = set->state("WalkDown");
        EXPECT_TRUE(walk->loop);
        EXPECT_GE(walk->frames.size(), 3u) << name;
    }
}

TEST(ArtReference, BalloonsEffectsPropsItemsAndUiExist) {
    auto fx = sheet("effects");
    for (const char* b : {"Bikkuri", "Question", "Find", "Onpu", "Heart", "Hirameki", "Sleep", "Human", "Ase", "Curse",
                          "Anger", "Dots", "Sekimen"}) {
        const SpriteSet* set = fx->sprite(std::string("Emotion_") + b);
        ASSERT_NE(set, nullptr) << b;
        ASSERT_NE(set->state("Show"), nullptr) << b;
        EXPECT_FALSE(set->state("Show")->loop) << b;  // a one-shot balloon must end
    }
    for (const char* b : {"Bikkuri", "Question", "Talk"}) {
        const SpriteSet* set = fx->sprite(std::string("RoopEmotion_") + b);
        ASSERT_NE(set, nullptr) << b;
        ASSERT_NE(set->state("Loop"), nullptr);
        EXPECT_TRUE(set->state("Loop")->loop);
    }
    for (const char* e : {"Slash", "Assassination", "Punch", "Nail", "FireExplosion", "Water", "Acid", "Warp", "Heal",
                          "ChickenAura", "Spawn", "Dokun", "SwordLight"})
        EXPECT_NE(fx->sprite(e) ? fx->sprite(e)->state("Play") : nullptr, nullptr) << e;

    auto props = sheet("props");
    const std::vector<std::pair<std::string, std::vector<std::string>>> propStates = {
        {"Grave", {"Default"}},          {"DoorWood", {"Closed", "Open", "Opened"}},
        {"DoorJail", {"Closed", "Open"}}, {"DoorBig", {"Closed", "Open"}},
        {"DoorIron", {"Closed", "Open"}}, {"Chest", {"Closed", "Open", "Opened"}},
        {"Torch", {"Lit", "Unlit"}},      {"Switch", {"Off", "On"}},
        {"Lever", {"Off", "On"}},         {"Key", {"Default"}},
        {"Pot", {"Default", "Broken"}},   {"NightStone", {"Dark", "Glow"}},
        {"Fire", {"Loop"}},           {"Fountain", {"Play", "Stopped"}},
        {"Wall", {"Whole", "Broken"}}};
    for (const auto& [name, states] : propStates) {
        const SpriteSet* set = props->sprite(name);
        ASSERT_NE(set, nullptr) << name;
        for (const auto& st : states) EXPECT_NE(set->state(st), nullptr) << name << " " << st;
    }
    for (const char* f : {"shadow", "bed", "bed_jail", "crate", "barrel", "sign", "rock", "skeleton", "armour_stand"})
        EXPECT_NE(props->frame(f), nullptr) << f;

    auto items = sheet("items");
    const std::vector<std::string> itemNames = {
        "細い木の棒", "牢屋のカギ", "折れた木の棒", "太い木の棒", "たいまつ", "つるはし", "欠けた包丁",
        "包丁", "スープ用の野菜", "黒こしょう", "動力室のカギ", "野菜スープ", "おじいさんの手紙", "高級ワイン",
        "とても古い書物", "空きビン", "食塩", "キレイな水", "聖水", "夜光石", "退魔の剣"};
    for (const auto& n : itemNames) {
        const SpriteFrame* f = items->frame("item/" + n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->width(), 24);
        EXPECT_EQ(f->height(), 24);
    }

    auto ui = sheet("ui");
    for (const char* f : {"window_frame", "window_dark", "button_normal", "button_pressed", "bar", "icon_menu",
                          "icon_items", "icon_hint", "icon_search", "icon_dash", "stick_base", "stick_knob",
                          "round_button", "round_button_pressed", "pad_cell", "pad_cell_lit", "pad_arrow_downleft", "pad_arrow_centre",
                          "slider_track", "slider_fill", "slider_knob", "toggle_off", "toggle_on", "hp_frame", "icon_plus",
                          "icon_minus", "icon_settings", "icon_stick_fixed", "icon_stick_floating", "icon_pad",
                          "radio_off", "radio_on", "item_slot", "item_slot_selected", "cursor"})
        EXPECT_NE(ui->frame(f), nullptr) << f;
    auto title = sheet("title");
    for (const char* f : {"title_picture", "title_logo", "smoke", "gameover_picture"})
        EXPECT_NE(title->frame(f), nullptr) << f;
}

// Left is the mirror of right, pixel for pixel, and the pivot stays at the feet.
TEST(ArtReference, LeftFramesMirrorRightFramesOnTheSheet) {
    auto chars = sheet("characters");
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((kSprites / "characters.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    auto at = [&](int x, int y) {
        const unsigned char* p = px + (size_t(y) * w + x) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    for (const char* name : {"Hero", "Fighter", "Chicken", "Witch"})
        for (int i = 0; i < 3; ++i) {
            const SpriteFrame* r = chars->frame(std::string(name) + "/right" + std::to_string(i));
            const SpriteFrame* l = chars->frame(std::string(name) + "/left" + std::to_string(i));
            ASSERT_TRUE(r && l) << name;
            ASSERT_EQ(r->width(), l->width());
            int opaque = 0, mismatched = 0;
            for (int y = 0; y < r->height(); ++y)
                for (int x = 0; x < r->width(); ++x) {
                    uint32_t a = at(r->region.src.x + x, r->region.src.y + y);
                    uint32_t b = at(l->region.src.x + l->width() - 1 - x, l->region.src.y + y);
                    opaque += (a >> 24) != 0;
                    mismatched += a != b;
                }
            EXPECT_GT(opaque, 40) << name;
            EXPECT_EQ(mismatched, 0) << name << " " << i;
            EXPECT_FLOAT_EQ(r->pivot.y, 0.0f);
            EXPECT_FLOAT_EQ(l->pivot.x, 1.0f - r->pivot.x);
        }
    stbi_image_free(px);
}

// The compiler refuses broken sources and names the file and the line.
TEST(ArtReference, CompilerErrorsNameFileAndLine) {
    const fs::path root = fs::temp_directory_path() / "kestrune_spritec_test";
    struct Case {
        const char* what;
        const char* source;
        const char* expect;
    };
    const std::vector<Case> cases = {
        {"unknown colour", "frame a\n..Z.\nend\n", "a.spr:2: unknown colour code 'Z'"},
        {"ragged rows", "frame a\n....\n...\nend\n", "a.spr:3: row is 3 pixels wide"},
        {"unknown layer", "compose b\n  base nothing\nend\n", "a.spr:2: unknown frame 'nothing'"},
        {"cycle", "compose c\n  base d\nend\ncompose d\n  base c\nend\n", "made from itself"},
        {"missing end", "frame a\nKK\n", "a.spr:1: frame 'a' has no 'end'"},
        {"anim of a building block", "frame _x\nKK\nend\nanim X Y time 0.1 loop frames _x\n", "a.spr:4:"},
    };
    for (const auto& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root / "art" / "sheet");
        std::ofstream(root / "art" / "palette.txt") << "K #000000 ink\n";
        std::ofstream(root / "art" / "sheet" / "a.spr") << c.source;
        const std::string cmd = std::string(KESTRUNE_SPRITEC) + " --art " + (root / "art").string() + " --out " +
                                (root / "out").string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string output;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) output += buf;
        const int status = pclose(p);
        EXPECT_NE(status, 0) << c.what;
        EXPECT_NE(output.find(c.expect), std::string::npos) << c.what << ": " << output;
    }
    fs::remove_all(root);
}


// Composition on a tiny art tree: layers, recolouring, under, shift, crop, pivots and the
// character expansion's layer fallbacks, read back from the written sheet.
TEST(ArtReference, CompositionStepsOnATinyTree) {
    const fs::path root = fs::temp_directory_path() / "kestrune_spritec_compose";
    fs::remove_all(root);
    fs::create_directories(root / "art" / "s");
    std::ofstream(root / "art" / "palette.txt") << "K #000000 ink\nR #ff0000 red\nG #00ff00 green\nB #0000ff blue\n";
    std::ofstream(root / "art" / "s" / "a.spr") << R"(frame _a
RR..
RR..
....
end
frame _dot
G
end
compose c pivot_check
  base _a
  over _dot 3 1
  under _dot 0 0 swap G>B
  swap R>K
  shift 0 1
end
compose cropped
  base _a swap R>G
  crop 1 0 2 2
end
frame _body_down pivot 1 4
KKKK
KKKK
KKKK
KKKK
end
frame _body_up
BBBB
BBBB
BBBB
BBBB
end
frame _body_right
GGGG
GGGG
GGGG
GGGG
end
frame _blink_1
..R.
end
character P
  size 4 4
  layers _body _blink
end
)";
    const std::string cmd = std::string(KESTRUNE_SPRITEC) + " --art " + (root / "art").string() + " --out " +
                            (root / "out").string() + " 2>&1";
    // "compose c pivot_check" is not valid: expect the error, then fix the line and compile.
    ASSERT_NE(std::system((cmd + " >/dev/null").c_str()), 0);
    {
        std::string src = readText(root / "art" / "s" / "a.spr");
        src.replace(src.find("compose c pivot_check"), 21, "compose c");
        std::ofstream(root / "art" / "s" / "a.spr") << src;
    }
    ASSERT_EQ(std::system((cmd + " >/dev/null").c_str()), 0);
    auto atlas = Atlas::fromJson(readText(root / "out" / "s.json"), nullptr, "s");
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((root / "out" / "s.png").string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    auto code = [&](const SpriteFrame* f, int x, int y) {
        const unsigned char* p = px + (size_t(f->region.src.y + y) * w + f->region.src.x + x) * 4;
        if (p[3] == 0) return '.';
        if (p[0] == 255) return 'R';
        if (p[1] == 255) return 'G';
        if (p[2] == 255) return 'B';
        return 'K';
    };
    auto rows = [&](const std::string& name) {
        const SpriteFrame* f = atlas->frame(name);
        std::string s;
        if (!f) return s;
        for (int y = 0; y < f->height(); ++y) {
            for (int x = 0; x < f->width(); ++x) s += code(f, x, y);
            s += '|';
        }
        return s;
    };
    // over paints at (3,1); under only where empty (the first pixel is already red); the swap turns
    // red to ink but not the green dot; shift moves everything one row down.
    EXPECT_EQ(rows("c"), "....|KK..|KK.G|");
    EXPECT_EQ(rows("cropped"), "G.|G.|");
    EXPECT_EQ(atlas->frame("_a"), nullptr);  // building blocks stay off the sheet
    // Down and up have their own layer, right falls back; the blink layer (`F_i`) only in frame 1;
    // left mirrors right.
    EXPECT_EQ(rows("P/down1"), "KKRK|KKKK|KKKK|KKKK|");
    EXPECT_EQ(rows("P/down0"), "KKKK|KKKK|KKKK|KKKK|");
    EXPECT_EQ(rows("P/up1"), "BBRB|BBBB|BBBB|BBBB|");
    EXPECT_EQ(rows("P/left1"), "GRGG|GGGG|GGGG|GGGG|");
    EXPECT_FLOAT_EQ(atlas->frame("P/down1")->pivot.x, 0.5f);  // the character canvas' own pivot
    const SpriteSet* p = atlas->sprite("P");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->state("WalkLeft"), nullptr);
    EXPECT_EQ(p->state("WalkLeft")->frames.size(), 4u);
    EXPECT_EQ(p->state("WalkLeft")->frames[1]->name, "P/left1");
    stbi_image_free(px);
    fs::remove_all(root);
}

}  // namespace
