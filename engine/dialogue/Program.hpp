#pragma once
// A parsed and checked dialogue script: its blocks (nodes) compiled to a small instruction list
// that `Flowchart` runs. Produced by `parse` (Parser.hpp); read-only afterwards and shareable
// between flowcharts.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/dialogue/Functions.hpp"
#include "engine/dialogue/Value.hpp"

namespace ke::dialogue {

// A problem in a script, with the place it was found. `toString()` gives "File.yarn:42: message".
struct Error {
    std::string file;
    int line = 0;
    std::string message;
    std::string toString() const;
};

enum class Op : uint8_t {
    Literal, Variable, Call,
    Neg, Not,
    Add, Sub, Mul, Div, Mod,
    Lt, Gt, Le, Ge, Eq, Ne,
    And, Or, Xor,
};

struct Expr {
    Op op = Op::Literal;
    Type type = Type::Unknown;  // filled in by the type check
    int line = 0;
    Value literal;
    std::string name;  // variable name without '$', or function name
    std::vector<Expr> args;
};

// Text with inline expressions: "所持金は{$gold}ゴールド" is a literal, an expression, a literal.
struct TextPart {
    std::string literal;
    std::optional<Expr> expr;
};
struct Text {
    std::vector<TextPart> parts;
    bool isStatic() const { return parts.empty() || (parts.size() == 1 && !parts[0].expr); }
    std::string staticText() const;  // the literal parts only, joined
    // The literal parts with each inline expression k as the markup placeholder k (Markup.hpp).
    std::string withPlaceholders() const;
};

struct OptionItem {
    Text text;
    std::optional<Expr> condition;
    std::vector<std::string> tags;
    int target = 0;  // first instruction of the option's content
    int line = 0;
};

struct Instr {
    enum class Kind : uint8_t {
        Line,         // show `text` and wait until the host says it has been read
        Command,      // hand `text` to the host as a command and wait until it says go on
        Set,          // `var` := `expr`
        Options,      // offer `options` and wait for a choice
        JumpIfFalse,  // to `target` when `expr` is false
        Goto,         // to `target` inside the node
        Jump,         // leave this node for node `node` (or the node named by `expr` when `dynamic`)
        Stop,         // leave this node and end the dialogue
        Evaluate,     // <<call f()>>: evaluate `expr` for what it does, dropping its value
    };
    Kind kind = Kind::Stop;
    int line = 0;
    Text text;
    std::vector<std::string> tags;
    std::string var;
    std::string node;
    bool dynamic = false;
    std::optional<Expr> expr;
    std::vector<OptionItem> options;
    int target = 0;
};

struct Node {
    std::string title;
    int line = 0;  // line of its title header
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> tags;  // from the "tags:" header
    bool tracked = true;            // false with "tracking: never": its visits are not counted
    std::vector<Instr> code;
    std::string header(std::string_view name) const;  // "" when absent
};

struct VariableInfo {
    Type type = Type::Unknown;
    Value initial;        // the declared value, else the type's default
    bool declared = false;
    int line = 0;         // where it was declared or first used
};

// A command as it is written in the script, for the content checker: `<<run 宝箱を調べる>>` gives
// name "run", args {"宝箱を調べる"}. Arguments holding inline expressions are kept as written.
struct CommandUse {
    std::string node;
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};

class Program {
public:
    const std::string& fileName() const { return _fileName; }
    const std::vector<Node>& nodes() const { return _nodes; }
    const Node* findNode(std::string_view title) const;
    int nodeIndex(std::string_view title) const;  // -1 when absent
    const std::vector<std::string>& fileTags() const { return _fileTags; }

    // Every variable the script declares or uses, with its type.
    const std::unordered_map<std::string, VariableInfo>& variables() const { return _variables; }
    const VariableInfo* variable(std::string_view name) const;  // accepts "$name" and "name"

    std::vector<CommandUse> commandUses() const;
    // Every speaker id used at the start of a line ("兵士: ..."), with its first line.
    std::vector<std::pair<std::string, int>> speakers() const;
    // The host functions the script was checked against (null: the language's own only).
    const FunctionLibrary* functions() const { return _functions; }

private:
    friend class Parser;
    std::string _fileName;
    std::vector<Node> _nodes;
    std::unordered_map<std::string, int> _index;
    std::unordered_map<std::string, VariableInfo> _variables;
    std::vector<std::string> _fileTags;
    const FunctionLibrary* _functions = nullptr;
};

// Splits a command's text into its name and arguments: words separated by spaces; a double-quoted
// word may hold spaces ("say \"two words\"" gives {"say", "two words"}).
std::vector<std::string> splitCommand(std::string_view text);

// The speaker of a line: the text before its first ':' when that is not empty ("兵士: はい" gives
// "兵士" and the body "はい"). Lines without one have no speaker.
struct SpeakerSplit {
    std::string speaker;
    std::string body;
};
SpeakerSplit splitSpeaker(std::string_view text);
// The speaker a line names as written ("[b]兵士[/b]: はい" gives "兵士"); empty when it has none or
// an inline expression decides it at run time.
std::string writtenSpeaker(const Text& text);

}  // namespace ke::dialogue
