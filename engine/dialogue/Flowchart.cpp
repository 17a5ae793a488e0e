#include "engine/dialogue/Flowchart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.hpp"

namespace ke::dialogue {

namespace {
// Statements a block may run without giving the host anything before it is taken for an
// endless loop (for example two nodes that jump to each other and say nothing).
constexpr int kStepBudget = 100000;

std::string stripDollar(std::string_view name) {
    if (!name.empty() && name[0] == '$') name.remove_prefix(1);
    return std::string(name);
}

bool isInteger(double n) { return std::isfinite(n) && std::floor(n) == n; }
}  // namespace

Flowchart::Flowchart(std::shared_ptr<const Program> program) : _program(std::move(program)) {}

void Flowchart::setProgram(std::shared_ptr<const Program> program) {
    if (isExecuting()) stop();
    _program = std::move(program);
}

bool Flowchart::hasBlock(std::string_view name) const { return _program && _program->findNode(name); }

const std::string& Flowchart::executingBlock() const {
    static const std::string none;
    if (_state == Run::Idle || !_program || _node < 0) return none;
    return prog().nodes()[static_cast<size_t>(_node)].title;
}

Flowchart::State Flowchart::state() const {
    switch (_state) {
        case Run::Line: return State::Line;
        case Run::Options: return State::Options;
        case Run::Command: return State::Command;
        default: return State::Idle;
    }
}

bool Flowchart::execute(std::string_view block) {
    int index = _program ? _program->nodeIndex(block) : -1;
    if (index < 0) {
        Log::error((_program ? _program->fileName() : std::string("flowchart")) + ": no block named " + std::string(block));
        return false;
    }
    _lastError.reset();
    _options.clear();
    _optionTargets.clear();
    enterNode(index);
    run();
    return true;
}

void Flowchart::enterNode(int index) {
    _node = index;
    _pc = 0;
    _state = Run::Running;
    if (_listener) _listener->onBlockStarted(*this, prog().nodes()[static_cast<size_t>(index)].title);
}

void Flowchart::leaveNode() {
    if (_node < 0) return;
    const Node& node = prog().nodes()[static_cast<size_t>(_node)];
    if (node.tracked) ++_visits[node.title];
}

void Flowchart::finish() {
    _state = Run::Idle;
    _options.clear();
    _optionTargets.clear();
    if (_listener) _listener->onFinished(*this);
}

void Flowchart::stop() {
    if (_state == Run::Idle) return;
    finish();
}

void Flowchart::fail(int line, std::string message) {
    _lastError = Error{_program ? _program->fileName() : std::string(), line, std::move(message)};
    Log::error(_lastError->toString());
    finish();
}

bool Flowchart::advance() {
    if (_state != Run::Line && _state != Run::Command) return false;
    _state = Run::Running;
    run();
    return true;
}

bool Flowchart::choose(size_t index) {
    if (_state != Run::Options || index >= _options.size() || !_options[index].available) return false;
    _pc = static_cast<size_t>(_optionTargets[index]);
    _options.clear();
    _optionTargets.clear();
    _state = Run::Running;
    run();
    return true;
}

void Flowchart::run() {
    // A listener that calls advance/choose/execute while it is notified only changes the state;
    // this loop, further up the stack, carries on from there.
    if (_inRun) return;
    _inRun = true;
    std::shared_ptr<const Program> keep = _program;
    int budget = kStepBudget;
    int lastLine = 0;
    while (_state == Run::Running) {
        if (--budget < 0) {
            fail(lastLine, "block " + executingBlock() + " ran " + std::to_string(kStepBudget) +
                               " statements without a line or a choice: an endless loop?");
            budget = kStepBudget;  // a listener may have started another block
            continue;
        }
        const Node& node = prog().nodes()[static_cast<size_t>(_node)];
        if (_pc >= node.code.size()) {
            leaveNode();
            finish();  // a listener may start the next block from here: the loop goes on with it
            continue;
        }
        const Instr& in = node.code[_pc++];
        lastLine = in.line;
        _evalFailed = false;
        switch (in.kind) {
            case Instr::Kind::Line: {
                Line l;
                MarkedText marked = evalMarked(in.text, in.line);
                if (_evalFailed) break;
                l.text = std::move(marked.text);
                l.attributes = std::move(marked.attributes);
                const MarkupAttribute* named = nullptr;
                for (const auto& a : l.attributes)
                    if (a.name == "character" && a.property("name")) named = &a;
                if (named) {
                    // [character name="兵士"]兵士: [/character]: the speaker and where the body starts
                    // as the script says.
                    l.speaker = named->property("name")->toString();
                    int end = named->position + named->length;
                    size_t at = 0;
                    for (int cp = 0; at < l.text.size(); ++at)
                        if ((static_cast<unsigned char>(l.text[at]) & 0xC0) != 0x80 && cp++ == end) break;
                    l.body = l.text.substr(at);
                    l.bodyAttributes = shiftAttributes(l.attributes, end);
                } else if (auto split = splitSpeaker(l.text); !split.speaker.empty()) {
                    l.speaker = std::move(split.speaker);
                    l.body = std::move(split.body);
                    // "兵士: " as code points, the range of the character attribute.
                    int nameLength = 0;
                    for (size_t k = 0; k < l.text.size() - l.body.size(); ++k)
                        if ((static_cast<unsigned char>(l.text[k]) & 0xC0) != 0x80) ++nameLength;
                    l.bodyAttributes = shiftAttributes(l.attributes, nameLength);
                    MarkupAttribute character{"character", 0, nameLength, {{"name", Value(l.speaker)}}};
                    l.attributes.insert(l.attributes.begin(), std::move(character));
                } else {
                    l.body = l.text;
                    l.bodyAttributes = l.attributes;
                }
                l.tags = in.tags;
                for (const auto& t : l.tags)
                    if (t.rfind("line:", 0) == 0) l.id = t.substr(5);
                l.block = node.title;
                l.sourceLine = in.line;
                _line = std::move(l);
                _state = Run::Line;
                if (_listener) _listener->onLine(*this, _line);
                break;
            }
            case Instr::Kind::Command: {
                Command c;
                c.text = evalText(in.text);
                if (_evalFailed) break;
                auto words = splitCommand(c.text);
                if (!words.empty()) {
                    c.name = words[0];
                    c.args.assign(words.begin() + 1, words.end());
                }
                c.tags = in.tags;
                c.block = node.title;
                c.sourceLine = in.line;
                _command = std::move(c);
                _state = Run::Command;
                if (_listener) _listener->onCommand(*this, _command);
                break;
            }
            case Instr::Kind::Set: {
                Value v = eval(*in.expr);
                if (_evalFailed) break;
                _vars[in.var] = std::move(v);
                break;
            }
            case Instr::Kind::Options: {
                std::vector<Option> options;
                std::vector<int> targets;
                for (const auto& item : in.options) {
                    Option o;
                    MarkedText marked = evalMarked(item.text, item.line);
                    o.text = std::move(marked.text);
                    o.attributes = std::move(marked.attributes);
                    o.available = !item.condition || eval(*item.condition).toBool();
                    o.tags = item.tags;
                    for (const auto& t : o.tags)
                        if (t.rfind("line:", 0) == 0) o.id = t.substr(5);
                    o.sourceLine = item.line;
                    options.push_back(std::move(o));
                    targets.push_back(item.target);
                }
                if (_evalFailed) break;
                _options = std::move(options);
                _optionTargets = std::move(targets);
                _state = Run::Options;
                if (_listener) _listener->onOptions(*this, _options);
                break;
            }
            case Instr::Kind::JumpIfFalse: {
                bool cond = eval(*in.expr).toBool();
                if (_evalFailed) break;
                if (!cond) _pc = static_cast<size_t>(in.target);
                break;
            }
            case Instr::Kind::Goto: _pc = static_cast<size_t>(in.target); break;
            case Instr::Kind::Jump: {
                std::string target = in.node;
                if (in.dynamic) {
                    target = eval(*in.expr).toString();
                    if (_evalFailed) break;
                }
                int index = prog().nodeIndex(target);
                if (index < 0) {
                    fail(in.line, "<<jump " + target + ">>: no node named " + target);
                    break;
                }
                leaveNode();
                enterNode(index);
                break;
            }
            case Instr::Kind::Stop:
                leaveNode();
                finish();
                break;
            case Instr::Kind::Evaluate:
                eval(*in.expr);
                break;
        }
    }
    _inRun = false;
}

std::string Flowchart::evalText(const Text& t) {
    std::string out;
    for (const auto& p : t.parts) {
        if (p.expr) out += eval(*p.expr).toString();
        else out += p.literal;
    }
    return out;
}

MarkedText Flowchart::evalMarked(const Text& t, int line) {
    bool markup = false;
    for (const auto& p : t.parts) markup = markup || (!p.expr && p.literal.find_first_of("[]") != std::string::npos);
    if (!markup) return MarkedText{evalText(t), {}};
    std::vector<Value> values;
    for (const auto& p : t.parts)
        if (p.expr) values.push_back(eval(*p.expr));
    if (_evalFailed) return {};
    MarkupOptions options;
    options.locale = _locale;
    options.values = values;
    auto result = parseMarkup(t.withPlaceholders(), options);
    if (!result.error.empty())
        Log::error(Error{_program ? _program->fileName() : std::string(), line, "markup: " + result.error}.toString());
    return std::move(result.marked);
}

double Flowchart::random01() {
    // splitmix64: small, fast and the same on every platform, so seeded runs repeat exactly.
    uint64_t z = (_rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

Value Flowchart::eval(const Expr& e) {
    if (_evalFailed) return Value(false);
    switch (e.op) {
        case Op::Literal: return e.literal;
        case Op::Variable: {
            auto it = _vars.find(e.name);
            if (it != _vars.end()) return it->second;
            const VariableInfo* info = prog().variable(e.name);
            return info ? info->initial : Value::defaultOf(e.type);
        }
        case Op::Call: return call(e);
        case Op::Neg: return Value(-eval(e.args[0]).toNumber());
        case Op::Not: return Value(!eval(e.args[0]).toBool());
        default: break;
    }
    Value a = eval(e.args[0]);
    Value b = eval(e.args[1]);
    switch (e.op) {
        case Op::Add:
            if (a.isString() || b.isString()) return Value(a.toString() + b.toString());
            return Value(a.toNumber() + b.toNumber());
        case Op::Sub: return Value(a.toNumber() - b.toNumber());
        case Op::Mul: return Value(a.toNumber() * b.toNumber());
        case Op::Div: return Value(a.toNumber() / b.toNumber());
        case Op::Mod: return Value(std::fmod(a.toNumber(), b.toNumber()));
        case Op::Lt: return Value(a.toNumber() < b.toNumber());
        case Op::Gt: return Value(a.toNumber() > b.toNumber());
        case Op::Le: return Value(a.toNumber() <= b.toNumber());
        case Op::Ge: return Value(a.toNumber() >= b.toNumber());
        case Op::Eq: return Value(a == b);
        case Op::Ne: return Value(!(a == b));
        case Op::And: return Value(a.toBool() && b.toBool());
        case Op::Or: return Value(a.toBool() || b.toBool());
        case Op::Xor: return Value(a.toBool() != b.toBool());
        default: return Value(false);
    }
}

Value Flowchart::call(const Expr& e) {
    std::vector<Value> args;
    args.reserve(e.args.size());
    for (const auto& a : e.args) args.push_back(eval(a));
    auto num = [&](size_t i) { return i < args.size() ? args[i].toNumber() : 0.0; };
    const std::string& f = e.name;
    if (f == "visited") return Value(visitCount(args.at(0).toString()) > 0);
    if (f == "visited_count") return Value(visitCount(args.at(0).toString()));
    if (f == "random") {
        double r = Value::roundNumber(random01());
        if (r >= 1) r = std::nextafter(1.0f, 0.0f);
        return Value(r);
    }
    if (f == "random_range" || f == "dice") {
        double lo = f == "dice" ? 1 : std::trunc(num(0));
        double hi = f == "dice" ? std::trunc(num(0)) : std::trunc(num(1));
        if (!std::isfinite(lo) || !std::isfinite(hi)) return Value(0.0);
        if (hi < lo) std::swap(lo, hi);
        lo = std::clamp(lo, -2147483648.0, 2147483647.0);
        hi = std::clamp(hi, -2147483648.0, 2147483647.0);
        auto span = static_cast<uint64_t>(hi - lo) + 1;
        auto pick = static_cast<uint64_t>(random01() * static_cast<double>(span));
        if (pick >= span) pick = span - 1;
        return Value(lo + static_cast<double>(pick));
    }
    // The language rounds halves to even, as its host platform does.
    if (f == "round") return Value(std::nearbyint(num(0)));
    if (f == "round_places") {
        double places = std::clamp(std::trunc(num(1)), 0.0, 15.0);
        double scale = std::pow(10.0, places);
        return Value(std::nearbyint(num(0) * scale) / scale);
    }
    if (f == "floor") return Value(std::floor(num(0)));
    if (f == "ceil") return Value(std::ceil(num(0)));
    if (f == "inc") return Value(isInteger(num(0)) ? num(0) + 1 : std::ceil(num(0)));
    if (f == "dec") return Value(isInteger(num(0)) ? num(0) - 1 : std::floor(num(0)));
    if (f == "decimal") return Value(num(0) - std::trunc(num(0)));
    if (f == "int") return Value(std::trunc(num(0)));
    if (f == "string") return Value(args.at(0).toString());
    if (f == "format_invariant") return Value(Value::formatNumber(num(0)));
    if (f == "number") {
        bool ok = true;
        double n = args.at(0).toNumber(&ok);
        if (!ok) {
            fail(e.line, "number(\"" + args[0].toString() + "\"): not a number");
            _evalFailed = true;
        }
        return Value(n);
    }
    if (f == "bool") {
        bool ok = true;
        bool b = args.at(0).toBool(&ok);
        if (!ok) {
            fail(e.line, "bool(\"" + args[0].toString() + "\"): not true or false");
            _evalFailed = true;
        }
        return Value(b);
    }
    if (f == "format") {
        std::string why;
        auto text = formatValue(args.at(0).toString(), args.at(1), &why);
        if (!text) {
            fail(e.line, "format(\"" + args[0].toString() + "\"): " + why);
            _evalFailed = true;
            return Value(std::string());
        }
        return Value(std::move(*text));
    }
    if (const FunctionLibrary* library = prog().functions()) {
        if (const auto* fn = library->find(f)) {
            Value result = fn->body(args);
            if (result.type() != fn->signature.result) {
                fail(e.line, f + "() gave a " + std::string(typeName(result.type())) + ", not the " +
                                 std::string(typeName(fn->signature.result)) + " it declares");
                _evalFailed = true;
            }
            return result;
        }
    }
    fail(e.line, "unknown function " + f + "()");
    _evalFailed = true;
    return Value(false);
}

// --- variables and visits --------------------------------------------------------------------

bool Flowchart::setValue(std::string_view name, const Value& value) {
    std::string key = stripDollar(name);
    if (key.empty()) return false;
    if (_program) {
        const VariableInfo* info = _program->variable(key);
        if (info && info->type != Type::Unknown && info->type != value.type()) {
            Log::error(_program->fileName() + ": $" + key + " is a " + std::string(typeName(info->type)) +
                       " in the script; refusing a " + std::string(typeName(value.type())));
            return false;
        }
    }
    _vars[key] = value;
    return true;
}

std::optional<Value> Flowchart::value(std::string_view name) const {
    std::string key = stripDollar(name);
    auto it = _vars.find(key);
    if (it != _vars.end()) return it->second;
    if (_program)
        if (const VariableInfo* info = _program->variable(key)) return info->initial;
    return std::nullopt;
}

bool Flowchart::getBoolean(std::string_view name, bool fallback) const {
    auto v = value(name);
    return v && v->isBool() ? v->boolean() : fallback;
}

double Flowchart::getNumber(std::string_view name, double fallback) const {
    auto v = value(name);
    return v && v->isNumber() ? v->number() : fallback;
}

std::string Flowchart::getString(std::string_view name, std::string fallback) const {
    auto v = value(name);
    return v && v->isString() ? v->string() : fallback;
}

int Flowchart::visitCount(std::string_view block) const {
    auto it = _visits.find(std::string(block));
    return it == _visits.end() ? 0 : it->second;
}

void Flowchart::setVisitCount(std::string_view block, int count) { _visits[std::string(block)] = count; }

}  // namespace ke::dialogue
