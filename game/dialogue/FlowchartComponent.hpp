#pragma once
// The dialogue flowchart of a story scene, on its object named "Flowchart": the scene's script
// (assets/dialogue/<Scene>.yarn) run block by block. Lines and options go to the talk dialogs;
// commands go to the room script (`<<run 細い木の棒を手に入れる>>` runs that handler).
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/dialogue/Flowchart.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/scene/GameObject.hpp"

class FlowchartComponent : public ke::Component {
public:
    // Runs a script command; returns false for a command it does not know. It may start a
    // sequence that the flowchart waits for by returning a Task through `wait`.
    using CommandHandler = std::function<bool(const ke::dialogue::Command&, std::function<void()> done)>;

    // Loads the script of the scene. A script that does not parse is refused with its errors in the log.
    bool Load(const std::string& sceneName);
    bool LoadSource(const std::string& source, const std::string& fileName);
    // How every scene script is read: with the game's functions (DialogueFunctions.hpp). The
    // content checker reads them the same way.
    static ke::dialogue::ParseOptions ScriptOptions();
    bool Loaded() const { return _flowchart.program() != nullptr; }

    void SetCommandHandler(CommandHandler h) { _commands = std::move(h); }
    // Commands every scene's scripts have (the talk dialogs' <<portrait>>...), tried before the
    // room's own handler.
    static void AddSharedCommand(const std::string& name, CommandHandler h) { SharedCommands()[name] = std::move(h); }
    static bool HasSharedCommand(const std::string& name) { return SharedCommands().count(name) > 0; }
    bool HasBlock(const std::string& name) const { return _flowchart.hasBlock(name); }
    // Starts the block from its first command; a block the script does not hold starts nothing.
    bool ExecuteBlock(const std::string& name);
    bool HasExecutingBlocks() const { return _flowchart.isExecuting(); }
    void StopAllBlocks();
    void SetBooleanVariable(const std::string& name, bool value) { _flowchart.setBoolean(name, value); }
    bool GetBooleanVariable(const std::string& name) const { return _flowchart.getBoolean(name); }
    void SetStringVariable(const std::string& name, const std::string& value) { _flowchart.setString(name, value); }
    // The string variable of that name, empty when neither the room nor the script has set it.
    std::string GetStringVariable(const std::string& name) const { return _flowchart.getString(name); }
    ke::dialogue::Flowchart& Raw() { return _flowchart; }

    void update() override;

private:
    static std::map<std::string, CommandHandler>& SharedCommands() {
        static std::map<std::string, CommandHandler> c;
        return c;
    }
    void Pump();
    ke::dialogue::Flowchart _flowchart;
    CommandHandler _commands;
    enum class Waiting { Nothing, Line, Options, Command } _waiting = Waiting::Nothing;
    int _serial = 0;  // which wait a callback belongs to
};
