#pragma once
// Reads a dialogue script in the Yarn Spinner 2 language and checks it: structure, indentation,
// expressions and their types, jump targets and (with a table) speakers. A script with any error
// is refused as a whole; every error names the file and line.
//
// Any input gives either a program or errors, in time and memory linear in its size: nesting
// depth, error count and the size of what is built are bounded.
//
// The language as the game's scripts use it (the rules of Yarn Spinner 2.3 and later):
//   title: 会話_兵士          headers "name: value" (title required, unique; letters, digits, _,
//   tags: talk                Japanese included), then ---, the body, and ===
//   ---
//   兵士: 止まれ！ #line:a1    a line; "Name:" before the first colon is its speaker; #tags end it;
//                             a #line: id is used once per file (read lines are remembered by it)
//   所持金は{$gold}だ。        inline expressions; \{ \} \# \/ \< \> \\ \" escape
//   [b]強く[/b] [pause=500/]  markup, checked here and read when the line runs (Markup.hpp)
//   tracking: never           a header: the node's visits are not counted (visited() of it is refused)
//   -> はい <<if $gold > 1>>  options of one group: consecutive "->" at one indentation, each with
//       <<jump 会話_2>>        its content indented below; an empty line starts a new group.
//                             Indentation means something only here: under an option.
//   <<if $x>> / <<elseif e>> / <<else>> / <<endif>>   bounded by its keywords, indented as one likes
//                             (inside an option's content, still inside that content)
//   <<declare $x = 0>>  <<declare $s = "" as String>> constants only, once per file
//   <<set $x to e>>  <<set $x = e>>  <<set $x += e>> (also -= *= /= %=)
//   <<jump Node>>  <<jump {$expr}>>  <<stop>>
//   <<call f(1, "a")>>        calls a function for what it does (the host's, see Functions.hpp)
//   <<anything else ...>>     a command for the host, e.g. <<run 宝箱を調べる>>, <<wait 1>>
//   <<wait 1>> はい。          text after a command on its line is a line of its own, after it
//   // comment                to the end of the line (outside strings and commands)
// Undeclared variables take their type from their use (a condition makes a Bool, arithmetic a
// Number...); one whose type cannot be told is an error. A line may also carry <<if cond>> after
// its text; it is skipped when the condition is false.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue/Program.hpp"

namespace ke::dialogue {

class SpeakerTable;

struct ParseOptions {
    const SpeakerTable* speakers = nullptr;  // when given, every line's speaker must be in it
    // The host's functions, callable in expressions besides the language's own; the program
    // keeps the pointer for the flowchart, so the library must outlive it.
    const FunctionLibrary* functions = nullptr;
    size_t maxErrors = 50;                   // stop collecting after this many
};

struct ParseResult {
    std::shared_ptr<const Program> program;  // null when the script has errors
    std::vector<Error> errors;
    explicit operator bool() const { return program != nullptr; }
    std::string errorText() const;  // one error a line
};

ParseResult parse(std::string_view source, std::string_view fileName, const ParseOptions& options = {});
// Reads the file; errors carry its file name (without the folders).
ParseResult parseFile(const std::filesystem::path& path, const ParseOptions& options = {});

}  // namespace ke::dialogue
