#pragma once
// The dialogue flowchart of one scene: runs the blocks (nodes) of a parsed script step by step.
//
// No threads and no callbacks that must return something: the flowchart runs until it has
// something for the host (a line, a set of options or a command) and then waits in that state
// until the host says to go on. The game polls it from its frame loop or a step sequence, or
// listens through a `Listener`; both may be mixed, and a listener may call back into the
// flowchart (advance, choose, execute, stop) while it is being notified.
//
//   auto script = ke::dialogue::parseFile(assets / "dialogue/Castle_B1_Jail.yarn", {&speakers});
//   ke::dialogue::Flowchart flowchart(script.program);
//   flowchart.setBoolean("細い木の棒を手に入れた", gameData.hasCompletedQuest("細い木の棒を手に入れた"));
//   flowchart.execute("ベッド");
//   // every frame:
//   switch (flowchart.state()) {
//       case Flowchart::State::Line:     sayDialog.show(flowchart.line()); /* on tap: */ flowchart.advance(); break;
//       case Flowchart::State::Options:  menuDialog.show(flowchart.options()); /* on tap: */ flowchart.choose(i); break;
//       case Flowchart::State::Command:  room.handle(flowchart.command()); flowchart.advance(); break;
//       case Flowchart::State::Idle:     break;  // no block is executing
//   }
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Program.hpp"

namespace ke::dialogue {

struct Line {
    std::string text;     // inline expressions filled in, markup taken out: "兵士: 止まれ！"
    std::string speaker;  // "兵士"; empty for a line without a speaker
    std::string body;     // the text without the speaker: "止まれ！"
    std::vector<MarkupAttribute> attributes;      // over `text`; "character" covers "兵士: "
    std::vector<MarkupAttribute> bodyAttributes;  // the same over `body`, without "character"
    std::string id;       // from a #line:ID tag, else empty
    std::vector<std::string> tags;  // without the '#', "line:..." included
    std::string block;    // the node it belongs to
    int sourceLine = 0;
};

struct Option {
    std::string text;  // markup taken out
    std::vector<MarkupAttribute> attributes;
    bool available = true;  // false when its <<if>> condition does not hold: show it disabled or hide it
    std::string id;
    std::vector<std::string> tags;
    int sourceLine = 0;
};

struct Command {
    std::string text;               // "run 細い木の棒を手に入れる"
    std::string name;               // "run"
    std::vector<std::string> args;  // {"細い木の棒を手に入れる"}
    std::vector<std::string> tags;
    std::string block;
    int sourceLine = 0;
};

class Flowchart;

// Optional notifications. Each is called once the flowchart has entered the state it reports.
struct Listener {
    virtual ~Listener() = default;
    virtual void onLine(Flowchart&, const Line&) {}
    virtual void onOptions(Flowchart&, const std::vector<Option>&) {}
    virtual void onCommand(Flowchart&, const Command&) {}
    virtual void onBlockStarted(Flowchart&, const std::string& /*block*/) {}
    // No block executes any more: the script stopped or ran out, the host stopped it, or an error
    // ended it (see lastError()).
    virtual void onFinished(Flowchart&) {}
};

class Flowchart {
public:
    enum class State { Idle, Line, Options, Command };

    Flowchart() = default;
    explicit Flowchart(std::shared_ptr<const Program> program);

    // Replaces the script; stops what runs. Variables set by the host and visit counts stay.
    void setProgram(std::shared_ptr<const Program> program);
    const Program* program() const { return _program.get(); }

    // --- blocks ---
    bool hasBlock(std::string_view name) const;
    // Starts the block from its first statement and runs up to its first line, options or command
    // before returning. Whatever ran before (an open menu included) is abandoned. A name the
    // script does not hold starts nothing, logs an error and returns false.
    bool execute(std::string_view block);
    // True while a block runs, that is, while a line, options or a command wait for the host.
    bool isExecuting() const { return _state != Run::Idle; }
    const std::string& executingBlock() const;  // empty when idle
    void stop();

    // --- what waits for the host ---
    State state() const;
    const Line& line() const { return _line; }                  // valid in State::Line
    const std::vector<Option>& options() const { return _options; }  // valid in State::Options
    const Command& command() const { return _command; }        // valid in State::Command
    bool isAwaitingOption() const { return _state == Run::Options; }
    // The line has been read, or the command has done its work: go on. Returns false when
    // neither a line nor a command was waiting.
    bool advance();
    // Picks option `index` (from 0) of the open menu and runs on into its content. Returns false,
    // changing nothing, when no menu is open, the index is out of range or the option is unavailable.
    bool choose(size_t index);

    // --- variables (names with or without '$') ---
    // A value whose type differs from the one the script gives the variable is refused (logged,
    // returns false). Variables the script does not know are kept as they are set.
    bool setValue(std::string_view name, const Value& value);
    bool setBoolean(std::string_view name, bool value) { return setValue(name, Value(value)); }
    bool setNumber(std::string_view name, double value) { return setValue(name, Value(value)); }
    bool setString(std::string_view name, std::string value) { return setValue(name, Value(std::move(value))); }
    // The current value: set by the host or the script, else the declared or default value; nullopt
    // for a variable neither the host nor the script knows.
    std::optional<Value> value(std::string_view name) const;
    bool getBoolean(std::string_view name, bool fallback = false) const;
    double getNumber(std::string_view name, double fallback = 0) const;
    std::string getString(std::string_view name, std::string fallback = {}) const;
    const std::unordered_map<std::string, Value>& values() const { return _vars; }
    void clearValues() { _vars.clear(); }

    // --- visits: a node counts once each time it is left by a jump, a stop or its end ---
    int visitCount(std::string_view block) const;
    void setVisitCount(std::string_view block, int count);
    const std::unordered_map<std::string, int>& visits() const { return _visits; }

    void setSeed(uint64_t seed) { _rng = seed; }
    // The language whose plural rules [plural] and [ordinal] follow: "ja" (one form, the default)
    // or "en".
    void setLocale(std::string locale) { _locale = std::move(locale); }
    const std::string& locale() const { return _locale; }
    void setListener(Listener* listener) { _listener = listener; }

    // The last runtime error (a jump by expression to a missing node, an endless loop without a
    // line, a string that number() cannot read, a host function giving the wrong type...). Such
    // an error stops the dialogue. Markup that a value makes wrong (a [plural] of a word) is only
    // logged: the line still shows.
    const std::optional<Error>& lastError() const { return _lastError; }

private:
    enum class Run { Idle, Running, Line, Options, Command };

    void run();
    void enterNode(int index);
    void leaveNode();  // counts the visit
    void finish();
    void fail(int line, std::string message);
    Value eval(const Expr& e);
    Value call(const Expr& e);
    std::string evalText(const Text& t);
    MarkedText evalMarked(const Text& t, int line);
    double random01();
    const Program& prog() const { return *_program; }

    std::shared_ptr<const Program> _program;
    Run _state = Run::Idle;
    int _node = -1;
    size_t _pc = 0;
    bool _inRun = false;

    Line _line;
    std::vector<Option> _options;
    std::vector<int> _optionTargets;
    Command _command;

    std::unordered_map<std::string, Value> _vars;
    std::unordered_map<std::string, int> _visits;
    uint64_t _rng = 0x4B657374'72756E65ull;
    std::string _locale = "ja";
    Listener* _listener = nullptr;
    std::optional<Error> _lastError;
    bool _evalFailed = false;
};

}  // namespace ke::dialogue
