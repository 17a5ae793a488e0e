#pragma once
// Reads a dialogue script in the Yarn Spinner 2 language and checks it: structure, indentation,
// expressions and their types, jump targets and (with a table) speakers. A script with any error
// is refused as a whole; every error names the file and line.
//
// Any input gives either a program or errors, in time and memory linear in its size: nesting
// depth, error count and the size of what is built are bounded.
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
