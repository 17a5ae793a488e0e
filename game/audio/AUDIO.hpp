#pragma once
// The names of every music and sound-effect clip: the files in "Audio/BGM" and "Audio/SE".
#include <array>

struct AUDIO {
    static constexpr const char* BGM_B1 = "B1";
    static constexpr const char* BGM_BOSSBATTLE = "BossBattle";
    static constexpr const char* BGM_CASTLE = "Castle";
    static constexpr const char* BGM_COURTYARD = "Courtyard";
    static constexpr const char* BGM_ENDING = "Ending";
    static constexpr const char* BGM_TITLE_A = "Title_a";
    static constexpr const char* BGM_TOWN = "Town";

    static constexpr const char* SE_EFFECT_ASSASSINATION = "effect_assassination";
    static constexpr const char* SE_EFFECT_ASSASSINATION_1 = "effect_assassination_1";
    static constexpr const char* SE_EFFECT_ATTACK = "effect_attack";
    static constexpr const char* SE_EFFECT_BAD_SMELL = "effect_bad_smell";
    static constexpr const char* SE_EFFECT_BLOCK = "effect_block";
    static constexpr const char* SE_EFFECT_BOMB_0 = "effect_bomb_0";
    static constexpr const char* SE_EFFECT_BOMB_1 = "effect_bomb_1";
    static constexpr const char* SE_EFFECT_CHEER = "effect_cheer";
    static constexpr const char* SE_EFFECT_CHICKEN = "effect_chicken";
    static constexpr const char* SE_EFFECT_CURSE = "effect_curse";
    static constexpr const char* SE_EFFECT_DOKUN = "effect_dokun";
    static constexpr const char* SE_EFFECT_FALL_GRAVE = "effect_fall_grave";
    static constexpr const char* SE_EFFECT_FIRE = "effect_fire";
    static constexpr const char* SE_EFFECT_FIRE_1 = "effect_fire_1";
    static constexpr const char* SE_EFFECT_FIRE_2 = "effect_fire_2";
    static constexpr const char* SE_EFFECT_FIRE_3 = "effect_fire_3";
    static constexpr const char* SE_EFFECT_FIRE_4 = "effect_fire_4";
    static constexpr const char* SE_EFFECT_FIRE_EXPLOSION = "effect_fire_explosion";
    static constexpr const char* SE_EFFECT_FISHING = "effect_fishing";
    static constexpr const char* SE_EFFECT_HAMMER = "effect_hammer";
    static constexpr const char* SE_EFFECT_MAGIC_CIRCLE = "effect_magic_circle";
    static constexpr const char* SE_EFFECT_MAGIC_ROCK = "effect_magic_rock";
    static constexpr const char* SE_EFFECT_MAGIC_THUNDER = "effect_magic_thunder";
    static constexpr const char* SE_EFFECT_MONSTER_VOICE = "effect_monster_voice";
    static constexpr const char* SE_EFFECT_NAIL_0 = "effect_nail_0";
    static constexpr const char* SE_EFFECT_NAIL_1 = "effect_nail_1";
    static constexpr const char* SE_EFFECT_NAIL_2 = "effect_nail_2";
    static constexpr const char* SE_EFFECT_PUNCH = "effect_punch";
    static constexpr const char* SE_EFFECT_SCIENCE = "effect_science";
    static constexpr const char* SE_EFFECT_SLASH = "effect_slash";
    static constexpr const char* SE_EFFECT_SPECIAL_ATTACK = "effect_special_attack";
    static constexpr const char* SE_EFFECT_SPOWN_SWORD = "effect_spown_sword";
    static constexpr const char* SE_EFFECT_UNCURSE_0 = "effect_uncurse_0";
    static constexpr const char* SE_EFFECT_UNCURSE_1 = "effect_uncurse_1";
    static constexpr const char* SE_EFFECT_UNCURSE_2 = "effect_uncurse_2";
    static constexpr const char* SE_EFFECT_WARP = "effect_warp";
    static constexpr const char* SE_EFFECT_WATER = "effect_water";
    static constexpr const char* SE_EMOTION_QUESTION = "emotion_question";
    static constexpr const char* SE_EMOTION_SURPRISE = "emotion_surprise";
    static constexpr const char* SE_SYSTEM_BAD = "system_bad";
    static constexpr const char* SE_SYSTEM_CLOSE_WOOD_DOOR0 = "system_close_wood_door0";
    static constexpr const char* SE_SYSTEM_CLOSE_WOOD_DOOR1 = "system_close_wood_door1";
    static constexpr const char* SE_SYSTEM_GAMEOVER = "system_gameover";
    static constexpr const char* SE_SYSTEM_HP_GUAGE = "system_hp_guage";
    static constexpr const char* SE_SYSTEM_INSERT_KEY = "system_insert_key";
    static constexpr const char* SE_SYSTEM_ITEM_GET = "system_item_get";
    static constexpr const char* SE_SYSTEM_JAIL_DOOR = "system_jail_door";
    static constexpr const char* SE_SYSTEM_LOGO = "system_logo";
    static constexpr const char* SE_SYSTEM_OPEN_DOOR = "system_open_door";
    static constexpr const char* SE_SYSTEM_OPEN_WOOD_DOOR0 = "system_open_wood_door0";
    static constexpr const char* SE_SYSTEM_OPEN_WOOD_DOOR1 = "system_open_wood_door1";
    static constexpr const char* SE_SYSTEM_PI_HIGH = "system_pi_high";
    static constexpr const char* SE_SYSTEM_PI_LOW = "system_pi_low";
    static constexpr const char* SE_SYSTEM_STAIR = "system_stair";
    static constexpr const char* SE_SYSTEM_START = "system_start";
    static constexpr const char* SE_SYSTEM_SWITCH_0 = "system_switch_0";
    static constexpr const char* SE_SYSTEM_SWITCH_1 = "system_switch_1";
    static constexpr const char* SE_SYSTEM_TEXT = "system_text";
    static constexpr const char* SE_SYSTEM_UNLOCK = "system_unlock";
    // Footsteps, by what the floor is made of (Footsteps picks one).
    static constexpr const char* SE_STEP_STONE = "step_stone";
    static constexpr const char* SE_STEP_CARPET = "step_carpet";
    static constexpr const char* SE_STEP_GRASS = "step_grass";
    static constexpr const char* SE_STEP_WOOD = "step_wood";
    static constexpr const char* SE_UI_BACK = "UI_Back";
    static constexpr const char* SE_UI_SELECT = "UI_Select";

    static constexpr std::array<const char*, 7> ALL_BGM = {
        BGM_B1,
        BGM_BOSSBATTLE,
        BGM_CASTLE,
        BGM_COURTYARD,
        BGM_ENDING,
        BGM_TITLE_A,
        BGM_TOWN,
    };
    static constexpr std::array<const char*, 65> ALL_SE = {
        SE_EFFECT_ASSASSINATION,
        SE_EFFECT_ASSASSINATION_1,
        SE_EFFECT_ATTACK,
        SE_EFFECT_BAD_SMELL,
        SE_EFFECT_BLOCK,
        SE_EFFECT_BOMB_0,
        SE_EFFECT_BOMB_1,
        SE_EFFECT_CHEER,
        SE_EFFECT_CHICKEN,
        SE_EFFECT_CURSE,
        SE_EFFECT_DOKUN,
        SE_EFFECT_FALL_GRAVE,
        SE_EFFECT_FIRE,
        SE_EFFECT_FIRE_1,
        SE_EFFECT_FIRE_2,
        SE_EFFECT_FIRE_3,
        SE_EFFECT_FIRE_4,
        SE_EFFECT_FIRE_EXPLOSION,
        SE_EFFECT_FISHING,
        SE_EFFECT_HAMMER,
        SE_EFFECT_MAGIC_CIRCLE,
        SE_EFFECT_MAGIC_ROCK,
        SE_EFFECT_MAGIC_THUNDER,
        SE_EFFECT_MONSTER_VOICE,
        SE_EFFECT_NAIL_0,
        SE_EFFECT_NAIL_1,
        SE_EFFECT_NAIL_2,
        SE_EFFECT_PUNCH,
        SE_EFFECT_SCIENCE,
        SE_EFFECT_SLASH,
        SE_EFFECT_SPECIAL_ATTACK,
        SE_EFFECT_SPOWN_SWORD,
        SE_EFFECT_UNCURSE_0,
        SE_EFFECT_UNCURSE_1,
        SE_EFFECT_UNCURSE_2,
        SE_EFFECT_WARP,
        SE_EFFECT_WATER,
        SE_EMOTION_QUESTION,
        SE_EMOTION_SURPRISE,
        SE_SYSTEM_BAD,
        SE_SYSTEM_CLOSE_WOOD_DOOR0,
        SE_SYSTEM_CLOSE_WOOD_DOOR1,
        SE_SYSTEM_GAMEOVER,
        SE_SYSTEM_HP_GUAGE,
        SE_SYSTEM_INSERT_KEY,
        SE_SYSTEM_ITEM_GET,
        SE_SYSTEM_JAIL_DOOR,
        SE_SYSTEM_LOGO,
        SE_SYSTEM_OPEN_DOOR,
        SE_SYSTEM_OPEN_WOOD_DOOR0,
        SE_SYSTEM_OPEN_WOOD_DOOR1,
        SE_SYSTEM_PI_HIGH,
        SE_SYSTEM_PI_LOW,
        SE_SYSTEM_STAIR,
        SE_SYSTEM_START,
        SE_SYSTEM_SWITCH_0,
        SE_SYSTEM_SWITCH_1,
        SE_SYSTEM_TEXT,
        SE_SYSTEM_UNLOCK,
        SE_STEP_STONE,
        SE_STEP_CARPET,
        SE_STEP_GRASS,
        SE_STEP_WOOD,
        SE_UI_BACK,
        SE_UI_SELECT,
    };
};
