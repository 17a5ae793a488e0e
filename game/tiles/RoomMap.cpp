#include "game/tiles/RoomMap.hpp"

#include <set>

#include "engine/core/Log.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "game/characters/CharacterDirection.hpp"
#include "game/tiles/Autotiles.hpp"

namespace {

struct Refused {
    std::string message;
};

class ObjectReader {
public:
    ObjectReader(const ke::TileMap& map, const ke::MapObject& o) : _map(map), _o(o) {}

    [[noreturn]] void refuse(const std::string& what) const {
        throw Refused{_map.file + ": object \"" + _o.name + "\" (id " + std::to_string(_o.id) + ", layer \"" + _o.layer + "\"): " + what};
    }
    std::string required(const char* name) const {
        if (!_o.properties.has(name)) refuse(std::string("missing property ") + name);
        auto s = _o.properties.string(name);
        if (!s) refuse(std::string("property ") + name + " must be a string");
        return *s;
    }
    std::string optional(const char* name, std::string fallback = {}) const {
        if (!_o.properties.has(name)) return fallback;
        auto s = _o.properties.string(name);
        if (!s) refuse(std::string("property ") + name + " must be a string");
        return *s;
    }
    bool flag(const char* name, bool fallback) const {
        if (!_o.properties.has(name)) return fallback;
        auto b = _o.properties.boolean(name);
        if (!b) refuse(std::string("property ") + name + " must be a bool");
        return *b;
    }
    ke::Rect area() const {
        if (_o.shape == ke::MapObject::Shape::Point || _o.area.w <= 0 || _o.area.h <= 0)
            refuse("needs an area (draw it as a rectangle)");
        return _o.area;
    }
    std::vector<std::string> handlers() const {
        std::string text = required("Handlers");
        std::vector<std::string> out;
        std::string cur;
        auto flush = [&] {
            size_t a = cur.find_first_not_of(" \t\r"), b = cur.find_last_not_of(" \t\r");
            if (a != std::string::npos) out.push_back(cur.substr(a, b - a + 1));
            cur.clear();
        };
        for (char c : text) {
            if (c == '\n' || c == ',') flush();
            else cur += c;
        }
        flush();
        if (out.empty()) refuse("Handlers lists no handler");
        return out;
    }
    int direction(const char* name, bool isRequired) const {
        std::string s = isRequired ? required(name) : optional(name, "DOWN");
        auto d = CharacterDirectionFromName(s);
        if (!d) refuse(std::string(name) + " \"" + s + "\" is not DOWN, UP, RIGHT or LEFT");
        return static_cast<int>(*d);
    }
    const ke::MapObject& object() const { return _o; }

private:
    const ke::TileMap& _map;
    const ke::MapObject& _o;
};

int emotionType(const ObjectReader& r) {
    std::string s = r.optional("EmotionType", "None");
    if (s == "None") return -1;
    if (s == "Bikkuri") return 0;
    if (s == "Question") return 1;
    if (s == "Talk") return 2;
    r.refuse("EmotionType \"" + s + "\" is not None, Bikkuri, Question or Talk");
}

RoomExit readExit(const ObjectReader& r, const RoomLookups& look, bool door) {
    RoomExit e;
    e.name = r.object().name;
    e.area = r.area();
    e.door = door;
    e.targetScene = r.required("TargetScene");
    e.targetPosition = r.required("TargetPosition");
    e.initialDirection = r.direction("InitialDirection", true);
    if (look.targetScene) {
        auto scene = look.targetScene(e.targetScene);
        if (!scene) r.refuse("unknown TargetScene \"" + e.targetScene + "\"");
        e.sceneName = *scene;
    } else {
        e.sceneName = e.targetScene;
    }
    if (look.targetPosition) {
        RoomLookups::Arrival a = look.targetPosition(e.targetPosition);
        if (a.status == RoomLookups::Arrival::Status::Unknown) r.refuse("unknown TargetPosition \"" + e.targetPosition + "\"");
        if (a.status == RoomLookups::Arrival::Status::NoArrivalPoint)
            r.refuse("TargetPosition \"" + e.targetPosition + "\" (" + std::to_string(a.value) + ") has no arrival point");
        e.arrival = a.point;
    }
    e.seBeforeTransition = r.optional("SeBeforeTransition");
    e.seAfterTransition = r.optional("SeAfterTransition");
    for (const std::string* se : {&e.seBeforeTransition, &e.seAfterTransition})
        if (!se->empty() && look.soundClip && !look.soundClip(*se)) r.refuse("unknown sound \"" + *se + "\"");
    e.isFadeOutBgm = r.flag("IsFadeOutBgm", false);
    e.sprite = r.optional("Sprite");
    return e;
}

}  // namespace

const RoomCharacter* RoomMap::character(std::string_view n) const {
    for (auto& c : characters)
        if (c.name == n) return &c;
    return nullptr;
}
const RoomExit* RoomMap::exit(std::string_view n) const {
    for (auto& e : exits)
        if (e.name == n) return &e;
    return nullptr;
}
const RoomSearchSpot* RoomMap::searchSpot(std::string_view n) const {
    for (auto& s : searchSpots)
        if (s.name == n) return &s;
    return nullptr;
}
const RoomCameraPoint* RoomMap::cameraPoint(std::string_view n) const {
    for (auto& c : cameraPoints)
        if (c.name == n) return &c;
    return nullptr;
}

bool ReadRoomMap(const ke::TileMap& map, const RoomLookups& look, RoomMap& room, std::string& error) {
    room = RoomMap{};
    room.scene = map.name;
    room.cameraBounds = map.worldBounds();
    try {
        if (map.properties.has("Music")) {
            auto m = map.properties.string("Music");
            if (!m) throw Refused{map.file + ": map properties: Music must be a string"};
            room.music = *m;
            if (!room.music.empty() && look.musicClip && !look.musicClip(room.music))
                throw Refused{map.file + ": map properties: unknown music \"" + room.music + "\""};
        }
        bool bounds = false;
        std::set<std::string> named;  // objects scripts find by name must be unique
        for (const ke::MapObject* o : map.objects()) {
            ObjectReader r(map, *o);
            const std::string& t = o->type;
            auto unique = [&] {
                if (o->name.empty()) r.refuse("needs a name");
                if (!named.insert(o->name).second) r.refuse("a second object of that name");
            };
            if (t == "Character") {
                unique();
                RoomCharacter c;
                c.name = o->name;
                c.Template = r.required("Template");
                c.direction = r.direction("Direction", false);
                c.status = r.optional("Status", "IDLE");
                if (c.status != "IDLE" && c.status != "WALK") r.refuse("Status \"" + c.status + "\" is not IDLE or WALK");
                c.position = o->foot();
                c.properties = o->properties;
                room.characters.push_back(std::move(c));
            } else if (t == "SearchEvent") {
                RoomSearchSpot s;
                s.name = o->name;
                s.area = r.area();
                s.handlers = r.handlers();
                s.emotionType = emotionType(r);
                s.character = r.optional("Character");
                room.searchSpots.push_back(std::move(s));
            } else if (t == "ReachingEvent" || t == "NpcReachingEvent") {
                room.reachingAreas.push_back({o->name, r.area(), r.handlers(), t == "NpcReachingEvent"});
            } else if (t == "DoorEvent" || t == "TransitionEvent") {
                if (t == "DoorEvent") unique();
                room.exits.push_back(readExit(r, look, t == "DoorEvent"));
            } else if (t == "Prop") {
                unique();
                room.props.push_back({o->name, r.required("Sprite"), r.optional("State"), o->foot(), o->area, o->properties});
            } else if (t == "CameraPoint") {
                unique();
                if (o->shape != ke::MapObject::Shape::Point) r.refuse("a camera point must be a point");
                room.cameraPoints.push_back({o->name, o->position});
            } else if (t == "CameraBounds") {
                if (bounds) r.refuse("a second CameraBounds");
                bounds = true;
                room.cameraBounds = r.area();
            } else if (t == "Collider") {
                if (o->shape == ke::MapObject::Shape::Polygon) room.colliders.push_back({o->name, o->area, o->points, false});
                else if (o->shape == ke::MapObject::Shape::Polyline) room.colliders.push_back({o->name, o->area, o->points, true});
                else if (o->shape == ke::MapObject::Shape::Rectangle) room.colliders.push_back({o->name, r.area(), {}, false});
                else r.refuse("a collider must be a rectangle, a polygon or a polyline");
            } else if (t == "Marker") {
                unique();
                room.markers.push_back({o->name, o->foot(), o->area, o->properties});
            } else {
                r.refuse("unknown type \"" + t +
                         "\" (Character, SearchEvent, ReachingEvent, NpcReachingEvent, DoorEvent, TransitionEvent, Prop, "
                         "CameraPoint, CameraBounds, Collider, Marker)");
            }
        }
        // A spot that belongs to a character must name one of the map's characters.
        for (const RoomSearchSpot& s : room.searchSpots)
            if (!s.character.empty() && !room.character(s.character))
                for (const ke::MapObject* o : map.objects())
                    if (o->type == "SearchEvent" && o->name == s.name)
                        ObjectReader(map, *o).refuse("Character \"" + s.character + "\" is not a character of this map");
    } catch (const Refused& r) {
        error = r.message;
        return false;
    }
    room.solidCells = map.solidRects();
    return true;
}

void RoomMap::walls(std::vector<ke::Rect>& rects, std::vector<std::vector<ke::Vec2>>& polygons,
                    std::vector<std::vector<ke::Vec2>>& polylines) const {
    rects = solidCells;
    for (const RoomCollider& c : colliders) {
        if (c.polygon.empty()) rects.push_back(c.area);
        else (c.open ? polylines : polygons).push_back(c.polygon);
    }
}

LoadedRoom LoadRoomMap(const std::string& path, const RoomLookups& lookups) {
    LoadedRoom out;
    ke::TileMapLoadOptions opt;
    opt.makeTile = MakeMapTile;
    auto loaded = ke::loadTileMap(path, opt);
    if (!loaded) {
        out.error = loaded.error;
    } else if (ReadRoomMap(*loaded.map, lookups, out.room, out.error)) {
        out.map = std::move(loaded.map);
        return out;
    }
    ke::Log::error(out.error);
    return out;
}
