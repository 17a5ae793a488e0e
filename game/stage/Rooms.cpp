/*
 * Keeps a table from scene name to room script factory and turns its entries into scene builders.
 * DeclareRoom only records, RegisterRoom records and installs at once, and InstallRooms installs
 * whatever the table holds by then. When a scene is built, BuildRoom loads its map, makes the
 * group objects, fills them from the map's lists, then adds the room script and finally the
 * flowchart with the dialogue. DescribeRoom runs the same factory on a throwaway scene to read
 * what the script declares.
 */
#include "game/stage/Rooms.hpp"

#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Assets.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/ClosedWay.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/Footsteps.hpp"
#include "game/stage/RoomObjects.hpp"
#include "game/stage/RoomToolkit.hpp"
#include "game/stage/Stage.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {
// Built on the first call, so room declarations that run during static initialisation find a ready
// map, whichever source file is initialised first.
std::map<std::string, RoomScriptFactory>& factories() {
    static std::map<std::string, RoomScriptFactory> f;
    return f;
}

// Values outside 0 to 3 fall back to DOWN, so -1 and 4 both give DOWN. The cast relies on the
// enum's four directions keeping the values 0 to 3.
CharacterDirection Direction(int v) {
    return v >= 0 && v <= 3 ? static_cast<CharacterDirection>(v) : CharacterDirection::DOWN;
}

constexpr int QUESTION_BALLOON = 1;  // RoopEmotions::Type::Question

CharacterDirection Opposite(CharacterDirection d) {
    switch (d) {
        case CharacterDirection::UP: return CharacterDirection::DOWN;
        case CharacterDirection::DOWN: return CharacterDirection::UP;
        case CharacterDirection::LEFT: return CharacterDirection::RIGHT;
        case CharacterDirection::RIGHT: return CharacterDirection::LEFT;
    }
    return CharacterDirection::UP;
}

// One unit along the direction, with y growing upwards: UP is {0, 1}. A value outside the four
// names gives no step.
ke::Vec2 Step(CharacterDirection d) {
    switch (d) {
        case CharacterDirection::UP: return {0, 1};
        case CharacterDirection::DOWN: return {0, -1};
        case CharacterDirection::LEFT: return {-1, 0};
        case CharacterDirection::RIGHT: return {1, 0};
    }
    return {0, 0};
}

// An exit whose targetScene is a known name gets the enum value; any other goes by the raw
// sceneName. An unknown position name leaves the destination's default position.
Destination DestinationOf(const RoomExit& e) {
    Destination d;
    if (auto ts = Transition::TargetSceneFromName(e.targetScene)) d.TargetScene = *ts;
    else d.sceneOverride = e.sceneName;  // the development maps lead to each other
    if (auto tp = Transition::TargetPositionFromName(e.targetPosition)) d.TargetPosition = *tp;
    d.InitialDirection = Direction(e.initialDirection);
    d.SeBeforeTransition = e.seBeforeTransition;
    d.SeAfterTransition = e.seAfterTransition;
    d.IsFadeOutBgm = e.isFadeOutBgm;
    d.closedLine = e.closedLine;
    return d;
}

// A trigger area centred on its object.
ke::GameObject& Area(ke::GameObject& parent, const std::string& name, const ke::Rect& area) {
    // The collider is centred on its object, so the object goes to the middle of the rectangle: x
    // 2, y 1, w 4, h 2 puts it at {4, 2}.
    auto& o = parent.addChild(name);
    o.setPosition(area.center());
    auto& c = o.addComponent<ke::BoxCollider2D>(ke::Vec2{area.w, area.h});
    c.isTrigger = true;
    return o;
}
}  // namespace

// A later declaration for the same scene replaces the earlier one.
void DeclareRoom(const std::string& scene, RoomScriptFactory factory) { factories()[scene] = std::move(factory); }

namespace {
void Install(const std::string& scene, const RoomScriptFactory& factory) {
    // The builder holds copies of the name and the factory, because it runs when the scene is
    // loaded, long after these arguments are gone.
    ke::SceneBuilder builder = [scene, factory](ke::Scene& s) { BuildRoom(s, scene, factory); };
    SceneRegistry::Get().stories[scene] = builder;
    // Also straight to the engine, so a room registered after the scene tables were made still loads.
    ke::SceneManager::instance().registerScene(scene, builder);
}
}  // namespace

void RegisterRoom(const std::string& scene, RoomScriptFactory factory) {
    factories()[scene] = factory;
    Install(scene, factory);
}

void InstallRooms() {
    for (const auto& [scene, factory] : factories()) Install(scene, factory);
}

const std::map<std::string, RoomScriptFactory>& RoomFactories() { return factories(); }
bool IsRoomRegistered(const std::string& scene) { return factories().count(scene) > 0; }

RoomDescription DescribeRoom(const std::string& scene) {
    auto it = factories().find(scene);
    if (it == factories().end()) return {};
    // The script is constructed on an object of a scene that ends with this function, so the
    // description has to own everything it returns.
    ke::Scene scratch("DescribeRoom");
    Stage& stage = it->second(scratch.createObject(scene));
    RoomDescription d{stage.NeededParts(), stage.UsedBlocks(), {}};
    for (auto& [name, handler] : stage.Handlers()) d.handlers.push_back(name);
    return d;
}

// The group names are a contract with the room script: Stage::Initialize looks up Characters,
// Objects and Effects as siblings of the RoomScript object, so renaming one here breaks the
// script.
void BuildRoom(ke::Scene& scene, const std::string& name, const RoomScriptFactory& factory) {
    auto loaded = LoadRoomMap(Assets::Find("maps/" + name + ".tmj").string(), RoomLookupsFromTables());
    auto& room = scene.createObject("Room");
    auto& mapObject = room.addChild("Map");
    auto& characters = room.addChild("Characters");
    auto& objects = room.addChild("Objects");
    auto& effects = room.addChild("Effects");
    auto& events = room.addChild("Events");
    auto& cameraPoints = room.addChild("CameraPoints");
    auto& markers = room.addChild("Markers");
    (void)effects;

    // A refused map is replaced by an empty one, so the loops below run over nothing and the
    // script and flowchart are still made.
    RoomMap empty;
    const RoomMap& map = loaded ? loaded.room : empty;
    if (!loaded) {
        ke::Log::error(loaded.error);
    } else {
        std::string error;
        auto graphics = ke::TileMapGraphics::create(loaded.map, ke::Renderer::instance(), error);
        // Failed tile graphics cost only the picture; the floor and the walls come from the map
        // data and are still set up.
        if (graphics) ke::addTileMapRenderers(mapObject, graphics);
        else ke::Log::error("map " + name + ": " + error);
        mapObject.addComponent<Footsteps>().SetFloor(loaded.map);
        std::vector<ke::Rect> rects;
        std::vector<std::vector<ke::Vec2>> polygons, polylines;
        map.walls(rects, polygons, polylines);
        ke::addStaticColliders(mapObject, rects, polygons, "", polylines);
    }

    for (auto& c : map.characters)
        CreateNpc(characters, c.name, c.Template, c.position, Direction(c.direction),
                  c.status == "IDLE" ? Character::Status::IDLE : Character::Status::WALK);
    for (auto& p : map.props) SpawnSprite(objects, p.name, p.sprite, p.state, p.position);
    // An exit becomes one of three things: a door that is opened by searching, an area that leads
    // on when its target scene is registered, or a closed way that turns the player back.
    for (auto& e : map.exits) {
        Destination destination = DestinationOf(e);
        if (e.door) {
            // A door with a sprite stands at the bottom middle of its area, one without at the
            // centre: for x 3, y 5, w 2, h 3 that is {4, 5} or {4, 6.5}.
            ke::GameObject* door = e.sprite.empty() ? &objects.addChild(e.name) : SpawnSprite(objects, e.name, e.sprite, "Closed", {e.area.center().x, e.area.y});
            if (e.sprite.empty()) door->setPosition(e.area.center());
            auto& doorEvent = door->addComponent<DoorEvent>();
            doorEvent.destination = destination;
            // Searched from in front: a strip along its foot. Without handlers of its own it opens by itself.
            auto& spot = Area(events, e.name + "Search", {e.area.x, e.area.y - 0.25f, e.area.w, 0.75f});
            auto& search = spot.addComponent<SearchEvent>();
            search._event.names = e.handlers.empty() ? std::vector<std::string>{OPEN_DOOR_HANDLER} : e.handlers;
            search.EmotionType = QUESTION_BALLOON;
            // This link is how the default open-door handler in Stage gets from the nearest search
            // event to the door it belongs to.
            spot.addComponent<DoorSpot>().door = &doorEvent;
        } else if (ke::SceneManager::instance().hasScene(destination.GetTargetScene())) {
            Area(events, e.name, e.area).addComponent<TransitionEvent>().destination = destination;
        } else {
            // Open or closed is settled while the room is built; a scene registered afterwards
            // opens the way only at the next build.
            auto& closed = Area(events, e.name, e.area).addComponent<ClosedWay>();
            closed.scene = destination.GetTargetScene();
            if (!e.closedLine.empty()) closed.line = e.closedLine;
            // A negative backStep means the map gives none. The step then goes against the arrival
            // direction: an exit that arrives facing UP steps back by {0, -1}.
            closed.backStep = Step(e.backStep >= 0 ? Direction(e.backStep) : Opposite(Direction(e.initialDirection)));
        }
    }
    // A spot that names a character hangs under that character's object. If no such character is
    // found, it stays under Events.
    for (auto& s : map.searchSpots) {
        ke::GameObject* parent = &events;
        if (!s.character.empty())
            if (auto* owner = characters.find(s.character)) parent = owner;
        auto& spot = Area(*parent, s.name, s.area);
        if (parent != &events) spot.setPosition(s.area.center());
        auto& se = spot.addComponent<SearchEvent>();
        se._event.names = s.handlers;
        se.EmotionType = s.emotionType;
    }
    for (auto& a : map.reachingAreas) {
        auto& area = Area(events, a.name, a.area);
        auto& re = a.npc ? area.addComponent<NpcReachingEvent>() : area.addComponent<ReachingEvent>();
        re.events.names = a.handlers;
    }
    for (auto& p : map.cameraPoints) cameraPoints.addChild(p.name).setPosition(p.position);
    for (auto& m : map.markers) markers.addChild(m.name).setPosition(m.position);
    FitRoomToolkit(room, map);  // switchable colliders, solid and effect props, lights

    auto& scriptObject = room.addChild("RoomScript");
    Stage& stage = factory(scriptObject);
    stage.BGM = map.music;
    // Bounds without an area are ignored, and the stage keeps what its constructor left in
    // CameraBounds. The music, in contrast, is always taken from the map.
    if (map.cameraBounds.w > 0 && map.cameraBounds.h > 0) stage.CameraBounds = map.cameraBounds;

    // Stage::Initialize finds this object by the name Flowchart.
    auto& flowchart = scene.createObject("Flowchart").addComponent<FlowchartComponent>();
    auto script = Assets::Find("dialogue/" + name + ".yarn");
    std::error_code ec;
    std::string source;
    // A room without a dialogue file is allowed: the source stays empty, and the closed-way block
    // appended below still gives the flowchart something to run.
    if (std::filesystem::exists(script, ec)) {
        std::ifstream in(script, std::ios::binary);
        source.assign(std::istreambuf_iterator<char>(in), {});
    }
    flowchart.LoadSource(source + ClosedWaySource(), name + ".yarn");
}
