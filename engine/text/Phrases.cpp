#include "engine/text/Phrases.hpp"

#include <fstream>
#include <sstream>

#include "engine/text/Utf8.hpp"

namespace ke {

bool PhraseTable::load(const std::string& path) {
    _starts.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    parse(ss.str());
    return true;
}

void PhraseTable::parse(std::string_view contents) {
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (line.empty()) continue;
        std::vector<std::u32string> phrases;
        size_t from = 0;
        while (true) {
            size_t tab = line.find('\t', from);
            phrases.push_back(utf8::decode(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from)));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        add(phrases);
    }
}

void PhraseTable::add(const std::vector<std::u32string>& phrases) {
    std::u32string paragraph;
    std::vector<int> starts;
    for (const std::u32string& p : phrases) {
        if (p.empty()) continue;
        if (!paragraph.empty()) starts.push_back(static_cast<int>(paragraph.size()));
        paragraph += p;
    }
    if (paragraph.empty()) return;
    _starts[std::move(paragraph)] = std::move(starts);
}

const std::vector<int>* PhraseTable::find(const std::u32string& paragraph) const {
    auto it = _starts.find(paragraph);
    return it == _starts.end() ? nullptr : &it->second;
}

}  // namespace ke
