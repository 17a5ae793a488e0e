/*
 * Holds the signatures of the built-in functions and keeps the host's functions in a list beside
 * them. Registration goes through add, which asks isName, the built-in table and find before it
 * stores anything, so one name never stands for two functions. Lookups are linear and hand out
 * pointers into the stored data.
 */
#include "engine/dialogue/Functions.hpp"

namespace ke::dialogue {

const FunctionSignature* builtinFunction(std::string_view name) {
    static const std::vector<FunctionSignature> table = {
        {"visited", Type::Bool, {Type::String}},
        {"visited_count", Type::Number, {Type::String}},
        {"random", Type::Number, {}},
        {"random_range", Type::Number, {Type::Number, Type::Number}},
        {"dice", Type::Number, {Type::Number}},
        {"round", Type::Number, {Type::Number}},
        {"round_places", Type::Number, {Type::Number, Type::Number}},
        {"floor", Type::Number, {Type::Number}},
        {"ceil", Type::Number, {Type::Number}},
        {"inc", Type::Number, {Type::Number}},
        {"dec", Type::Number, {Type::Number}},
        {"decimal", Type::Number, {Type::Number}},
        {"int", Type::Number, {Type::Number}},
        {"string", Type::String, {Type::Unknown}},
        {"number", Type::Number, {Type::Unknown}},
        {"bool", Type::Bool, {Type::Unknown}},
        {"format_invariant", Type::String, {Type::Number}},
        {"format", Type::String, {Type::String, Type::Unknown}},
    };
    // The table is static, so a caller may keep the returned pointer.
    for (const auto& f : table)
        if (f.name == name) return &f;
    return nullptr;
}

namespace {
bool isName(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so a Japanese name in UTF-8 is accepted without decoding it.
        if (!(u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return s != "true" && s != "false" && s != "not" && s != "and" && s != "or" && s != "xor";
}
}  // namespace

bool FunctionLibrary::add(std::string name, Type result, std::vector<Type> params, Body body) {
    // An empty body is refused too. A parameter may be Type::Unknown, a result may not.
    if (!isName(name) || builtinFunction(name) || find(name) || result == Type::Unknown || !body) return false;
    // push_back may move the entries: a pointer from an earlier find does not survive a successful
    // add.
    _entries.push_back({{std::move(name), result, std::move(params)}, std::move(body)});
    return true;
}

const FunctionLibrary::Entry* FunctionLibrary::find(std::string_view name) const {
    for (const auto& e : _entries)
        if (e.signature.name == name) return &e;
    return nullptr;
}

}  // namespace ke::dialogue
