#include "game/dialogue/DialogueFunctions.hpp"

#include <string>

#include "game/save/SaveDataManager.hpp"

namespace {
using ke::dialogue::Type;
using ke::dialogue::Value;

// One test of the story state, false while there is none.
template <typename Test>
ke::dialogue::FunctionLibrary::Body storyTest(Test test) {
    return [test](const std::vector<Value>& args) {
        auto* save = SaveDataManager::InstanceIfPresent();
        if (!save || !save->IsReady()) return Value(false);
        return Value(test(save->GameData(), args[0].string()));
    };
}
}  // namespace

const ke::dialogue::FunctionLibrary& DialogueFunctions() {
    static const ke::dialogue::FunctionLibrary library = [] {
        ke::dialogue::FunctionLibrary lib;
        lib.add("has_item", Type::Bool, {Type::String},
                storyTest([](const GameData& d, const std::string& name) { return d.HasItem(name); }));
        lib.add("quest_done", Type::Bool, {Type::String},
                storyTest([](const GameData& d, const std::string& name) { return d.HasCompletedQuest(name); }));
        lib.add("has_event", Type::Bool, {Type::String},
                storyTest([](const GameData& d, const std::string& name) { return d.HasEvent(name); }));
        return lib;
    }();
    return library;
}
