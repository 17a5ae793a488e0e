#pragma once
// What a room's map gives the game: the tile map to draw, and the things placed on it (characters,
// search spots, reaching areas, doors and walk-in spots, props, camera points and bounds,
// colliders, music), read from the map's object layers and checked. A map that names an unknown
// destination, lacks a property or misspells a value is refused with the file, the object and
// what is wrong.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/tiles/TileMap.hpp"

// The tables a room map is checked against. The game fills these from its scene and arrival-point
// tables (RoomLookupsFromTables); tests can give their own.
struct RoomLookups {
    struct Arrival {
        enum class Status { Known, Unknown, NoArrivalPoint } status = Status::Unknown;
        ke::Vec2 point;
        int value = 0;  // the TargetPosition value (for messages)
    };
    // The scene a TargetScene name leads to, or nullopt for an unknown name.
    std::function<std::optional<std::string>(std::string_view)> targetScene;
    // The arrival point of a TargetPosition name.
    std::function<Arrival(std::string_view)> targetPosition;
    // Optional: whether a sound-effect clip / a music clip of that name exists.
    std::function<bool(std::string_view)> soundClip;
    std::function<bool(std::string_view)> musicClip;
};

// The game's own tables: every TargetScene and TargetPosition name, the sound-effect and music
// clip names; the development maps may name each other as "TEST_MAP_0" and "TEST_MAP_1".
RoomLookups RoomLookupsFromTables();

// A light carried by a map object (properties `Light` = radius in tiles, `LightIntensity`,
// `LightColor` "#RRGGBB", `LightFlicker` 0 to 1, `LightOn`), or the room's darkness.
struct RoomLight {
    float radius = 3;
    float intensity = 1;
    ke::Color color = ke::Color::white();
    float flicker = 0;
    bool on = true;
};

struct RoomCharacter {
    std::string name;       // the object the room script finds ("_soldier_A")
    std::string Template;   // the model or sprite it is made from ("Soldier")
    int direction = 0;      // CharacterDirection value: DOWN 0, UP 1, RIGHT 2, LEFT 3
    std::string status;     // "IDLE" or "WALK"
    ke::Vec2 position;      // where its feet stand, world units
    ke::Properties properties;
    std::optional<RoomLight> light;
};

struct RoomSearchSpot {
    std::string name;
    ke::Rect area;
    std::vector<std::string> handlers;  // room handlers run, in order, when the player searches here
    int emotionType = -1;               // RoopEmotions.Type: None -1, Bikkuri 0, Question 1, Talk 2
    std::string character;              // the character this spot belongs to, if any
};

struct RoomReachingArea {
    std::string name;
    ke::Rect area;
    std::vector<std::string> handlers;
    bool npc = false;  // fires for a non-player character instead of the player
};

struct RoomExit {
    std::string name;
    ke::Rect area;
    bool door = false;            // a door (opened by the room) or a walk-in spot
    std::string targetScene;      // as written: a TargetScene name ("CASTLE_1F_CENTER")
    std::string sceneName;        // the scene it leads to ("Castle_1F_Center")
    std::string targetPosition;   // as written: a TargetPosition name
    ke::Vec2 arrival;             // the arrival point there
    int initialDirection = 0;     // CharacterDirection value
    std::string seBeforeTransition, seAfterTransition;  // clip names, empty for none
    bool isFadeOutBgm = false;
    std::string sprite;           // a door's sprite, empty for none
    // While the scene it leads to is not in the game: the line shown instead (`ClosedLine`, empty
    // for the shared one) and the step back (`BackStep`, a direction; -1: against InitialDirection).
    std::string closedLine;
    int backStep = -1;
    // A door's `Handlers`: what searching it runs. None: it opens and leads through by itself.
    std::vector<std::string> handlers;
};

struct RoomProp {
    std::string name;
    std::string sprite, state;
    ke::Vec2 position;  // the object's foot (a point, or the bottom centre of its area)
    ke::Rect area;
    ke::Properties properties;
    // `Solid`: it blocks walking (its rectangle, or one tile at its foot) until it is hidden.
    bool solid = false;
    // `Effect`: "Once" plays once each time it is shown and hides itself at the end; "Loop" plays
    // while shown. Effects start hidden. Empty for an ordinary prop.
    std::string effect;
    std::optional<RoomLight> light;
};

struct RoomCameraPoint {
    std::string name;
    ke::Vec2 position;
};

// A nameless collider is part of the room's walls for good; the ones with a name (several shapes
// may share one) stay an object of that name that a script switches (`Enabled`, default true).
struct RoomCollider {
    std::string name;
    bool enabled = true;
    ke::Rect area;                  // rectangles (and the bounds of the others)
    std::vector<ke::Vec2> polygon;  // polygon or polyline points (world units), empty for a rectangle
    bool open = false;              // a polyline: thin walls along the line
};

// A named point or area a room script finds by name and that fits no other kind.
struct RoomMarker {
    std::string name;
    ke::Vec2 position;
    ke::Rect area;
    ke::Properties properties;
    std::optional<RoomLight> light;
};

struct RoomMap {
    std::string scene;  // the map's file name: the scene it belongs to
    std::string music;  // the room's music clip, empty for none
    // Map properties `AmbientLight` (0 dark to 1 lit) and `AmbientColor`: a dark room; none: lit.
    std::optional<RoomLight> darkness;  // radius and flicker unused
    // Map property `PlayerLight` (radius): a light that follows the player (`PlayerLightOn`,
    // `PlayerLightIntensity`, `PlayerLightColor`, `PlayerLightFlicker` as for object lights).
    std::optional<RoomLight> playerLight;
    ke::Rect cameraBounds;
    std::vector<RoomCharacter> characters;
    std::vector<RoomSearchSpot> searchSpots;
    std::vector<RoomReachingArea> reachingAreas;
    std::vector<RoomExit> exits;
    std::vector<RoomProp> props;
    std::vector<RoomCameraPoint> cameraPoints;
    std::vector<RoomCollider> colliders;
    std::vector<RoomMarker> markers;
    std::vector<ke::Rect> solidCells;  // solid tiles merged into rectangles

    const RoomCharacter* character(std::string_view name) const;
    const RoomExit* exit(std::string_view name) const;
    const RoomSearchSpot* searchSpot(std::string_view name) const;
    const RoomCameraPoint* cameraPoint(std::string_view name) const;
    // Everything that blocks walking for good, in the shapes the physics takes for a room's static
    // walls: the solid cells and the nameless rectangle colliders, polygons and polylines.
    void walls(std::vector<ke::Rect>& rects, std::vector<std::vector<ke::Vec2>>& polygons,
               std::vector<std::vector<ke::Vec2>>& polylines) const;
};

// Reads the objects of a loaded map. False, with `error`, when the map is refused.
bool ReadRoomMap(const ke::TileMap& map, const RoomLookups& lookups, RoomMap& room, std::string& error);

struct LoadedRoom {
    std::shared_ptr<ke::TileMap> map;
    RoomMap room;
    std::string error;  // set when map is null
    explicit operator bool() const { return map != nullptr; }
};

// Loads a room's map file with the game's tile kinds, paints it and reads its objects. A refused
// map is also written to the log.
LoadedRoom LoadRoomMap(const std::string& path, const RoomLookups& lookups);
