#include "game/stage/ContentCheck.hpp"

#include <filesystem>
#include <ostream>
#include <set>

#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Speakers.hpp"
#include "engine/scene/Scene.hpp"
#include "game/core/Assets.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StoryVocabulary.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {
// Commands the flowchart runs for every room, besides the room's own handlers.
const std::set<std::string> kBuiltIn = {"run", "wait", "se", "PlaySE", "stop"};
}  // namespace

int CheckContent(std::ostream& out) {
    int faults = 0;
    auto fault = [&](const std::string& where, const std::string& what) {
        out << where << ": " << what << "\n";
        ++faults;
    };
    std::vector<ke::dialogue::Error> speakerErrors;
    auto speakers = ke::dialogue::SpeakerTable::load(Assets::Find("dialogue/speakers.json"), speakerErrors);
    for (auto& e : speakerErrors) fault(e.file + ":" + std::to_string(e.line), e.message);

    ke::Scene scratch("ContentCheck");
    for (const auto& [scene, factory] : RoomFactories()) {
        auto& holder = scratch.createObject(scene);
        Stage& stage = factory(holder);

        std::string mapPath = Assets::Find("maps/" + scene + ".tmj").string();
        auto loaded = LoadRoomMap(mapPath, RoomLookupsFromTables());
        if (!loaded) {
            fault(mapPath, loaded.error);
        } else {
            auto checkHandlers = [&](const std::string& kind, const std::string& object, const std::vector<std::string>& names) {
                for (auto& h : names)
                    if (!stage.HasHandler(h)) fault(mapPath, kind + " \"" + object + "\" calls " + h + ", which the room script does not have");
            };
            for (auto& s : loaded.room.searchSpots) checkHandlers("search spot", s.name, s.handlers);
            for (auto& a : loaded.room.reachingAreas) checkHandlers("reaching area", a.name, a.handlers);
        }

        auto dialoguePath = Assets::Find("dialogue/" + scene + ".yarn");
        std::error_code ec;
        if (!std::filesystem::exists(dialoguePath, ec)) {
            if (!stage.UsedBlocks().empty()) fault(dialoguePath.string(), "missing: the room script starts dialogue blocks");
            continue;
        }
        ke::dialogue::ParseOptions options = FlowchartComponent::ScriptOptions();
        if (speakers) options.speakers = &*speakers;
        auto script = ke::dialogue::parseFile(dialoguePath, options);
        if (!script) {
            for (auto& e : script.errors) fault(e.file + ":" + std::to_string(e.line), e.message);
            continue;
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
            } else if (!kBuiltIn.count(use.name) && !stage.HasHandler(use.name) && !Stage::HasCommand(use.name)) {
                fault(where, "<<" + use.name + ">>: no such command or handler");
            }
        }
        for (auto& [name, info] : program.variables()) {
            if (info.declared) continue;
            std::string bare = name.rfind('$', 0) == 0 ? name.substr(1) : name;
            if (IsOneOf(QuestName::All, bare) || bare == Stage::HAS_ITEMS_VARIABLE || Stage::IsRoomVariable(bare)) continue;
            fault(file + ":" + std::to_string(info.line), "variable $" + bare + " is neither declared nor a quest");
        }
    }
    return faults;
}
