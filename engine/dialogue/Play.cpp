#include "engine/dialogue/Play.hpp"

#include "engine/dialogue/Flowchart.hpp"

namespace ke::dialogue {

std::optional<Value> parseValueText(std::string_view text, Type type) {
    Value asString{std::string(text)};
    bool isNum = false, isBool = false;
    double n = asString.toNumber(&isNum);
    bool b = asString.toBool(&isBool);
    switch (type) {
        case Type::Bool: return isBool ? std::optional<Value>(Value(b)) : std::nullopt;
        case Type::Number: return isNum ? std::optional<Value>(Value(n)) : std::nullopt;
        case Type::String: return asString;
        default:
            if (isBool) return Value(b);
            if (isNum) return Value(n);
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                return Value(std::string(text.substr(1, text.size() - 2)));
            return asString;
    }
}

PlayResult play(std::shared_ptr<const Program> program, const PlayOptions& options) {
    PlayResult result;
    auto fail = [&](int line, std::string message) {
        result.error = Error{program ? program->fileName() : std::string(), line, std::move(message)};
    };
    if (!program || program->nodes().empty()) {
        fail(0, "nothing to play");
        return result;
    }
    Flowchart flowchart(program);
    flowchart.setSeed(options.seed);
    flowchart.setLocale(options.locale);
    for (const auto& [name, text] : options.variables) {
        const VariableInfo* info = program->variable(name);
        auto v = parseValueText(text, info ? info->type : Type::Unknown);
        if (!v || !flowchart.setValue(name, *v)) {
            fail(0, "--set " + name + "=" + text + ": $" + name + " is a " +
                        std::string(typeName(info ? info->type : Type::Unknown)));
            return result;
        }
    }
    std::string start = options.start;
    if (start.empty()) start = program->findNode("Start") ? "Start" : program->nodes().front().title;
    if (!flowchart.hasBlock(start)) {
        fail(0, "--start " + start + ": no node named " + start);
        return result;
    }
    flowchart.execute(start);
    size_t nextSelection = 0;
    while (true) {
        if (result.events.size() > options.maxEvents) {
            fail(0, "more than " + std::to_string(options.maxEvents) + " events: stopped");
            return result;
        }
        switch (flowchart.state()) {
            case Flowchart::State::Line:
                result.events.push_back("line: " + flowchart.line().text);
                flowchart.advance();
                continue;
            case Flowchart::State::Command:
                result.events.push_back("command: " + flowchart.command().text);
                flowchart.advance();
                continue;
            case Flowchart::State::Options: {
                const auto& opts = flowchart.options();
                for (const auto& o : opts)
                    result.events.push_back("option: " + o.text + (o.available ? "" : " [disabled]"));
                if (nextSelection >= options.selections.size()) return result;  // waits at the menu
                int pick = options.selections[nextSelection++];
                int line = opts.empty() ? 0 : opts.front().sourceLine;
                if (pick >= 1 && static_cast<size_t>(pick) <= opts.size()) line = opts[static_cast<size_t>(pick - 1)].sourceLine;
                if (pick < 1 || static_cast<size_t>(pick) > opts.size()) {
                    fail(line, "select " + std::to_string(pick) + ": the menu has " + std::to_string(opts.size()) +
                                   " options");
                    return result;
                }
                if (!opts[static_cast<size_t>(pick - 1)].available) {
                    fail(line, "select " + std::to_string(pick) + ": option \"" + opts[static_cast<size_t>(pick - 1)].text +
                                   "\" is disabled");
                    return result;
                }
                result.events.push_back("select: " + std::to_string(pick));
                flowchart.choose(static_cast<size_t>(pick - 1));
                continue;
            }
            case Flowchart::State::Idle:
                if (flowchart.lastError()) {
                    result.error = flowchart.lastError();
                    return result;
                }
                result.events.push_back("stop");
                if (nextSelection < options.selections.size())
                    fail(0, std::to_string(options.selections.size() - nextSelection) +
                                " selection(s) left over: the dialogue ended before their menus");
                return result;
        }
    }
}

}  // namespace ke::dialogue
