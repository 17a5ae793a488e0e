#include "engine/dialogue/Program.hpp"

#include "engine/dialogue/Markup.hpp"

namespace ke::dialogue {

std::string Error::toString() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

std::string Text::staticText() const {
    std::string out;
    for (const auto& p : parts)
        if (!p.expr) out += p.literal;
    return out;
}

std::string Text::withPlaceholders() const {
    std::string out;
    size_t k = 0;
    for (const auto& p : parts) {
        if (p.expr) out += placeholder(k++);
        else out += p.literal;
    }
    return out;
}

std::string Node::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (k == name) return v;
    return {};
}

const Node* Program::findNode(std::string_view title) const {
    int i = nodeIndex(title);
    return i < 0 ? nullptr : &_nodes[static_cast<size_t>(i)];
}

int Program::nodeIndex(std::string_view title) const {
    auto it = _index.find(std::string(title));
    return it == _index.end() ? -1 : it->second;
}

const VariableInfo* Program::variable(std::string_view name) const {
    if (!name.empty() && name[0] == '$') name.remove_prefix(1);
    auto it = _variables.find(std::string(name));
    return it == _variables.end() ? nullptr : &it->second;
}

std::vector<CommandUse> Program::commandUses() const {
    std::vector<CommandUse> out;
    for (const auto& node : _nodes) {
        for (const auto& in : node.code) {
            if (in.kind != Instr::Kind::Command) continue;
            std::string text;
            for (const auto& p : in.text.parts) {
                if (p.expr) text += "{}";
                else text += p.literal;
            }
            auto words = splitCommand(text);
            if (words.empty()) continue;
            CommandUse use;
            use.node = node.title;
            use.line = in.line;
            use.name = words[0];
            use.args.assign(words.begin() + 1, words.end());
            out.push_back(std::move(use));
        }
    }
    return out;
}

std::vector<std::pair<std::string, int>> Program::speakers() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& node : _nodes) {
        for (const auto& in : node.code) {
            if (in.kind != Instr::Kind::Line) continue;
            std::string speaker = writtenSpeaker(in.text);
            if (speaker.empty()) continue;
            bool seen = false;
            for (const auto& [s, l] : out) seen = seen || s == speaker;
            if (!seen) out.emplace_back(speaker, in.line);
        }
    }
    return out;
}

std::vector<std::string> splitCommand(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string word;
        if (text[i] == '"') {
            ++i;
            while (i < text.size() && text[i] != '"') {
                if (text[i] == '\\' && i + 1 < text.size()) ++i;
                word += text[i++];
            }
            if (i < text.size()) ++i;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::string writtenSpeaker(const Text& text) {
    if (text.parts.empty() || text.parts[0].expr) return {};
    const std::string& first = text.parts[0].literal;
    if (first.find(':') == std::string::npos) return {};
    if (first.find_first_of("[]") == std::string::npos) return splitSpeaker(first).speaker;
    MarkupOptions options;
    options.check = true;
    return splitSpeaker(parseMarkup(first, options).marked.text).speaker;
}

SpeakerSplit splitSpeaker(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return {std::string(), std::string(text)};
    std::string_view name = text.substr(0, colon);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.empty()) return {std::string(), std::string(text)};
    std::string_view body = text.substr(colon + 1);
    while (!body.empty() && (body.front() == ' ' || body.front() == '\t')) body.remove_prefix(1);
    return {std::string(name), std::string(body)};
}

}  // namespace ke::dialogue
