#pragma once
// Functions that scripts call in expressions: the language's own (visited, random_range, format...)
// and those the host adds. A host function has a name, a result type and typed parameters; the
// parser checks every call against them, the flowchart calls the body.
//
//   ke::dialogue::FunctionLibrary lib;
//   lib.add("has_item", Type::Bool, {Type::String}, [](const auto& args) {
//       return Value(gameData.HasItem(args[0].string()));
//   });
//   ParseOptions options;
//   options.functions = &lib;  // the program keeps the pointer: the library must outlive it
//   auto script = parse(source, "Room.yarn", options);
//   // in the script: <<if has_item("牢屋のカギ")>> ... and <<call has_item("x")>> for its effect
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue/Value.hpp"

namespace ke::dialogue {

struct FunctionSignature {
    std::string name;
    Type result = Type::Unknown;
    std::vector<Type> params;  // Unknown: any type
};

class FunctionLibrary {
public:
    // The body gets exactly the declared number of arguments, of the declared types.
    using Body = std::function<Value(const std::vector<Value>& args)>;
    struct Entry {
        FunctionSignature signature;
        Body body;
    };

    // False, changing nothing, for a name that is not an identifier, is a built-in function or
    // is already in the library, or for a result type that is not known.
    bool add(std::string name, Type result, std::vector<Type> params, Body body);
    const Entry* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

// The language's own functions; nullptr for any other name.
const FunctionSignature* builtinFunction(std::string_view name);

}  // namespace ke::dialogue
