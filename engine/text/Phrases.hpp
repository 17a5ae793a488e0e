#pragma once
// Phrase boundaries known ahead of time. The game's dialogue and hints are all written before the
// build, so the build cuts each paragraph of them into phrases (a word with the particles and
// endings that follow it) and writes them to dialogue/phrases.txt in the built assets: one
// paragraph a line, its phrases separated by tabs. Line breaking prefers those boundaries for a
// paragraph found here, and keeps to its character rules for any other text (names, numbers and
// text put together while the game runs).
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ke {

class PhraseTable {
public:
    // Replaces the table with the file's; false (and empty) when it cannot be read.
    bool load(const std::string& path);
    // One paragraph a line, phrases separated by tabs; empty lines are skipped.
    void parse(std::string_view contents);
    // Adds one paragraph given as its phrases.
    void add(const std::vector<std::u32string>& phrases);

    // Where the paragraph's phrases start after the first (code point offsets, ascending), or
    // null when the paragraph is not in the table.
    const std::vector<int>* find(const std::u32string& paragraph) const;
    size_t size() const { return _starts.size(); }
    bool empty() const { return _starts.empty(); }

private:
    std::unordered_map<std::u32string, std::vector<int>> _starts;
};

}  // namespace ke
