#pragma once
// Runs a script without the game and writes down what happens, one event a line:
//   line: 兵士: 止まれ！        a line (with its speaker, as written)
//   option: はい               an option of the open menu
//   option: いいえ [disabled]  an option whose condition does not hold
//   select: 2                  the option picked (counting from 1)
//   command: run 宝箱を調べる  a command for the room script
//   stop                       the dialogue ended
// The `yarnplay` tool prints these; tests compare them. When a menu opens and no selection is
// left, the options are listed and the run ends there, without "stop".
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/dialogue/Program.hpp"

namespace ke::dialogue {

struct PlayOptions {
    std::string start;                                           // empty: "Start", else the first node
    std::vector<int> selections;                                 // options to pick in turn, from 1
    std::vector<std::pair<std::string, std::string>> variables;  // set before the start (name, value text)
    uint64_t seed = 1;
    std::string locale = "ja";  // plural rules of [plural] and [ordinal]
    size_t maxEvents = 100000;  // a script that loops forever through lines ends with an error
};

struct PlayResult {
    std::vector<std::string> events;
    std::optional<Error> error;
    bool ok() const { return !error; }
};

PlayResult play(std::shared_ptr<const Program> program, const PlayOptions& options);

// Reads "true"/"false", a number or a string; when `type` is known the text is read as that type
// (nullopt when it cannot be).
std::optional<Value> parseValueText(std::string_view text, Type type);

}  // namespace ke::dialogue
