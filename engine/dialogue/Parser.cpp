/*
 * Turns dialogue script source into a Program whose nodes hold flat instruction lists, and gathers
 * errors instead of stopping at the first. The source is cut into lines, each node's headers are
 * read, and its body goes through a recursive descent over a shared line cursor; text, tags and
 * commands are split there, and expressions go through their own lexer and parser. Nested options
 * and ifs become jumps to instruction indexes that are filled in once the end of a block is known.
 * When all nodes are read, jump targets, variable types and visit tracking are checked, since
 * these may refer to nodes further down. A single recorded error is enough for the caller to get
 * no program.
 */
#include "engine/dialogue/Parser.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Speakers.hpp"

namespace ke::dialogue {

// --- small text helpers ------------------------------------------------------------------------

namespace {

// A node body is depth 0 and each option group or <<if>> adds one. The limit bounds the recursion
// of parseBlock, parseIf and parseOptionGroup, so a script cannot exhaust the stack.
constexpr int kMaxNesting = 64;       // options inside options, ifs inside ifs
constexpr int kMaxExprDepth = 100;    // parentheses and prefix operators inside one expression
// A chain a + b + c is built as ((a + b) + c), so its tree gets one level deeper per operator
// although the parser itself loops. The walks over the finished tree recurse, which is why the
// chain needs a limit of its own.
constexpr int kMaxOperators = 500;    // binary operators in one expression (a chain of them nests as deep)
constexpr int kTabWidth = 8;

bool isSpace(char c) { return c == ' ' || c == '\t'; }

// Strips spaces and tabs only; a carriage return or an ideographic space stays. The result is a
// view into the same storage as the argument.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// substr clips at the end of s, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Identifiers (node titles, variable and function names): ASCII letters, digits and '_', and any
// non-ASCII character except the ideographic space, so Japanese names work as they are written.
bool isIdentByte(std::string_view s, size_t i) {
    // Plain char may be signed, in which case the comparison with 0x80 below could not hold for
    // any byte.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
        // U+3000 IDEOGRAPHIC SPACE is E3 80 80.
        if (c == 0xE3 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            static_cast<unsigned char>(s[i + 2]) == 0x80)
            return false;
        // Any other byte of a multi-byte character counts, so a scan moving forward byte by byte
        // takes in whole characters. The ideographic space is recognised at its first byte, which
        // is where such a scan stops.
        return true;
    }
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isIdentifier(std::string_view s) {
    if (s.empty()) return false;
    // A leading ASCII digit is refused so that a name cannot be confused with a number; the lexer
    // tests for digits before names for the same reason.
    if (s[0] >= '0' && s[0] <= '9') return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (!isIdentByte(s, i)) return false;
    return true;
}

// Checks the bytes strictly: lead byte, number of continuation bytes, and the decoded value. An
// empty text is valid. Lines are tested before they are split, so the later code can rely on whole
// characters.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n;
        uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        // n is the number of continuation bytes that must follow, and cp starts with the payload
        // bits of the lead byte.
        if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
        else return false;
        for (int k = 1; k <= n; ++k) {
            if (i + k >= s.size()) return false;
            unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E3 80 80 starts with 3, becomes 0xC0 after the
            // second byte and 0x3000 after the third.
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses values written with more bytes than they need, surrogates, and anything above
        // the last code point. C0 AF decodes to 0x2F, which fits in one byte, so it is rejected;
        // E0 A0 80 gives 0x800, the smallest value allowed in three bytes.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// A short quote of the source for messages, cut on a character boundary.
std::string quote(std::string_view s) {
    s = trim(s);
    if (s.size() <= 80) return std::string(s);
    // 77 bytes and three dots make 80. If the first byte to be dropped is a continuation byte, the
    // cut moves back to the start of that character, so a message never holds half of one.
    size_t cut = 77;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

// The signature of a function a script may call: the language's own, then the host's.
const FunctionSignature* findFunction(std::string_view name, const FunctionLibrary* library) {
    // The language's own functions are looked up first, so a host function with the same name does
    // not replace one. Null means that neither side knows the name; the library itself may be
    // null.
    if (const FunctionSignature* f = builtinFunction(name)) return f;
    if (library)
        if (const auto* e = library->find(name)) return &e->signature;
    return nullptr;
}

// Gives one spelling per operator for messages, whatever the script wrote: "gte" and ">=" are both
// reported as ">=".
std::string_view opText(Op op) {
    switch (op) {
        case Op::Neg: return "-";
        case Op::Not: return "not";
        case Op::Add: return "+";
        case Op::Sub: return "-";
        case Op::Mul: return "*";
        case Op::Div: return "/";
        case Op::Mod: return "%";
        case Op::Lt: return "<";
        case Op::Gt: return ">";
        case Op::Le: return "<=";
        case Op::Ge: return ">=";
        case Op::Eq: return "==";
        case Op::Ne: return "!=";
        case Op::And: return "and";
        case Op::Or: return "or";
        case Op::Xor: return "xor";
        default: return "?";
    }
}

// --- expressions -------------------------------------------------------------------------------

enum class Tok { End, Number, String, Var, Ident, LParen, RParen, Comma, RBrace, Oper, Bad };

// One lexical unit. For most kinds `text` is a view into the source, so the source has to outlive
// the token; for an unclosed string it holds a fixed marker text that ExprParser::badText
// recognises.
struct Token {
    Tok kind = Tok::End;
    std::string_view text;
    std::string str;  // string literal contents
    double number = 0;
    // Byte offset of the token in the expression source. parseCommand adds the length of `text` to
    // it to find where a value starts.
    size_t pos = 0;
};

// Splits expression text into tokens on demand. It keeps a view of the source, not a copy, and
// goes on returning End once the text is used up.
class Lexer {
public:
    explicit Lexer(std::string_view src) : _s(src) {}
    size_t pos() const { return _i; }

    Token next() {
        while (_i < _s.size() && (isSpace(_s[_i]) || _s[_i] == '\r')) ++_i;
        Token t;
        t.pos = _i;
        // The default kind is End, so further calls at the end of the text keep giving the same
        // answer.
        if (_i >= _s.size()) return t;
        char c = _s[_i];
        auto one = [&](Tok k) { t.kind = k; t.text = _s.substr(_i, 1); ++_i; return t; };
        if (c == '(') return one(Tok::LParen);
        if (c == ')') return one(Tok::RParen);
        if (c == ',') return one(Tok::Comma);
        if (c == '}') return one(Tok::RBrace);
        if (c == '"') {
            size_t j = _i + 1;
            std::string out;
            while (j < _s.size() && _s[j] != '"') {
                // \n becomes a line break and any other escaped character stands for itself, so \"
                // does not close the string. commandEnd and parseText skip the character after a
                // backslash in the same way; the three must agree on where a string ends.
                if (_s[j] == '\\' && j + 1 < _s.size()) {
                    char e = _s[j + 1];
                    out += (e == 'n') ? '\n' : e;
                    j += 2;
                } else {
                    out += _s[j++];
                }
            }
            if (j >= _s.size()) {
                t.kind = Tok::Bad;
                t.text = "unclosed string";
                // Moves to the end so that the rest of the broken string is not read as further
                // tokens.
                _i = _s.size();
                return t;
            }
            t.kind = Tok::String;
            t.str = std::move(out);
            t.text = _s.substr(_i, j + 1 - _i);
            _i = j + 1;
            return t;
        }
        if (c >= '0' && c <= '9') {
            size_t j = _i;
            while (j < _s.size() && _s[j] >= '0' && _s[j] <= '9') ++j;
            // The point belongs to the number only if a digit follows it: "1.5" is one token,
            // while "3." gives the number 3 and then a bad token for the point. Signs are not read
            // here; unary() deals with them.
            if (j + 1 < _s.size() && _s[j] == '.' && _s[j + 1] >= '0' && _s[j + 1] <= '9') {
                ++j;
                while (j < _s.size() && _s[j] >= '0' && _s[j] <= '9') ++j;
            }
            t.kind = Tok::Number;
            t.text = _s.substr(_i, j - _i);
            // from_chars ignores the locale, so a script's decimal point reads the same on every
            // machine.
            std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.number);
            _i = j;
            return t;
        }
        if (c == '$') {
            size_t j = _i + 1;
            while (j < _s.size() && isIdentByte(_s, j)) ++j;
            t.kind = Tok::Var;
            t.text = _s.substr(_i, j - _i);
            _i = j;
            // A lone $ or a name starting with a digit, such as $1x, becomes Bad but keeps its
            // text, from which badText builds its message.
            if (t.text.size() == 1 || (t.text[1] >= '0' && t.text[1] <= '9')) t.kind = Tok::Bad;
            return t;
        }
        if (isIdentByte(_s, _i)) {
            size_t j = _i;
            while (j < _s.size() && isIdentByte(_s, j)) ++j;
            t.kind = Tok::Ident;
            t.text = _s.substr(_i, j - _i);
            _i = j;
            return t;
        }
        // Tried in order, so the two-character operators have to stand before their one-character
        // beginnings; otherwise "<=" would come out as "<" followed by "=".
        static const std::string_view ops[] = {"==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=", "%=",
                                               "<", ">", "!", "^", "+", "-", "*", "/", "%", "="};
        for (auto op : ops) {
            if (_s.substr(_i, op.size()) == op) {
                t.kind = Tok::Oper;
                t.text = op;
                _i += op.size();
                return t;
            }
        }
        t.kind = Tok::Bad;
        t.text = _s.substr(_i, 1);
        ++_i;
        return t;
    }

private:
    std::string_view _s;
    size_t _i = 0;
};

// Recursive descent parser with one token of lookahead. The first failure is kept and makes ok()
// false, which ends the loops, so callers may look at ok() once at the end. parseCommand also uses
// it as a plain token reader through peek() and advance(), without calling parse().
class ExprParser {
public:
    // Reads the first token at once, so peek() is usable straight away and ok() may already be
    // false.
    ExprParser(std::string_view src, int line) : _lex(src), _line(line) { advance(); }

    bool ok() const { return _error.empty(); }
    const std::string& error() const { return _error; }
    const Token& peek() const { return _tok; }
    // A bad token is an error as soon as it becomes the lookahead, even if the expression before
    // it was complete.
    void advance() { _tok = _lex.next(); if (_tok.kind == Tok::Bad) fail(badText(_tok)); }
    size_t pos() const { return _tok.pos; }

    Expr parse() { return orExpr(0); }

    void fail(std::string message) {
        // Later failures usually follow from the first one, so they are dropped.
        if (_error.empty()) _error = std::move(message);
    }
    bool atWord(std::string_view w) const { return _tok.kind == Tok::Ident && _tok.text == w; }
    bool atOper(std::string_view o) const { return _tok.kind == Tok::Oper && _tok.text == o; }

private:
    static std::string badText(const Token& t) {
        if (t.text == "unclosed string") return "a string is not closed with \"";
        if (!t.text.empty() && t.text[0] == '$') return "'" + std::string(t.text) + "' is not a variable name";
        return "unexpected '" + std::string(t.text) + "'";
    }

    Expr make(Op op, std::vector<Expr> args) {
        Expr e;
        e.op = op;
        e.line = _line;
        e.args = std::move(args);
        return e;
    }

    // Binary operators, loosest first. and/or/xor share one level, as in the language.
    std::optional<Op> binaryAt(int level) const {
        // Operators can be words, which the lexer delivers as identifiers; the arithmetic levels
        // below ask for Tok::Oper explicitly as they have no word forms.
        if (_tok.kind != Tok::Oper && _tok.kind != Tok::Ident) return std::nullopt;
        std::string_view w = _tok.text;
        switch (level) {
            case 0:
                if (w == "and" || w == "&&") return Op::And;
                if (w == "or" || w == "||") return Op::Or;
                if (w == "xor" || w == "^") return Op::Xor;
                break;
            case 1:
                if (w == "==" || w == "is" || w == "eq") return Op::Eq;
                if (w == "!=" || w == "neq") return Op::Ne;
                break;
            case 2:
                if (w == "<" || w == "lt") return Op::Lt;
                if (w == ">" || w == "gt") return Op::Gt;
                if (w == "<=" || w == "lte") return Op::Le;
                if (w == ">=" || w == "gte") return Op::Ge;
                break;
            case 3:
                if (_tok.kind == Tok::Oper && w == "+") return Op::Add;
                if (_tok.kind == Tok::Oper && w == "-") return Op::Sub;
                break;
            case 4:
                if (_tok.kind == Tok::Oper && w == "*") return Op::Mul;
                if (_tok.kind == Tok::Oper && w == "/") return Op::Div;
                if (_tok.kind == Tok::Oper && w == "%") return Op::Mod;
                break;
        }
        return std::nullopt;
    }

    Expr orExpr(int depth) { return binary(0, depth); }

    // Each level takes its operands from the next tighter one and loops over its own operators,
    // which makes them group to the left: 10 - 4 - 3 is (10 - 4) - 3 = 3. As and/or share level 0,
    // `true or true and false` is (true or true) and false, which is false.
    Expr binary(int level, int depth) {
        if (level > 4) return unary(depth);
        Expr left = binary(level + 1, depth);
        while (ok()) {
            auto op = binaryAt(level);
            if (!op) break;
            std::string opName(_tok.text);
            advance();
            // _chain is not reset per level or per parenthesis, so the limit holds for the whole
            // expression, arguments included. The 501st operator fails.
            if (++_chain > kMaxOperators) { fail("expression is too long"); break; }
            // Failing here names the operator in the message. The call to binary() that follows
            // then returns an empty expression at once, because primary() checks ok() first.
            if (_tok.kind == Tok::End || _tok.kind == Tok::RParen || _tok.kind == Tok::RBrace ||
                _tok.kind == Tok::Comma)
                fail("expected a value after " + opName);
            Expr right = binary(level + 1, depth);
            left = make(*op, {std::move(left), std::move(right)});
        }
        return left;
    }

    // Prefix operators bind tighter than all binary ones, so `not $a == $b` reads as (not $a) ==
    // $b. Depth grows with each prefix operator, parenthesis and call argument, and this is the
    // one place where it is tested, since every operand passes through here.
    Expr unary(int depth) {
        if (depth > kMaxExprDepth) {
            fail("expression is nested too deeply");
            return Expr{};
        }
        if (atOper("-")) {
            advance();
            Expr inner = unary(depth + 1);
            // A minus before a number is folded into the literal. <<declare $x = -5>> depends on
            // this, because a declaration accepts nothing but a literal; - -5 folds to 5.
            if (inner.op == Op::Literal && inner.literal.isNumber()) {
                inner.literal = Value(-inner.literal.number());
                return inner;
            }
            return make(Op::Neg, {std::move(inner)});
        }
        if (atOper("!") || atWord("not")) {
            advance();
            return make(Op::Not, {unary(depth + 1)});
        }
        return primary(depth);
    }

    Expr primary(int depth) {
        Expr e;
        e.line = _line;
        // After a failure the current token may be of any kind, so nothing more is read from it.
        if (!ok()) return e;
        switch (_tok.kind) {
            case Tok::Number:
                e.literal = Value(_tok.number);
                advance();
                return e;
            case Tok::String:
                e.literal = Value(_tok.str);
                advance();
                return e;
            case Tok::Var:
                e.op = Op::Variable;
                // Names are stored without the $, here as in Set instructions and in the variable
                // table.
                e.name = std::string(_tok.text.substr(1));
                advance();
                return e;
            case Tok::LParen: {
                advance();
                Expr inner = binary(0, depth + 1);
                if (ok() && _tok.kind != Tok::RParen) fail("expected ) to close (");
                if (ok()) advance();
                // Parentheses leave no node of their own, so (5) is still a literal and (f())
                // still a call for those who test the operator afterwards.
                return inner;
            }
            case Tok::Ident: {
                if (_tok.text == "true" || _tok.text == "false") {
                    e.literal = Value(_tok.text == "true");
                    advance();
                    return e;
                }
                std::string name(_tok.text);
                advance();
                // A word that is neither true nor false has to be a function call; the message
                // points at the usual slips, a forgotten $ or forgotten quotes.
                if (_tok.kind != Tok::LParen) {
                    fail("'" + name + "' is not a value (variables start with $, strings are in quotes)");
                    return e;
                }
                advance();
                e.op = Op::Call;
                e.name = name;
                // The loop below reads at least one argument, so an empty list is handled first.
                // For the same reason a comma before the closing parenthesis is an error.
                if (_tok.kind == Tok::RParen) {
                    advance();
                    return e;
                }
                while (ok()) {
                    e.args.push_back(binary(0, depth + 1));
                    // Sixteen arguments are accepted; the seventeenth fails whatever the
                    // function's signature says.
                    if (e.args.size() > 16) { fail("too many arguments to " + name); break; }
                    if (_tok.kind == Tok::Comma) { advance(); continue; }
                    if (_tok.kind == Tok::RParen) { advance(); break; }
                    fail("expected , or ) in the call of " + name);
                }
                return e;
            }
            case Tok::End: fail("expected a value"); return e;
            default: fail("unexpected '" + std::string(_tok.text) + "'"); return e;
        }
    }

    Lexer _lex;
    Token _tok;
    int _line;
    // Binary operators read so far in this expression, counted by binary().
    int _chain = 0;
    std::string _error;
};

// --- source lines ------------------------------------------------------------------------------

struct SrcLine {
    // Line number in the source, counted from 1, as shown in error messages.
    int no = 0;
    // Column of the first character that is not a space or tab, with tabs expanded. Nesting is
    // decided by comparing these values.
    int indent = 0;
    std::string_view text;  // after the indentation, without the line break
    // Kept apart from `blank` because an empty line separates two option groups while a comment
    // line does not.
    bool empty = false;     // nothing but whitespace
    bool blank = false;     // empty or only a comment
};

SrcLine makeLine(std::string_view raw, int no) {
    SrcLine l;
    l.no = no;
    // Files with CRLF line ends leave a carriage return here, which would otherwise keep "---" and
    // "===" from matching.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    size_t i = 0;
    int col = 0;
    while (i < raw.size() && isSpace(raw[i])) {
        // A tab goes to the next multiple of eight: from column 3 to 8, from column 8 to 16. Two
        // spaces and a tab therefore indent as far as a tab alone.
        col = raw[i] == '\t' ? (col / kTabWidth + 1) * kTabWidth : col + 1;
        ++i;
    }
    l.indent = col;
    l.text = raw.substr(i);
    while (!l.text.empty() && isSpace(l.text.back())) l.text.remove_suffix(1);
    l.empty = l.text.empty();
    l.blank = l.empty || startsWith(l.text, "//");
    return l;
}

}  // namespace

// --- the parser --------------------------------------------------------------------------------

class Parser {
public:
    // The file name, the options and the error list are held by view or reference, so they have to
    // outlive the parser. One parser reads one source, since the tables it fills are not reset.
    Parser(std::string_view fileName, const ParseOptions& options, std::vector<Error>& errors)
        : _file(fileName), _options(options), _errors(errors) {
        _program = std::make_shared<Program>();
        _program->_fileName = std::string(fileName);
        _program->_functions = options.functions;
    }

    std::shared_ptr<Program> run(std::string_view source);

private:
    void error(int line, std::string message) {
        // Errors beyond the limit are dropped, with the fact noted in _full.
        if (_errors.size() < _options.maxErrors) _errors.push_back({std::string(_file), line, std::move(message)});
        else _full = true;
    }
    // True as soon as the list has reached its limit. The reading loops test it so that a badly
    // broken script does not go on being parsed for messages nobody will see.
    bool full() const { return _full || _errors.size() >= _options.maxErrors; }

    // Structure of a node body.
    void parseBlock(int minIndent, std::vector<Instr>& code, bool inIf, int depth);
    void parseIf(std::vector<Instr>& code, int depth, int minIndent);
    void parseOptionGroup(std::vector<Instr>& code, int depth);
    void parseCommandLine(std::vector<Instr>& code);
    // One command at the start of `text`; `rest` is what follows it on the line (after its tags
    // and comment, nothing). False when the line cannot go on.
    bool parseCommand(std::string_view text, int line, bool first, std::vector<Instr>& code, std::string_view& rest,
                      bool& ends);
    void parseTextLine(std::vector<Instr>& code);
    void parseLineText(std::string_view text, int line, std::vector<Instr>& code);
    void checkMarkup(const Text& text, int line);
    void noteLineIds(const std::vector<std::string>& tags, int line);
    void checkTracking();

    // Pieces of a line.
    struct Tail {
        // The condition of an <<if ...>> standing after the text of a line or option; empty when
        // there is none.
        std::optional<Expr> condition;
        std::vector<std::string> tags;
        bool ok = true;
    };
    // With `command` set, #, // and << are ordinary characters. Otherwise they end the text, and
    // what follows # or << is handed to `tail`, which must then not be null.
    bool parseText(std::string_view s, int line, Text& out, Tail* tail, bool allowCondition, bool command);
    bool parseTags(std::string_view s, int line, std::vector<std::string>& tags);
    bool parseTail(std::string_view s, int line, Tail& tail, bool allowCondition);
    std::optional<Expr> parseExpression(std::string_view src, int line, std::string_view context);
    // Finds the ">>" that closes a command opened at s[0..1]; npos when there is none.
    static size_t commandEnd(std::string_view s);

    // Checks after all nodes are read.
    void checkTypes();
    void checkJumps();

    std::string_view _file;
    const ParseOptions& _options;
    std::vector<Error>& _errors;
    // Set when an error had to be dropped.
    bool _full = false;
    std::shared_ptr<Program> _program;

    std::vector<SrcLine> _lines;  // the current node's body
    // Index in _lines of the next line to read. The block, if and option methods share it: each
    // one moves it past what it has used and leaves it on the first line that belongs to its
    // caller.
    size_t _pos = 0;
    std::string _nodeTitle;
    // Filled while the nodes are read, across the whole script, so a declaration also holds for
    // nodes that stand before it. checkTypes starts from this table.
    std::unordered_map<std::string, VariableInfo> _declared;
    // Nodes whose title was already taken. They stay out of the program but still go through the
    // type check.
    std::vector<Node> _duplicates;
    std::unordered_map<std::string, int> _lineIds;  // #line:ID -> its line
};

// Returns the index of the first > of the closing pair, so the command's text is substr(2, end -
// 2) and the rest of the line starts at end + 2. A >> inside a string or inside {...} does not
// count. A quote opens a string in any command, so an unpaired one hides the end and gives npos.
size_t Parser::commandEnd(std::string_view s) {
    bool inString = false;
    int braces = 0;
    for (size_t i = 2; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{') ++braces;
        else if (c == '}' && braces > 0) --braces;
        else if (c == '>' && braces == 0 && i + 1 < s.size() && s[i + 1] == '>') return i;
    }
    return std::string_view::npos;
}

std::optional<Expr> Parser::parseExpression(std::string_view src, int line, std::string_view context) {
    // The whole of `src` has to be one expression. nullopt means that the error has been passed on
    // already, so callers just give up without adding their own.
    ExprParser p(src, line);
    if (p.peek().kind == Tok::End) {
        error(line, std::string(context) + ": expected an expression");
        return std::nullopt;
    }
    Expr e = p.parse();
    // A complete expression may be followed by more tokens, as in `1 2`; without this test the
    // rest would be ignored silently.
    if (p.ok() && p.peek().kind != Tok::End) p.fail("unexpected '" + std::string(p.peek().text) + "'");
    if (!p.ok()) {
        error(line, std::string(context) + ": " + p.error());
        return std::nullopt;
    }
    return e;
}

bool Parser::parseTags(std::string_view s, int line, std::vector<std::string>& tags) {
    // Stores the tags without their #. On an error the tags read before it stay in the vector.
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) break;
        // A comment is recognised only at the start of a word: in `#a//b` the slashes belong to
        // the tag.
        if (startsWith(s.substr(i), "//")) break;
        size_t j = i;
        while (j < s.size() && !isSpace(s[j])) ++j;
        std::string_view word = s.substr(i, j - i);
        if (word[0] != '#') {
            error(line, "'" + quote(word) + "' after a #tag: tags end the line");
            return false;
        }
        if (word.size() == 1) {
            error(line, "empty # tag");
            return false;
        }
        tags.emplace_back(word.substr(1));
        i = j;
    }
    return true;
}

// After a line's text or a command: an optional <<if cond>>, #tags and a comment.
bool Parser::parseTail(std::string_view s, int line, Tail& tail, bool allowCondition) {
    // The order is fixed: at most one condition, then tags, then a comment. A second << or a word
    // without # is refused.
    s = trim(s);
    if (startsWith(s, "<<")) {
        size_t end = commandEnd(s);
        if (end == std::string_view::npos) {
            error(line, quote(s) + ": << is not closed with >>");
            return false;
        }
        std::string_view inner = trim(s.substr(2, end - 2));
        // "if" has to be a whole word, so <<iffy>> is not taken for a condition. A bare <<if>>
        // passes here and is reported by parseExpression as lacking an expression.
        if (!allowCondition || !(startsWith(inner, "if") && (inner.size() == 2 || isSpace(inner[2])))) {
            error(line, quote(s.substr(0, end + 2)) + ": only <<if condition>> may follow text on a line");
            return false;
        }
        tail.condition = parseExpression(inner.substr(2), line, "<<" + quote(inner) + ">>");
        if (!tail.condition) return false;
        s = trim(s.substr(end + 2));
    }
    if (s.empty() || startsWith(s, "//")) return true;
    if (s[0] != '#') {
        error(line, "'" + quote(s) + "': unexpected text here");
        return false;
    }
    return parseTags(s, line, tail.tags);
}

bool Parser::parseText(std::string_view s, int line, Text& out, Tail* tail, bool allowCondition, bool command) {
    // Collects plain characters until an expression or the end of the text. The result alternates:
    // a part has either a literal or an expression, and two literals never stand next to each
    // other.
    std::string lit;
    auto flush = [&] {
        if (!lit.empty()) out.parts.push_back({std::move(lit), std::nullopt});
        // A moved-from string has an unspecified value, so it is cleared before it is used again.
        lit.clear();
    };
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            // These characters lose their backslash. Any other pair is kept as written, so \[
            // arrives at the markup parser still escaped and can mean a literal bracket there.
            if (std::string_view("\\{}<>#/\"").find(n) != std::string_view::npos) lit += n;
            else { lit += c; lit += n; }
            i += 2;
            continue;
        }
        if (c == '{') {
            // Find the closing brace outside strings.
            size_t j = i + 1;
            bool inString = false;
            while (j < s.size()) {
                // Braces inside strings are skipped, so {"}"} ends at the second closing brace.
                // Braces outside strings do not nest: the first one ends the expression.
                if (inString) {
                    if (s[j] == '\\') ++j;
                    else if (s[j] == '"') inString = false;
                } else if (s[j] == '"') {
                    inString = true;
                } else if (s[j] == '}') {
                    break;
                }
                ++j;
            }
            // Skipping an escaped character can take j one past the end, which is why this is not
            // a test for equality.
            if (j >= s.size()) {
                error(line, "'" + quote(s.substr(i)) + "': { is not closed with }");
                return false;
            }
            auto e = parseExpression(s.substr(i + 1, j - i - 1), line, "{" + quote(s.substr(i + 1, j - i - 1)) + "}");
            if (!e) return false;
            // The literal collected so far goes in before the expression, to keep the parts in
            // reading order.
            flush();
            out.parts.push_back({std::string(), std::move(*e)});
            i = j + 1;
            continue;
        }
        if (c == '}') {
            error(line, "'" + quote(s) + "': } without {");
            return false;
        }
        // For a command parseCommand has already split off the tags and the comment, so these
        // characters are plain text there.
        if (!command) {
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') break;  // comment
            // A # ends the text even in the middle of a word; \# writes a literal one, and \< does
            // the same for <<.
            if (c == '#' || (c == '<' && i + 1 < s.size() && s[i + 1] == '<')) {
                if (!tail) {
                    error(line, "'" + quote(s) + "': unexpected " + std::string(1, c));
                    return false;
                }
                if (!parseTail(s.substr(i), line, *tail, allowCondition)) return false;
                break;
            }
        }
        lit += c;
        ++i;
    }
    flush();
    // Trim the outer whitespace of the text.
    if (!out.parts.empty() && !out.parts.front().expr) {
        // Only literal parts are trimmed; spaces in the value of an expression at the edge are
        // kept. For `-> {$x} #tag` the parts are " ", the expression and " ", and only the
        // expression remains.
        auto& f = out.parts.front().literal;
        size_t k = 0;
        while (k < f.size() && isSpace(f[k])) ++k;
        f.erase(0, k);
    }
    if (!out.parts.empty() && !out.parts.back().expr) {
        auto& b = out.parts.back().literal;
        while (!b.empty() && isSpace(b.back())) b.pop_back();
    }
    while (!out.parts.empty() && !out.parts.back().expr && out.parts.back().literal.empty()) out.parts.pop_back();
    // Parts trimmed down to nothing are removed, so callers can take an empty `parts` to mean that
    // there is no text.
    if (!out.parts.empty() && !out.parts.front().expr && out.parts.front().literal.empty())
        out.parts.erase(out.parts.begin());
    return true;
}

namespace {
bool isOptionLine(const SrcLine& l) { return !l.blank && startsWith(l.text, "->"); }

// The first word after <<, or an empty view if the text does not start with <<. It ends at white
// space or at >, so it works without knowing whether the command is closed: "<<endif>>" gives
// "endif".
std::string_view commandKeyword(std::string_view text) {
    if (!startsWith(text, "<<")) return {};
    std::string_view inner = text.substr(2);
    size_t i = 0;
    while (i < inner.size() && isSpace(inner[i])) ++i;
    size_t j = i;
    while (j < inner.size() && !isSpace(inner[j]) && inner[j] != '>') ++j;
    return inner.substr(i, j - i);
}

bool isTerminator(const SrcLine& l) {
    auto k = commandKeyword(l.text);
    return k == "elseif" || k == "else" || k == "endif";
}
}  // namespace

void Parser::parseBlock(int minIndent, std::vector<Instr>& code, bool inIf, int depth) {
    // Reads lines from _pos until one is indented less than minIndent, until a terminator comes up
    // inside an if, or until the lines run out. The line that stopped it is left for the caller.
    if (depth > kMaxNesting) {
        error(_lines.empty() ? 0 : _lines[std::min(_pos, _lines.size() - 1)].no,
              "options and <<if>> are nested too deeply");
        // Gives up on the rest of the node, so that the callers higher up find no more lines and
        // unwind.
        _pos = _lines.size();
        return;
    }
    while (_pos < _lines.size() && !full()) {
        const SrcLine& l = _lines[_pos];
        // Tested before the indentation, so a comment at column 0 does not end the content of an
        // option.
        if (l.blank) {
            ++_pos;
            continue;
        }
        if (!validUtf8(l.text)) {
            error(l.no, "not valid UTF-8 text");
            ++_pos;
            continue;
        }
        if (l.indent < minIndent) return;
        if (isOptionLine(l)) {
            parseOptionGroup(code, depth + 1);
            continue;
        }
        if (isTerminator(l)) {
            // The <<elseif>>, <<else>> or <<endif>> is left unread because parseIf has to see it.
            // The content of an option is read with inIf false, so a terminator inside it does not
            // close an if that was opened outside.
            if (inIf) return;
            error(l.no, "<<" + std::string(commandKeyword(l.text)) + ">> without <<if>>");
            ++_pos;
            continue;
        }
        if (commandKeyword(l.text) == "if") {
            // parseIf cuts the condition out without testing for npos, so an unclosed << has to be
            // caught here.
            size_t end = commandEnd(l.text);
            if (end == std::string_view::npos) {
                error(l.no, quote(l.text) + ": << is not closed with >>");
                ++_pos;
                continue;
            }
            parseIf(code, depth + 1, minIndent);
            continue;
        }
        if (startsWith(l.text, "<<")) {
            parseCommandLine(code);
            continue;
        }
        parseTextLine(code);
    }
}

// The content of an if-block is bounded by its <<elseif>>, <<else>> and <<endif>>, not by its
// indentation; only the content of an enclosing option (minIndent) bounds it.
void Parser::parseIf(std::vector<Instr>& code, int depth, int minIndent) {
    // Lowers the branches to jumps. With one instruction per branch and starting at 0, if A /
    // elseif B / else becomes: 0 JumpIfFalse A to 3, 1 first branch, 2 Goto 7, 3 JumpIfFalse B to
    // 6, 4 second branch, 5 Goto 7, 6 last branch. The end is 7.
    const SrcLine ifLine = _lines[_pos];
    // Gotos that leave a branch and wait for the end of the whole if. Indexes are kept rather than
    // pointers because `code` grows and may move.
    std::vector<size_t> toEnd;
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t pendingFalse = kNone;  // the JumpIfFalse waiting for the next branch
    bool hadElse = false;

    auto condition = [&](const SrcLine& l, std::string_view keyword) -> std::optional<Expr> {
        // The caller has already made sure that the line has its closing >>.
        size_t end = commandEnd(l.text);
        std::string_view inner = trim(l.text.substr(2, end - 2));
        inner = trim(inner.substr(keyword.size()));
        Tail tail;
        // Reports anything after >> that is neither a tag nor a comment. Tags are accepted there
        // and dropped.
        parseTail(l.text.substr(end + 2), l.no, tail, false);
        return parseExpression(inner, l.no, "<<" + quote(trim(l.text.substr(2, end - 2))) + ">>");
    };
    auto branch = [&](std::optional<Expr> cond, int line) {
        Instr j;
        j.kind = Instr::Kind::JumpIfFalse;
        j.line = line;
        // A condition that could not be parsed is replaced by an empty expression, so the branches
        // are still read and their errors reported. The recorded error already keeps the program
        // from being returned.
        j.expr = cond ? std::move(cond) : Expr{};
        pendingFalse = code.size();
        code.push_back(std::move(j));
    };

    branch(condition(ifLine, "if"), ifLine.no);
    ++_pos;
    parseBlock(minIndent, code, true, depth);
    while (true) {
        // A terminator indented less than minIndent lies outside the enclosing option, so it
        // cannot close this if. A full error list also brings parseBlock back early; the message
        // is then simply dropped.
        if (_pos >= _lines.size() || !isTerminator(_lines[_pos]) || _lines[_pos].indent < minIndent) {
            error(ifLine.no, "<<if>> is not closed with <<endif>>");
            break;
        }
        const SrcLine& t = _lines[_pos];
        std::string keyword(commandKeyword(t.text));
        size_t end = commandEnd(t.text);
        if (end == std::string_view::npos) {
            error(t.no, quote(t.text) + ": << is not closed with >>");
            ++_pos;
            continue;
        }
        if (keyword == "endif" || keyword == "else") {
            // Catches <<else if $x>> written as two words: the keyword is "else" and " if $x" is
            // left over.
            std::string_view rest = trim(t.text.substr(2, end - 2)).substr(keyword.size());
            if (!trim(rest).empty()) error(t.no, "<<" + keyword + ">> takes nothing after it");
            Tail tail;
            parseTail(t.text.substr(end + 2), t.no, tail, false);
        }
        if (keyword == "endif") {
            ++_pos;
            break;
        }
        if (hadElse) error(t.no, "<<" + keyword + ">> after <<else>>");
        // Closes the branch just read. Without this Goto, running it would fall through into the
        // next branch.
        Instr g;
        g.kind = Instr::Kind::Goto;
        g.line = t.no;
        toEnd.push_back(code.size());
        code.push_back(std::move(g));
        // The pending JumpIfFalse leads just behind that Goto, to the next test or to the first
        // instruction of the else branch.
        if (pendingFalse != kNone) code[pendingFalse].target = static_cast<int>(code.size());
        // An else has no test of its own, so nothing is pending after it.
        pendingFalse = kNone;
        if (keyword == "elseif") branch(condition(t, "elseif"), t.no);
        else hadElse = true;
        ++_pos;
        parseBlock(minIndent, code, true, depth);
    }
    // This is the index behind the last branch; when the if ends the node, it is one past the last
    // instruction. With no else, a failed last test also lands there.
    int endPc = static_cast<int>(code.size());
    if (pendingFalse != kNone) code[pendingFalse].target = endPc;
    for (size_t k : toEnd) code[k].target = endPc;
}

// Emits one Options instruction, then the content of each option followed by a Goto to the end of
// the group. Starting at 0, with one line under the first option and nothing under the second: 0
// Options, 1 the line, 2 Goto 4, 3 Goto 4. The options' targets are 1 and 3.
void Parser::parseOptionGroup(std::vector<Instr>& code, int depth) {
    const int groupIndent = _lines[_pos].indent;
    // The items are put into this instruction at the very end; until then `code` may reallocate,
    // so only the index is kept.
    size_t optionsAt = code.size();
    {
        Instr o;
        o.kind = Instr::Kind::Options;
        o.line = _lines[_pos].no;
        code.push_back(std::move(o));
    }
    std::vector<OptionItem> items;
    std::vector<size_t> toEnd;
    while (_pos < _lines.size() && !full()) {
        const SrcLine l = _lines[_pos];
        OptionItem item;
        item.line = l.no;
        Tail tail;
        std::string_view body = l.text.substr(2);
        // parseBlock has checked the encoding of the group's first line, but the following options
        // are reached directly by this loop, so the test is made here.
        bool ok = validUtf8(l.text) && parseText(body, l.no, item.text, &tail, true, false);
        if (!validUtf8(l.text)) error(l.no, "not valid UTF-8 text");
        if (ok && item.text.parts.empty()) error(l.no, "option without text");
        item.condition = std::move(tail.condition);
        item.tags = std::move(tail.tags);
        // After an error the item is still added and its content read, so one bad option does not
        // bring down a row of false errors below it.
        if (ok) {
            checkMarkup(item.text, l.no);
            noteLineIds(item.tags, l.no);
        }
        ++_pos;

        // Its content: the lines below it that are indented further.
        size_t j = _pos;
        while (j < _lines.size() && _lines[j].blank) ++j;
        // Taken before the content is parsed. For an option without content it is the index of the
        // Goto, which leads straight to the end.
        item.target = static_cast<int>(code.size());
        if (j < _lines.size() && _lines[j].indent > groupIndent) {
            // The first line of the content sets its indentation; lines indented further are also
            // accepted by parseBlock.
            int bodyIndent = _lines[j].indent;
            _pos = j;
            parseBlock(bodyIndent, code, false, depth);
            // Lines that stop the content without going back to the options' own indentation
            // belong to neither.
            while (_pos < _lines.size() && !_lines[_pos].blank && _lines[_pos].indent > groupIndent &&
                   _lines[_pos].indent < bodyIndent) {
                // With the option at column 0 and its content at column 4, a line at column 2 ends
                // up here.
                error(_lines[_pos].no, "bad indentation: this line is less indented than the content of the option on line " +
                                           std::to_string(l.no) + " but more than the option itself");
                ++_pos;
                size_t k = _pos;
                while (k < _lines.size() && _lines[k].blank) ++k;
                // Picks the content up again after the bad line, so that only this line is
                // reported and not all those after it.
                if (k < _lines.size() && _lines[k].indent >= bodyIndent) {
                    _pos = k;
                    parseBlock(bodyIndent, code, false, depth);
                }
            }
        }
        Instr g;
        g.kind = Instr::Kind::Goto;
        g.line = l.no;
        toEnd.push_back(code.size());
        code.push_back(std::move(g));
        items.push_back(std::move(item));
        if (items.size() > 4096) {
            error(l.no, "too many options in one group");
            break;
        }

        // The group goes on with the next option at the same indentation, unless an empty line
        // separates them.
        size_t k = _pos;
        bool emptyBetween = false;
        // Comment lines alone do not split the group. The loop after this one looks backwards,
        // since parseBlock may already have stepped over the blank lines at the end of the
        // content.
        while (k < _lines.size() && _lines[k].blank) {
            if (_lines[k].empty) emptyBetween = true;
            ++k;
        }
        // Empty lines inside the content just before the next option also split the group.
        for (size_t b = _pos; b > 0 && _lines[b - 1].blank; --b)
            if (_lines[b - 1].empty) emptyBetween = true;
        // An option that fails this test is left unread: a less indented one belongs to an outer
        // group, and one after an empty line is started as a new group by parseBlock.
        if (k < _lines.size() && !emptyBetween && isOptionLine(_lines[k]) && _lines[k].indent == groupIndent) {
            _pos = k;
            continue;
        }
        break;
    }
    int endPc = static_cast<int>(code.size());
    for (size_t k : toEnd) code[k].target = endPc;
    // Filled in by index now that no more instructions are added for this group.
    code[optionsAt].options = std::move(items);
}

// A line starting with a command: the command, then whatever follows it on the line, which may be
// another command or a line of text.
void Parser::parseCommandLine(std::vector<Instr>& code) {
    // The line counts as read from here on, so returning on an error cannot make parseBlock meet
    // it again.
    const SrcLine l = _lines[_pos++];
    std::string_view text = l.text;
    bool first = true;
    while (!full()) {
        std::string_view rest;
        bool ends = false;
        if (!parseCommand(text, l.no, first, code, rest, ends)) return;
        first = false;
        rest = trim(rest);
        if (rest.empty()) return;
        // Tags and a comment were already taken off by parseCommand, so whatever is left is real
        // content that could not be reached.
        if (ends) {
            error(l.no, "'" + quote(rest) + "' follows <<jump>> or <<stop>> on its line and would never run");
            return;
        }
        if (startsWith(rest, "<<")) {
            text = rest;
            continue;
        }
        parseLineText(rest, l.no, code);
        return;
    }
}

bool Parser::parseCommand(std::string_view text, int lineNo, bool first, std::vector<Instr>& code,
                          std::string_view& rest, bool& ends) {
    // Returns true when the rest of the line may be read and false after an error that makes it
    // pointless. `ends` tells the caller that control does not come back to this line.
    ends = false;
    size_t end = commandEnd(text);
    if (end == std::string_view::npos) {
        error(lineNo, quote(text) + ": << is not closed with >>");
        return false;
    }
    std::string_view inner = trim(text.substr(2, end - 2));
    std::string context = "<<" + quote(inner) + ">>";
    // After the command: its #tags (which end the line), a comment, or more of the line.
    Tail tail;
    rest = trim(text.substr(end + 2));
    // Tags reach to the end of the line, so nothing remains for the caller. They are stored only
    // for commands that go to the host; the others drop them.
    if (startsWith(rest, "#")) {
        if (!parseTags(rest, lineNo, tail.tags)) return false;
        rest = {};
    } else if (startsWith(rest, "//")) {
        rest = {};
    }
    std::string_view keyword = commandKeyword(text);
    std::string_view args = trim(inner.substr(keyword.size()));
    if (keyword.empty()) {
        error(lineNo, context + ": empty command");
        return false;
    }
    // parseBlock recognises these words only at the start of a line, so one that comes after
    // another command could not be matched with its partner.
    if (!first && (keyword == "if" || keyword == "elseif" || keyword == "else" || keyword == "endif")) {
        error(lineNo, context + ": <<" + std::string(keyword) + ">> starts its own line");
        return false;
    }

    if (keyword == "set" || keyword == "declare") {
        // Used here as a token reader to find the name and the operator; the value is then cut out
        // of `args` and parsed separately.
        ExprParser p(args, lineNo);
        if (p.peek().kind != Tok::Var) {
            error(lineNo, context + ": expected a variable ($name) after " + std::string(keyword));
            return false;
        }
        std::string var(p.peek().text.substr(1));
        p.advance();
        std::string op;
        if (p.atWord("to")) op = "=";
        else if (p.peek().kind == Tok::Oper) op = std::string(p.peek().text);
        static const std::set<std::string> assignOps = {"=", "+=", "-=", "*=", "/=", "%="};
        // `op` stays empty when something other than an operator or "to" follows the name, so that
        // case fails here too, as does ==. A declaration takes a plain = or "to", but no compound
        // operator.
        if (!assignOps.count(op) || (keyword == "declare" && op != "=")) {
            error(lineNo, context + ": expected " + (keyword == "set" ? "'to' or '='" : "'='") + " after $" + var);
            return false;
        }
        // In "$x = 5" the operator is at 3 with length 1, so the value begins at 4; with "to" in
        // place of = it begins at 5.
        size_t valueAt = p.peek().pos + p.peek().text.size();  // just after the operator
        std::string_view valueText = args.substr(valueAt);
        if (keyword == "declare") {
            // <<declare $x = value [as Type]>>
            std::optional<Type> explicitType;
            size_t asAt = std::string_view::npos;
            {
                // Find a trailing "as Type" outside strings.
                ExprParser q(valueText, lineNo);
                // Searching by tokens keeps the word "as" inside a string from matching. A bad
                // token ends the search, and parseExpression below reports it.
                while (q.ok() && q.peek().kind != Tok::End) {
                    if (q.atWord("as")) { asAt = q.pos(); break; }
                    q.advance();
                }
            }
            if (asAt != std::string_view::npos) {
                std::string_view typeWord = trim(valueText.substr(asAt + 2));
                if (typeWord == "Bool" || typeWord == "bool") explicitType = Type::Bool;
                else if (typeWord == "Number" || typeWord == "number") explicitType = Type::Number;
                else if (typeWord == "String" || typeWord == "string") explicitType = Type::String;
                else {
                    error(lineNo, context + ": unknown type '" + quote(typeWord) + "' (Bool, Number or String)");
                    return false;
                }
                valueText = valueText.substr(0, asAt);
            }
            auto e = parseExpression(valueText, lineNo, context);
            if (!e) return false;
            // Negative numbers pass because unary() folds the minus into the literal.
            if (e->op != Op::Literal) {
                error(lineNo, context + ": the initial value must be a constant (a number, a string, true or false)");
                return false;
            }
            // No conversion takes place: the stated type has to be exactly that of the value.
            if (explicitType && *explicitType != e->literal.type()) {
                error(lineNo, context + ": the value is a " + std::string(typeName(e->literal.type())) +
                                ", not a " + std::string(typeName(*explicitType)));
                return false;
            }
            // A declaration adds no instruction; it only fills the table, so the place where it
            // stands in a node has no effect on running. The first one for a name wins and a
            // second is an error.
            auto [it, fresh] = _declared.try_emplace(var);
            if (!fresh) {
                error(lineNo, context + ": $" + var + " is already declared on line " + std::to_string(it->second.line));
                return false;
            }
            it->second.type = e->literal.type();
            it->second.initial = e->literal;
            it->second.declared = true;
            it->second.line = lineNo;
            return true;
        }
        auto e = parseExpression(valueText, lineNo, context);
        if (!e) return false;
        Instr s;
        s.kind = Instr::Kind::Set;
        s.line = lineNo;
        s.var = var;
        // Compound assignment is rewritten as an ordinary one, so the type check needs no special
        // case. The value stays a single operand: with $x at 4, `$x *= 1 + 2` is 4 * (1 + 2) = 12.
        if (op != "=") {
            Expr v;
            v.op = Op::Variable;
            v.name = var;
            v.line = lineNo;
            Expr combined;
            combined.line = lineNo;
            combined.op = op == "+=" ? Op::Add : op == "-=" ? Op::Sub : op == "*=" ? Op::Mul : op == "/=" ? Op::Div : Op::Mod;
            combined.args.push_back(std::move(v));
            combined.args.push_back(std::move(*e));
            s.expr = std::move(combined);
        } else {
            s.expr = std::move(*e);
        }
        code.push_back(std::move(s));
        return true;
    }

    if (keyword == "jump") {
        Instr j;
        j.kind = Instr::Kind::Jump;
        j.line = lineNo;
        // A target in braces is worked out when the script runs, so it is not checked against the
        // node names; the type check only asks for a string.
        if (startsWith(args, "{") && !args.empty() && args.back() == '}') {
            auto e = parseExpression(args.substr(1, args.size() - 2), lineNo, context);
            if (!e) return false;
            j.dynamic = true;
            j.expr = std::move(*e);
        } else if (isIdentifier(args)) {
            // Whether the node exists is left to checkJumps, as it may stand further down in the
            // source.
            j.node = std::string(args);
        } else {
            error(lineNo, context + ": expected a node name after jump");
            return false;
        }
        code.push_back(std::move(j));
        ends = true;
        return true;
    }
    if (keyword == "stop") {
        if (!args.empty()) error(lineNo, context + ": stop takes nothing after it");
        Instr s;
        s.kind = Instr::Kind::Stop;
        s.line = lineNo;
        code.push_back(std::move(s));
        ends = true;
        return true;
    }
    if (keyword == "if" || keyword == "elseif" || keyword == "else" || keyword == "endif") return true;  // handled elsewhere
    if (keyword == "call") {
        // <<call f(...)>>: a function called for what it does; its value is dropped.
        if (args.find('(') == std::string_view::npos && isIdentifier(args.substr(0, args.find_first_of(" \t")))) {
            error(lineNo, context + ": <<call>> calls a function, as in <<call f()>>; a room handler runs with <<run " +
                            quote(args) + ">>");
            return false;
        }
        auto e = parseExpression(args, lineNo, context);
        if (!e) return false;
        // Only the outermost operator counts, so `f() + 1` is refused while `(f())` is accepted.
        if (e->op != Op::Call) {
            error(lineNo, context + ": <<call>> takes a function call, as in <<call f()>>");
            return false;
        }
        Instr c;
        c.kind = Instr::Kind::Evaluate;
        c.line = lineNo;
        c.expr = std::move(*e);
        code.push_back(std::move(c));
        return true;
    }

    // Any other command goes to the host.
    Instr c;
    c.kind = Instr::Kind::Command;
    c.line = lineNo;
    c.tags = std::move(tail.tags);
    // The command's own name stays at the front of the text. Expressions in braces become parts of
    // it, as in a line.
    if (!parseText(inner, lineNo, c.text, nullptr, false, true)) return false;
    code.push_back(std::move(c));
    return true;
}

void Parser::parseTextLine(std::vector<Instr>& code) {
    // Advances before parsing, so a line that fails is not read a second time.
    const SrcLine l = _lines[_pos++];
    parseLineText(l.text, l.no, code);
}

void Parser::parseLineText(std::string_view text, int lineNo, std::vector<Instr>& code) {
    // Callers pass a text that is not empty, which makes reading its first character valid.
    if (text[0] == '#') {
        error(lineNo, "'" + quote(text) + "': a line of only #tags");
        return;
    }
    Instr in;
    in.kind = Instr::Kind::Line;
    in.line = lineNo;
    Tail tail;
    if (!parseText(text, lineNo, in.text, &tail, true, false)) return;
    if (in.text.parts.empty()) {
        error(lineNo, "'" + quote(text) + "': a line without text");
        return;
    }
    in.tags = std::move(tail.tags);
    checkMarkup(in.text, lineNo);
    noteLineIds(in.tags, lineNo);
    if (_options.speakers) {
        // An empty name means that there is nothing to look up. Without a list of speakers in the
        // options, names are accepted as they are.
        std::string speaker = writtenSpeaker(in.text);
        if (!speaker.empty() && !_options.speakers->find(speaker)) error(lineNo, "unknown speaker " + speaker);
    }
    if (tail.condition) {
        Instr j;
        j.kind = Instr::Kind::JumpIfFalse;
        j.line = lineNo;
        j.expr = std::move(tail.condition);
        // The jump goes to index n and the line to n + 1, so a false condition continues at n + 2.
        // With five instructions so far: jump at 5, line at 6, target 7.
        j.target = static_cast<int>(code.size()) + 2;
        code.push_back(std::move(j));
    }
    code.push_back(std::move(in));
}

void Parser::checkMarkup(const Text& text, int line) {
    bool any = false;
    // Only brackets in the script's own text matter, since a value never opens a marker. Text
    // without any skips the markup parser.
    for (const auto& p : text.parts) any = any || (!p.expr && p.literal.find_first_of("[]") != std::string::npos);
    if (!any) return;
    MarkupOptions options;
    // The values of the expressions are unknown while parsing, so they go in as placeholders and
    // only the structure is judged.
    options.check = true;
    auto result = parseMarkup(text.withPlaceholders(), options);
    if (!result.error.empty()) error(line, "markup: " + result.error);
}

void Parser::noteLineIds(const std::vector<std::string>& tags, int line) {
    int here = 0;
    for (const auto& t : tags) {
        // rfind from position 0 can match only at the start, so this is a test for the prefix. The
        // tags arrive without their #.
        if (t.rfind("line:", 0) != 0) continue;
        std::string id = t.substr(5);
        if (id.empty()) {
            error(line, "#line: without an id");
            continue;
        }
        if (++here > 1) {
            error(line, "a second #line: tag on one line");
            continue;
        }
        // The table covers the whole script, so ids must be unique across nodes, not just within
        // one. It keeps the first line that used an id, for the message.
        auto [it, fresh] = _lineIds.try_emplace(id, line);
        if (!fresh)
            error(line, "duplicate line id #line:" + id + " (first on line " + std::to_string(it->second) +
                            "): the memory of read lines would mix them up");
    }
}

// visited("X") of a node with "tracking: never" could never be true.
void Parser::checkTracking() {
    // A std::function, because the lambda has to call itself for the arguments.
    std::function<void(const Expr&)> walk = [&](const Expr& e) {
        if (e.op == Op::Call && (e.name == "visited" || e.name == "visited_count") && e.args.size() == 1 &&
            e.args[0].op == Op::Literal && e.args[0].literal.isString()) {
            // Only names written as string literals can be checked. A name that matches no node is
            // passed over here.
            const Node* n = _program->findNode(e.args[0].literal.string());
            if (n && !n->tracked)
                error(e.line, e.name + "(\"" + n->title + "\"): node " + n->title +
                                  " has tracking: never, so its visits are not counted");
        }
        for (const auto& a : e.args) walk(a);
    };
    auto text = [&](const Text& t) {
        for (const auto& p : t.parts)
            if (p.expr) walk(*p.expr);
    };
    for (const auto& node : _program->_nodes)
        for (const auto& in : node.code) {
            if (in.expr) walk(*in.expr);
            text(in.text);
            for (const auto& o : in.options) {
                text(o.text);
                if (o.condition) walk(*o.condition);
            }
        }
}

// --- types ---------------------------------------------------------------------------------------

namespace {

// Works out the type of every expression and notes it in the tree. It runs in two modes: silent
// passes that settle the types of undeclared variables, then one pass that reports. A variable's
// type goes from unknown to known once and is never changed, so repeated passes come to rest.
class TypeChecker {
public:
    TypeChecker(std::unordered_map<std::string, VariableInfo>& vars, const FunctionLibrary* library,
                std::function<void(int, std::string)> report)
        : _vars(vars), _library(library), _report(std::move(report)) {}

    // Set when a variable gets its type. The caller clears it before a pass, to see whether
    // another one is worthwhile.
    bool changed = false;
    // While false, fail() does nothing, because an early pass may still meet unknown types that a
    // later one settles.
    bool reporting = false;

    Type varType(const std::string& name, int line) {
        // Looking a variable up also enters it in the table, with the line of its first use, so
        // undeclared variables become part of the program.
        auto [it, fresh] = _vars.try_emplace(name);
        if (fresh) it->second.line = line;
        return it->second.type;
    }
    void setVarType(const std::string& name, Type t) {
        auto& v = _vars[name];
        // The first use that fixes a type wins; a later use that disagrees is reported as an error
        // by the expression it stands in.
        if (v.type == Type::Unknown && t != Type::Unknown) {
            v.type = t;
            v.initial = Value::defaultOf(t);
            changed = true;
        }
    }
    void fail(int line, std::string message) {
        if (reporting) _report(line, std::move(message));
    }

    // Works out the type of `e`, using `expected` to settle variables whose type is not known yet.
    Type infer(Expr& e, Type expected) {
        // `expected` is a hint, not a demand: it gives a type to a variable that has none, and the
        // caller compares the result with what it needs. Unknown is returned when the type is not
        // settled, and callers take it as no mismatch, to avoid errors that only follow from
        // another.
        switch (e.op) {
            case Op::Literal: return e.type = e.literal.type();
            case Op::Variable: {
                Type t = varType(e.name, e.line);
                if (t == Type::Unknown && expected != Type::Unknown) {
                    setVarType(e.name, expected);
                    t = expected;
                }
                // The order of the tests matters: a name goes into the set only while reporting,
                // so each variable is reported once and the silent passes do not use up its
                // message.
                if (t == Type::Unknown && reporting && _unknownReported.insert(e.name).second)
                    fail(e.line, "cannot tell the type of $" + e.name + ": declare it with <<declare $" + e.name +
                                     " = value>>");
                return e.type = t;
            }
            case Op::Call: {
                const FunctionSignature* f = findFunction(e.name, _library);
                if (!f) {
                    // The arguments are still visited, so that mistakes inside them show up as
                    // well.
                    for (auto& a : e.args) infer(a, Type::Unknown);
                    fail(e.line, "unknown function " + e.name + "()");
                    return e.type = Type::Unknown;
                }
                if (e.args.size() != f->params.size()) {
                    fail(e.line, std::string(f->name) + "() takes " + std::to_string(f->params.size()) +
                                     " argument" + (f->params.size() == 1 ? "" : "s") + ", not " +
                                     std::to_string(e.args.size()));
                }
                for (size_t i = 0; i < e.args.size(); ++i) {
                    // Arguments beyond the signature are looked at without a wanted type; the
                    // wrong count has been reported above.
                    Type want = i < f->params.size() ? f->params[i] : Type::Unknown;
                    Type got = infer(e.args[i], want);
                    if (want != Type::Unknown && got != Type::Unknown && got != want)
                        fail(e.line, std::string(f->name) + "() wants a " + std::string(typeName(want)) +
                                         " as argument " + std::to_string(i + 1) + ", not a " +
                                         std::string(typeName(got)));
                }
                if (f->name == "format" && reporting && !e.args.empty() && e.args[0].op == Op::Literal &&
                    e.args[0].literal.isString()) {
                    std::string why;
                    // A literal format is tried on a number, so a mistake in it shows when the
                    // script is parsed. A format computed at run time is not covered.
                    if (!formatValue(e.args[0].literal.string(), Value(0.0), &why)) fail(e.line, "format(): " + why);
                }
                return e.type = f->result;
            }
            case Op::Neg: return e.type = operands(e, Type::Number, Type::Number);
            case Op::Not: return e.type = operands(e, Type::Bool, Type::Bool);
            case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod:
                return e.type = operands(e, Type::Number, Type::Number);
            case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge:
                return e.type = operands(e, Type::Number, Type::Bool);
            case Op::And: case Op::Or: case Op::Xor:
                return e.type = operands(e, Type::Bool, Type::Bool);
            case Op::Add: {
                // + gives a number or a string, so a wanted Bool is no help in settling its
                // operands.
                Type hint = (expected == Type::Number || expected == Type::String) ? expected : Type::Unknown;
                Type a = infer(e.args[0], hint);
                Type b = infer(e.args[1], a != Type::Unknown ? a : hint);
                // The type found on one side is carried to the other. In `$a + "x"` the first look
                // at $a finds nothing, the string gives String, and the second look settles $a.
                if (a == Type::Unknown && b != Type::Unknown) a = infer(e.args[0], b);
                // Two Bools agree with each other but still cannot be added.
                if (a != Type::Unknown && b != Type::Unknown && (a != b || a == Type::Bool)) {
                    fail(e.line, "type error: + needs two numbers or two strings, not a " +
                                     std::string(typeName(a)) + " and a " + std::string(typeName(b)));
                    return e.type = Type::Unknown;  // no second error about the same mistake
                }
                return e.type = (a != Type::Unknown ? a : b);
            }
            case Op::Eq: case Op::Ne: {
                Type a = infer(e.args[0], Type::Unknown);
                // Types are carried across in both directions, so `$flag == true` makes $flag a
                // Bool. If neither side is known, this pass settles nothing.
                Type b = infer(e.args[1], a);
                if (a == Type::Unknown && b != Type::Unknown) a = infer(e.args[0], b);
                if (a != Type::Unknown && b != Type::Unknown && a != b)
                    fail(e.line, "type error: " + std::string(opText(e.op)) + " compares a " +
                                     std::string(typeName(a)) + " with a " + std::string(typeName(b)));
                return e.type = Type::Bool;
            }
        }
        return Type::Unknown;
    }

    // Returns the operator's own result type even after a mismatch, so the expression around it
    // does not complain about the same mistake again.
    Type operands(Expr& e, Type want, Type result) {
        for (auto& a : e.args) {
            Type t = infer(a, want);
            if (t != Type::Unknown && t != want)
                fail(e.line, "type error: " + std::string(opText(e.op)) + " needs a " + std::string(typeName(want)) +
                                 ", not a " + std::string(typeName(t)));
        }
        return result;
    }

    // Offers the wanted type as a hint first, so an undeclared variable used as a condition
    // becomes a Bool, and then insists on it.
    void expect(Expr& e, Type want, std::string_view what) {
        Type t = infer(e, want);
        if (t != Type::Unknown && t != want)
            fail(e.line, "type error: " + std::string(what) + " must be a " + std::string(typeName(want)) +
                             ", not a " + std::string(typeName(t)));
    }

    void text(Text& t) {
        for (auto& p : t.parts)
            if (p.expr) infer(*p.expr, Type::Unknown);
    }

    void instr(Instr& in) {
        switch (in.kind) {
            case Instr::Kind::Line:
            case Instr::Kind::Command: text(in.text); break;
            case Instr::Kind::Set: {
                // The variable's type serves as the hint for the value, so knowledge flows both
                // ways: `<<set $x = $gold>>` settles $x from $gold, or $gold from $x.
                Type v = varType(in.var, in.line);
                Type t = infer(*in.expr, v);
                if (v == Type::Unknown && t != Type::Unknown) setVarType(in.var, t);
                else if (v != Type::Unknown && t != Type::Unknown && v != t)
                    fail(in.line, "type error: $" + in.var + " is a " + std::string(typeName(v)) +
                                      " and cannot be set to a " + std::string(typeName(t)));
                else if (v == Type::Unknown && t == Type::Unknown && reporting && _unknownReported.insert(in.var).second)
                    fail(in.line, "cannot tell the type of $" + in.var + ": declare it with <<declare $" + in.var +
                                      " = value>>");
                break;
            }
            case Instr::Kind::Options:
                for (auto& o : in.options) {
                    text(o.text);
                    if (o.condition) expect(*o.condition, Type::Bool, "an option's condition");
                }
                break;
            case Instr::Kind::JumpIfFalse:
                if (in.expr) expect(*in.expr, Type::Bool, "a condition");
                break;
            case Instr::Kind::Jump:
                if (in.dynamic && in.expr) expect(*in.expr, Type::String, "a jump target");
                break;
            case Instr::Kind::Evaluate:
                if (in.expr) infer(*in.expr, Type::Unknown);
                break;
            default: break;
        }
    }

private:
    // The program's own variable table, changed in place.
    std::unordered_map<std::string, VariableInfo>& _vars;
    const FunctionLibrary* _library;
    std::function<void(int, std::string)> _report;
    // Shared by infer() and instr(), so a variable without a type gives one message however often
    // it is used.
    std::set<std::string> _unknownReported;
};

}  // namespace

void Parser::checkTypes() {
    auto& vars = _program->_variables;
    // Declared types come first and therefore outrank any use.
    vars = _declared;
    TypeChecker checker(vars, _options.functions,
                        [this](int line, std::string message) { error(line, std::move(message)); });
    // Settle the types of undeclared variables from how they are used, then check everything.
    auto pass = [&] {
        for (auto* list : {&_program->_nodes, &_duplicates})
            for (auto& node : *list)
                for (auto& in : node.code) checker.instr(in);
    };
    // One pass may not be enough. With $a = $b, $b = $c and $c = 1 in this order, the first pass
    // settles $c, the second $b, the third $a, and the fourth finds nothing new and stops. The cap
    // bounds the work.
    for (int round = 0; round < 64; ++round) {
        checker.changed = false;
        pass();
        if (!checker.changed) break;
    }
    // Only now is a type that is still unknown really an error.
    checker.reporting = true;
    pass();
    for (auto& [name, info] : vars)
        if (!info.declared) info.initial = Value::defaultOf(info.type);
}

void Parser::checkJumps() {
    // Runs after all nodes are in the index, so jumps to later nodes are found. Computed targets
    // are left out.
    for (const auto& node : _program->_nodes)
        for (const auto& in : node.code)
            if (in.kind == Instr::Kind::Jump && !in.dynamic && !_program->findNode(in.node))
                error(in.line, "<<jump " + in.node + ">>: no node named " + in.node);
}

std::shared_ptr<Program> Parser::run(std::string_view source) {
    // Drops a UTF-8 byte order mark, which would otherwise stick to the first header name.
    if (startsWith(source, "\xEF\xBB\xBF")) source.remove_prefix(3);
    std::vector<SrcLine> all;
    {
        size_t start = 0;
        int no = 1;
        // With <= a source that ends in a line break yields one last empty line, and an empty
        // source yields a single one. The lines are views, so the source has to live as long as
        // they are used.
        while (start <= source.size()) {
            size_t nl = source.find('\n', start);
            if (nl == std::string_view::npos) nl = source.size();
            all.push_back(makeLine(source.substr(start, nl - start), no++));
            start = nl + 1;
        }
    }
    std::unordered_map<std::string, int> titleLines;
    size_t i = 0;
    while (i < all.size() && !full()) {
        const SrcLine& l = all[i];
        if (l.blank) { ++i; continue; }
        if (!validUtf8(l.text)) {
            error(l.no, "not valid UTF-8 text");
            ++i;
            continue;
        }
        // A line of tags outside any node belongs to the file as a whole.
        if (l.text[0] == '#') {
            std::vector<std::string> tags;
            if (parseTags(l.text, l.no, tags))
                for (auto& t : tags) _program->_fileTags.push_back(std::move(t));
            ++i;
            continue;
        }
        // Headers up to "---".
        Node node;
        int nodeStart = l.no;
        bool bodyFound = false;
        while (i < all.size()) {
            const SrcLine& h = all[i];
            if (h.blank) { ++i; continue; }
            if (h.text == "---") { bodyFound = true; ++i; break; }
            // Left unread here, because the missing body is reported below and the line skipped
            // there.
            if (h.text == "===") break;
            size_t colon = h.text.find(':');
            std::string_view name = colon == std::string_view::npos ? std::string_view() : trim(h.text.substr(0, colon));
            // Header names have to begin with an ASCII character, although titles may be written
            // in any script.
            bool nameOk = !name.empty() && isIdentifier(name) && (unsigned char)name[0] < 0x80;
            if (!nameOk || !validUtf8(h.text)) {
                error(h.no, "'" + quote(h.text) + "': expected a header (name: value) or ---");
                ++i;
                continue;
            }
            // Only the first colon separates, so a value may contain more of them.
            std::string value(trim(h.text.substr(colon + 1)));
            if (name == "title") {
                if (!node.title.empty()) error(h.no, "a second title for node " + node.title);
                else if (!isIdentifier(value))
                    error(h.no, "title '" + quote(value) +
                                    "': node titles hold only letters, digits and _ and do not start with a digit");
                node.title = value;
                node.line = h.no;
            } else if (name == "tracking") {
                if (value == "never") node.tracked = false;
                else if (value != "always") error(h.no, "tracking: '" + quote(value) + "': always or never");
            } else if (name == "tags") {
                std::string_view rest = value;
                while (!rest.empty()) {
                    size_t sp = rest.find_first_of(" \t");
                    std::string_view word = rest.substr(0, sp);
                    // Two separators in a row give an empty word, which is left out.
                    if (!word.empty()) node.tags.emplace_back(word);
                    if (sp == std::string_view::npos) break;
                    rest = rest.substr(sp + 1);
                }
            }
            // Every header is kept as written, including those that were read above.
            node.headers.emplace_back(std::string(name), value);
            ++i;
        }
        if (node.title.empty()) {
            error(nodeStart, "a node without a title: header");
            // The parentheses and spaces make this a title no written jump can name, and the line
            // number keeps several untitled nodes apart.
            node.title = "(untitled line " + std::to_string(nodeStart) + ")";
            node.line = nodeStart;
        }
        if (!bodyFound) {
            error(nodeStart, "node " + node.title + " has no body: expected --- after its headers");
            if (i < all.size()) ++i;  // skip its "==="
            continue;
        }
        // Body up to "===".
        size_t bodyStart = i;
        while (i < all.size() && !(all[i].text == "===" )) ++i;
        bool closed = i < all.size();
        if (!closed) error(node.line, "node " + node.title + " is not closed with ===");
        // parseBlock works on this copy of the body alone, so it cannot run on into the next node.
        _lines.assign(all.begin() + static_cast<long>(bodyStart), all.begin() + static_cast<long>(i));
        if (closed) ++i;

        auto [it, fresh] = titleLines.try_emplace(node.title, node.line);
        if (!fresh)
            error(node.line, "duplicate node title " + node.title + " (first on line " + std::to_string(it->second) + ")");
        _pos = 0;
        // No indentation is below 0, so this call ends only when the lines are used up or the
        // error list is full.
        parseBlock(0, node.code, false, 0);
        if (fresh) {
            // The index maps a title to a position in _nodes, so the size has to be taken before
            // the push, and the title used before the node is moved away.
            _program->_index.emplace(node.title, static_cast<int>(_program->_nodes.size()));
            _program->_nodes.push_back(std::move(node));
        } else {
            _duplicates.push_back(std::move(node));  // still checked, so all its errors show at once
        }
    }
    // Reported only when nothing else is wrong; otherwise the other errors explain the lack of
    // nodes.
    if (_errors.empty() && _program->_nodes.empty()) error(1, "the script has no nodes");
    // These checks need the complete set of nodes. Each is skipped once the error list is full.
    if (!full()) checkJumps();
    if (!full()) checkTypes();
    if (!full()) checkTracking();
    // A program is handed out only if no error was recorded, so whoever gets one need not look for
    // half-read nodes.
    if (!_errors.empty()) return nullptr;
    return _program;
}

// --- public entry points -------------------------------------------------------------------------

std::string ParseResult::errorText() const {
    std::string out;
    for (const auto& e : errors) out += e.toString() + "\n";
    return out;
}

ParseResult parse(std::string_view source, std::string_view fileName, const ParseOptions& options) {
    ParseResult result;
    // The parser writes straight into result.errors, which is why the result is created first.
    Parser parser(fileName, options, result.errors);
    result.program = parser.run(source);
    // The checks at the end add errors for early lines after those for later ones, so the list is
    // put in line order. The stable sort keeps errors on the same line in the order in which they
    // were found.
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const Error& a, const Error& b) { return a.line < b.line; });
    return result;
}

ParseResult parseFile(const std::filesystem::path& path, const ParseOptions& options) {
    // Binary mode leaves the bytes as they are on every platform; makeLine takes care of CRLF line
    // ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult r;
        r.errors.push_back({path.filename().string(), 0, "cannot open " + path.string()});
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The parser's views point into this temporary string, which lives until the call is over.
    // Messages carry the bare file name, without its directory.
    return parse(ss.str(), path.filename().string(), options);
}

}  // namespace ke::dialogue
