#include "game/tiles/RoomMap.hpp"

#include <set>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/tiles/TileMapLoader.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/tiles/Autotiles.hpp"

namespace {

struct Refused {
    std::string message;
};

std::optional<ke::Color> hexColor(const std::string& s);

// The light properties `prefix` (radius), `prefix`Intensity, `prefix`Color, `prefix`Flicker and
// `prefix`On; none without the first.
template <class Refuse>
std::optional<RoomLight> readLight(const std::string& prefix, Refuse refuse, const ke::Properties& p) {
    auto num = [&](const std::string& name, float fallback, float lo, float hi) {
        if (!p.has(name)) return fallback;
        auto n = p.number(name);
        if (!n) refuse("property " + name + " must be a number");
        if (*n < lo || *n > hi) {
            std::ostringstream range;
            range << "property " << name << " must be from " << lo << " to " << hi;
            refuse(range.str());
        }
        return static_cast<float>(*n);
    };
    if (!p.has(prefix)) {
        for (const char* suffix : {"Intensity", "Color", "Flicker", "On"})
            if (p.has(prefix + suffix)) refuse("property " + prefix + suffix + " without " + prefix + " (the light's radius)");
        return std::nullopt;
    }
    RoomLight l;
    l.radius = num(prefix, 3, 0.1f, 64);
    l.intensity = num(prefix + "Intensity", 1, 0, 4);
    l.flicker = num(prefix + "Flicker", 0, 0, 1);
    if (p.has(prefix + "Color")) {
        auto s = p.string(prefix + "Color");
        auto c = s ? hexColor(*s) : std::nullopt;
        if (!c) refuse("property " + prefix + "Color must be a colour \"#RRGGBB\"");
        l.color = *c;
    }
    if (p.has(prefix + "On")) {
        auto b = p.boolean(prefix + "On");
        if (!b) refuse("property " + prefix + "On must be a bool");
        l.on = *b;
    }
    return l;
}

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
    // A light on this object when it has the property `prefix` (its radius).
    std::optional<RoomLight> light(const std::string& prefix) const {
        return readLight(prefix, [this](const std::string& what) { refuse(what); }, _o.properties);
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

std::optional<ke::Color> hexColor(const std::string& s) {
    // "#RRGGBB", or Tiled's colour "#AARRGGBB" (the alpha is not used)
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    std::string hex = s.substr(s.size() - 6);
    unsigned v = 0;
    for (char c : hex) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<unsigned>(d);
    }
    return ke::Color{((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, 1};
}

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
    e.closedLine = r.optional("ClosedLine");
    if (r.object().properties.has("BackStep")) e.backStep = r.direction("BackStep", true);
    if (door && r.object().properties.has("Handlers")) e.handlers = r.handlers();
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
        auto mapRefuse = [&map](const std::string& what) { throw Refused{map.file + ": map properties: " + what}; };
        if (map.properties.has("AmbientLight") || map.properties.has("AmbientColor")) {
            // read as a light whose "radius" is the level, so the same checks apply
            RoomLight dark;
            if (!map.properties.has("AmbientLight")) mapRefuse("AmbientColor without AmbientLight (the room's light, 0 dark to 1 lit)");
            auto level = map.properties.number("AmbientLight");
            if (!level || *level < 0 || *level > 1) mapRefuse("AmbientLight must be a number from 0 (dark) to 1 (lit)");
            dark.intensity = static_cast<float>(*level);
            if (map.properties.has("AmbientColor")) {
                auto s = map.properties.string("AmbientColor");
                auto c = s ? hexColor(*s) : std::nullopt;
                if (!c) mapRefuse("AmbientColor must be a colour \"#RRGGBB\"");
                dark.color = *c;
            }
            room.darkness = dark;
        }
        room.playerLight = readLight("PlayerLight", mapRefuse, map.properties);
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
                c.light = r.light("Light");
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
                RoomProp p{o->name, r.required("Sprite"), r.optional("State"), o->foot(), o->area, o->properties};
                p.solid = r.flag("Solid", false);
                p.effect = r.optional("Effect");
                if (!p.effect.empty() && p.effect != "Once" && p.effect != "Loop") r.refuse("Effect \"" + p.effect + "\" is not Once or Loop");
                p.light = r.light("Light");
                room.props.push_back(std::move(p));
            } else if (t == "CameraPoint") {
                unique();
                if (o->shape != ke::MapObject::Shape::Point) r.refuse("a camera point must be a point");
                room.cameraPoints.push_back({o->name, o->position});
            } else if (t == "CameraBounds") {
                if (bounds) r.refuse("a second CameraBounds");
                bounds = true;
                room.cameraBounds = r.area();
            } else if (t == "Collider") {
                bool enabled = r.flag("Enabled", true);
                if (!enabled && o->name.empty()) r.refuse("a collider that starts switched off needs a name to be switched on by");
                if (o->shape == ke::MapObject::Shape::Polygon) room.colliders.push_back({o->name, enabled, o->area, o->points, false});
                else if (o->shape == ke::MapObject::Shape::Polyline) room.colliders.push_back({o->name, enabled, o->area, o->points, true});
                else if (o->shape == ke::MapObject::Shape::Rectangle) room.colliders.push_back({o->name, enabled, r.area(), {}, false});
                else r.refuse("a collider must be a rectangle, a polygon or a polyline");
            } else if (t == "Marker") {
                unique();
                room.markers.push_back({o->name, o->foot(), o->area, o->properties, r.light("Light")});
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
        if (!c.name.empty()) continue;  // a switchable collider of its own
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
