#include "game/stage/ContentCheck.hpp"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Speakers.hpp"
#include "engine/scene/Scene.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/core/Assets.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {
namespace dlg = ke::dialogue;

// Commands the flowchart runs for every room, besides the room's own handlers.
const std::set<std::string> kBuiltIn = {"run", "wait", "se", "PlaySE", "stop"};

// What the handlers every stage has do about control (the room's own declare theirs).
HandlerEnd BuiltInEnd(const std::string& name) {
    const BuiltInHandler* h = FindBuiltInHandler(name);
    return h && h->givesControl ? HandlerEnd::GivesControl() : HandlerEnd::Nothing();
}

std::string num(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

struct Faults {
    std::ostream& out;
    int count = 0;
    void operator()(const std::string& where, const std::string& what) {
        out << where << ": " << what << "\n";
        ++count;
    }
};

// --- map objects the room script needs ------------------------------------------------------------

// The names of the map's objects of each kind, as the room builds them (Rooms.cpp BuildRoom).
struct MapNames {
    std::set<std::string> of[6];  // by PartKind
    std::set<std::string> any;    // every named object of the scene
    explicit MapNames(const LoadedRoom& loaded) {
        const RoomMap& m = loaded.room;
        auto add = [this](PartKind k, const std::string& n) {
            of[static_cast<int>(k)].insert(n);
            any.insert(n);
        };
        for (auto& c : m.characters) add(PartKind::Character, c.name);
        for (auto& e : m.exits) add(e.door ? PartKind::Door : PartKind::Way, e.name);
        for (auto& s : m.searchSpots) add(PartKind::SearchSpot, s.name);
        for (auto& a : m.reachingAreas) add(PartKind::ReachingArea, a.name);
        for (const ke::MapObject* o : loaded.map->objects()) any.insert(o->name);
        for (auto& layer : loaded.map->layers)
            if (auto object = layer.properties.string("object")) any.insert(*object);
        for (const char* fixed : {"Room", "Map", "Characters", "Objects", "Effects", "Events", "CameraPoints", "Markers", "Flowchart", "Player"})
            any.insert(fixed);
    }
    bool has(const PartNeed& need) const {
        return need.kind == PartKind::Object ? any.count(need.name) > 0 : of[static_cast<int>(need.kind)].count(need.name) > 0;
    }
};

// --- open floor -------------------------------------------------------------------------------------

// Why the player cannot stand with its feet at p in this map; empty when it can.
std::string WhyNotOpen(const LoadedRoom& loaded, ke::Vec2 p) {
    const RoomMap& m = loaded.room;
    ke::Rect bounds = loaded.map->worldBounds();
    if (!(p.x > bounds.x && p.x < bounds.x + bounds.w && p.y > bounds.y && p.y < bounds.y + bounds.h))
        return "which lies outside the map";
    // The player's body: a square of its radius's size standing on p (a little smaller, so that
    // standing right against a wall counts as open).
    const float r = PLAYER_RADIUS * 0.9f;
    ke::Rect body{p.x - r, p.y, 2 * r, 2 * r};
    auto overlaps = [&](const ke::Rect& a) {
        return body.x < a.x + a.w && a.x < body.x + body.w && body.y < a.y + a.h && a.y < body.y + body.h;
    };
    for (auto& cell : m.solidCells)
        if (overlaps(cell)) return "which lies on a solid cell";
    auto insidePolygon = [](const std::vector<ke::Vec2>& poly, ke::Vec2 q) {
        bool in = false;
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
            if ((poly[i].y > q.y) != (poly[j].y > q.y) &&
                q.x < (poly[j].x - poly[i].x) * (q.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
                in = !in;
        return in;
    };
    for (auto& c : m.colliders) {
        if (c.open) continue;  // a polyline: a thin wall, nothing to stand inside
        bool hit = c.polygon.empty() ? overlaps(c.area) : insidePolygon(c.polygon, p) || insidePolygon(c.polygon, {p.x, p.y + r});
        if (hit) return "which lies inside the collider \"" + c.name + "\"";
    }
    for (auto& e : m.exits)
        if (!e.door && e.area.contains(p)) return "which lies inside the walk-in spot \"" + e.name + "\" (the player would leave at once)";
    return {};
}

// --- control on every way through a block ------------------------------------------------------------

// Follows a block that is started without handing control back along every way through it (the
// options, both sides of every <<if>>, its jumps) and reports each end that leaves the player
// without control: no handler on the way gave it back, changed the scene or started a block.
class ControlWalk {
public:
    ControlWalk(const dlg::Program& program, const Stage& stage, std::string file, Faults& fault)
        : _program(program), _stage(stage), _file(std::move(file)), _fault(fault) {}

    // `why`: how the block comes to be started keeping control, for the fault line.
    void Block(const std::string& block, const std::string& why) {
        if (!_walked.insert(block).second) return;
        int node = _program.nodeIndex(block);
        if (node < 0) return;  // reported as a missing block
        Walk(node, block, why);
    }

private:
    struct At {
        int node;
        size_t pc;
        bool given;    // ActivateAfterEvent has run on this way (DeactivateAfterEvent takes it back)
        int line = 0;  // of the last statement on the way here (not part of the place)
        bool operator<(const At& o) const { return std::tie(node, pc, given) < std::tie(o.node, o.pc, o.given); }
    };

    // The handler a command runs: `<<run X ...>>` or `<<X ...>>`.
    static std::string HandlerOf(const dlg::Instr& in) {
        auto words = dlg::splitCommand(in.text.isStatic() ? in.text.staticText() : in.text.withPlaceholders());
        if (words.empty()) return {};
        return words[0] == "run" ? (words.size() > 1 ? words[1] : "") : words[0];
    }
    HandlerEnd EndOf(const std::string& handler) const {
        HandlerEnd end = _stage.EndOf(handler);
        return end.kind == HandlerEnd::Kind::Nothing ? BuiltInEnd(handler) : end;
    }

    void Walk(int startNode, const std::string& block, const std::string& why) {
        std::set<At> seen;
        std::set<int> reported;  // end lines already reported for this block
        std::vector<At> todo{{startNode, 0, false}};
        std::vector<std::pair<std::string, std::string>> follow;  // blocks started by handlers on the way
        while (!todo.empty()) {
            At at = todo.back();
            todo.pop_back();
            if (!seen.insert(at).second) continue;
            const dlg::Node& node = _program.nodes()[static_cast<size_t>(at.node)];
            auto end = [&](int line) {
                if (at.given || !reported.insert(line).second) return;
                _fault(_file + ":" + std::to_string(line),
                       "block " + block + " (" + why + ") can end here with the player frozen: nothing on this way gives control "
                       "back, changes the scene or starts a block (a handler says which it does: HandlerEnd)");
            };
            if (at.pc >= node.code.size()) {
                end(at.line ? at.line : node.line);
                continue;
            }
            const dlg::Instr& in = node.code[at.pc];
            At next{at.node, at.pc + 1, at.given, in.line};
            switch (in.kind) {
                case dlg::Instr::Kind::Command: {
                    std::string handler = HandlerOf(in);
                    HandlerEnd e = EndOf(handler);
                    if (handler == "DeactivateAfterEvent") next.given = false;
                    if (e.kind == HandlerEnd::Kind::GivesControl) next.given = true;
                    if (e.kind == HandlerEnd::Kind::ChangesScene) continue;
                    if (e.kind == HandlerEnd::Kind::StartsBlock) {
                        if (!e.handsBack && !e.block.empty())
                            follow.push_back({e.block, "started keeping the player's control by handler " + handler});
                        continue;
                    }
                    if (handler == "stop") {
                        end(in.line);
                        continue;
                    }
                    todo.push_back(next);
                    break;
                }
                case dlg::Instr::Kind::Options:
                    for (auto& o : in.options) todo.push_back({at.node, static_cast<size_t>(o.target), at.given, o.line});
                    break;
                case dlg::Instr::Kind::JumpIfFalse:
                    todo.push_back({at.node, static_cast<size_t>(in.target), at.given, in.line});
                    todo.push_back(next);
                    break;
                case dlg::Instr::Kind::Goto: todo.push_back({at.node, static_cast<size_t>(in.target), at.given, at.line}); break;
                case dlg::Instr::Kind::Jump: {
                    if (in.dynamic) break;  // a jump by expression: not followed
                    int target = _program.nodeIndex(in.node);
                    if (target >= 0) todo.push_back({target, 0, at.given, in.line});
                    break;
                }
                case dlg::Instr::Kind::Stop: end(in.line); break;
                default: todo.push_back(next); break;
            }
        }
        for (auto& [b, w] : follow) Block(b, w);
    }

    const dlg::Program& _program;
    const Stage& _stage;
    std::string _file;
    Faults& _fault;
    std::set<std::string> _walked;
};

// --- one room ---------------------------------------------------------------------------------------

void CheckDialogue(const std::string& scene, Stage& stage, const dlg::SpeakerTable* speakers, Faults& fault) {
    auto dialoguePath = Assets::Find("dialogue/" + scene + ".yarn");
    std::error_code ec;
    if (!std::filesystem::exists(dialoguePath, ec)) {
        if (!stage.UsedBlocks().empty()) fault(dialoguePath.string(), "missing: the room script starts dialogue blocks");
        return;
    }
    dlg::ParseOptions options = FlowchartComponent::ScriptOptions();
    if (speakers) options.speakers = speakers;
    auto script = dlg::parseFile(dialoguePath, options);
    if (!script) {
        for (auto& e : script.errors) fault(e.file + ":" + std::to_string(e.line), e.message);
        return;
    }
    const auto& program = *script.program;
    std::string file = dialoguePath.filename().string();
    for (auto& block : stage.UsedBlocks())
        if (!program.findNode(block)) fault(file, "the room script starts block " + block + ", which the script does not have");
    for (auto& use : program.commandUses()) {
        std::string where = file + ":" + std::to_string(use.line);
        if (use.name == "run") {
            if (use.args.empty()) fault(where, "<<run>> names no handler");
            else if (!stage.HasHandler(use.args[0])) fault(where, "<<run " + use.args[0] + ">>: the room script has no such handler");
        } else if (!kBuiltIn.count(use.name) && !stage.HasHandler(use.name) && !Stage::HasCommand(use.name) &&
                   !FlowchartComponent::HasSharedCommand(use.name)) {
            fault(where, "<<" + use.name + ">>: no such command or handler");
        }
    }
    for (auto& [name, info] : program.variables()) {
        if (info.declared) continue;
        std::string bare = name.rfind('$', 0) == 0 ? name.substr(1) : name;
        if (IsOneOf(QuestName::All, bare) || bare == Stage::HAS_ITEMS_VARIABLE || Stage::IsRoomVariable(bare)) continue;
        fault(file + ":" + std::to_string(info.line), "variable $" + bare + " is neither declared nor a quest");
    }
    ControlWalk walk(program, stage, file, fault);
    for (auto& block : stage.UsedBlocks())
        if (!stage.DeclaredOptions(block).activate) walk.Block(block, "started keeping the player's control");
    for (auto& [name, handler] : stage.Handlers()) {
        HandlerEnd e = stage.EndOf(name);
        if (e.kind != HandlerEnd::Kind::StartsBlock) continue;
        if (!program.findNode(e.block))
            fault(file, "handler " + name + " is declared to start block " + e.block + ", which the script does not have");
        else if (!e.handsBack)
            walk.Block(e.block, "started keeping the player's control by handler " + name);
    }
}
}  // namespace

std::function<std::vector<ContentScope::Arrival>()>& OutsideArrivals() {
    static std::function<std::vector<ContentScope::Arrival>()> arrivals;
    return arrivals;
}

ContentScope GameContentScope() {
    ContentScope scope;
    scope.rooms = RoomFactories();
    scope.mapsFolder = Assets::Find("maps");
    if (auto& outside = OutsideArrivals()) scope.arrivals = outside();
    return scope;
}

int CheckContent(std::ostream& out) { return CheckContent(out, GameContentScope()); }

int CheckContent(std::ostream& out, const ContentScope& scope) {
    Faults fault{out};
    std::vector<dlg::Error> speakerErrors;
    auto speakers = dlg::SpeakerTable::load(Assets::Find("dialogue/speakers.json"), speakerErrors);
    for (auto& e : speakerErrors) fault(e.file + ":" + std::to_string(e.line), e.message);

    // Every map has its room.
    std::error_code ec;
    if (!scope.mapsFolder.empty() && std::filesystem::is_directory(scope.mapsFolder, ec)) {
        std::vector<std::string> maps;
        for (auto& entry : std::filesystem::directory_iterator(scope.mapsFolder, ec))
            if (entry.path().extension() == ".tmj") maps.push_back(entry.path().stem().string());
        std::sort(maps.begin(), maps.end());
        for (auto& m : maps)
            if (!scope.rooms.count(m) && m.rfind("TestMap_", 0) != 0)
                fault((scope.mapsFolder / (m + ".tmj")).string(), "no room of the build is built from this map (register its room script)");
    }

    std::map<std::string, LoadedRoom> loaded;
    ke::Scene scratch("ContentCheck");
    for (const auto& [scene, factory] : scope.rooms) {
        auto& holder = scratch.createObject(scene);
        Stage& stage = factory(holder);
        std::string mapPath = Assets::Find("maps/" + scene + ".tmj").string();
        if (!std::filesystem::exists(mapPath, ec)) {
            fault(mapPath, "missing: room " + scene + " is registered but has no map");
        } else if (auto room = LoadRoomMap(mapPath, RoomLookupsFromTables()); !room) {
            fault(mapPath, room.error);
        } else {
            auto checkHandlers = [&](const std::string& kind, const std::string& object, const std::vector<std::string>& names) {
                for (auto& h : names)
                    if (!stage.HasHandler(h)) fault(mapPath, kind + " \"" + object + "\" calls " + h + ", which the room script does not have");
            };
            for (auto& s : room.room.searchSpots) checkHandlers("search spot", s.name, s.handlers);
            for (auto& a : room.room.reachingAreas) checkHandlers("reaching area", a.name, a.handlers);
            MapNames names(room);
            for (auto& need : stage.NeededParts())
                if (!names.has(need))
                    fault(mapPath, std::string("the room script needs ") + PartKindName(need.kind) + " \"" + need.name +
                                       "\", which the map does not have");
            loaded.emplace(scene, std::move(room));
        }
        CheckDialogue(scene, stage, speakers ? &*speakers : nullptr, fault);
    }

    // Every way into a room of the build arrives on open floor there.
    for (const auto& [scene, room] : loaded) {
        std::string mapPath = room.map->file;
        for (auto& e : room.room.exits) {
            auto target = loaded.find(e.sceneName);
            if (target == loaded.end()) continue;
            std::string why = WhyNotOpen(target->second, e.arrival);
            if (!why.empty())
                fault(mapPath, "\"" + e.name + "\" leads to " + e.targetPosition + " (" + num(e.arrival.x) + ", " + num(e.arrival.y) +
                                   ") in " + e.sceneName + ", " + why);
        }
    }
    for (auto& a : scope.arrivals) {
        auto target = loaded.find(a.scene);
        if (target == loaded.end()) continue;
        // A point off the map is where a scene that is watched, not played, parks its player.
        if (!target->second.map->worldBounds().contains(a.point)) continue;
        std::string why = WhyNotOpen(target->second, a.point);
        if (!why.empty())
            fault(target->second.map->file, a.from + " arrives at (" + num(a.point.x) + ", " + num(a.point.y) + ") in " + a.scene + ", " + why);
    }
    return fault.count;
}
