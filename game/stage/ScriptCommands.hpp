#pragma once
// The commands every script's dialogue has, rooms and story scenes alike: `<<run NAME words...>>`
// runs a handler of the script with the words after its name, `<<wait SECONDS>>`, `<<se NAME>>`
// (also `PlaySE`), and `<<NAME words...>>` for a handler named like the command.
#include <functional>
#include <string>

#include "engine/dialogue/Flowchart.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/stage/StageHandlers.hpp"

// Runs a handler by name with its words; `done` follows when it has ended. False: no such handler.
using CallScriptHandler = std::function<bool(const std::string& name, const HandlerArgs& args, std::function<void()> done)>;

// True when the command was one of the above (then `done` is called, at once or when its wait or
// waited-for handler ends); false leaves `done` to the caller. `owner` runs the waits; `whose`
// names the script in the log line for an unknown handler ("room", "scene").
bool RunScriptCommand(ke::Component& owner, const ke::dialogue::Command& command, std::function<void()>& done,
                      const CallScriptHandler& call, const char* whose);
