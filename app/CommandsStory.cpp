// Driver commands that set the story progress the way playing would have left it: completed
// quests, items held, story events and the playable character. Scenario scripts use them before
// a goto, so a room starts in the story state under test. Each change is saved at once, as the
// game saves it.
#include <algorithm>
#include <string>

#include "app/Driver.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
using R = Driver::Result;

template <class Table>
bool known(const Table& table, const std::string& name) {
    return std::any_of(table.begin(), table.end(), [&](const char* n) { return name == n; });
}

// Runs `change` on the loaded story record and saves it.
template <class F>
R change(const Driver::Args& a, const char* what, F f) {
    if (a.empty()) return R::Fail(std::string(what) + " needs a name");
    auto* s = SaveDataManager::InstanceIfPresent();
    if (!s || !s->IsReady()) return R::Fail("the save data is not loaded yet");
    std::string error = f(s->GameData(), a[0]);
    if (!error.empty()) return R::Fail(error);
    if (!s->GameData().Save()) return R::Fail("the story record could not be saved");
    return R::Ok();
}
}  // namespace

void RegisterStoryDriverCommands() {
    Driver::AddCommand("set_quest", "set_quest QUEST", [](Driver&, const Driver::Args& a) {
        return change(a, "set_quest", [](GameData& g, const std::string& n) -> std::string {
            if (!known(QuestName::All, n)) return "no quest named " + n;
            g.CompleteQuest(n);
            return {};
        });
    });
    Driver::AddCommand("set_item", "set_item ITEM", [](Driver&, const Driver::Args& a) {
        return change(a, "set_item", [](GameData& g, const std::string& n) -> std::string {
            if (!known(ItemName::All, n)) return "no item named " + n;
            if (!g.HasItem(n)) g.AddItem(n);
            return {};
        });
    });
    Driver::AddCommand("set_event", "set_event EVENT", [](Driver&, const Driver::Args& a) {
        return change(a, "set_event", [](GameData& g, const std::string& n) -> std::string {
            if (!known(EventName::All, n)) return "no story event named " + n;
            if (!g.HasEvent(n)) g.AddEvent(n);
            return {};
        });
    });
    Driver::AddCommand("clear_event", "clear_event EVENT", [](Driver&, const Driver::Args& a) {
        return change(a, "clear_event", [](GameData& g, const std::string& n) -> std::string {
            if (!known(EventName::All, n)) return "no story event named " + n;
            g.RemoveEvent(n);
            return {};
        });
    });
    Driver::AddCommand("set_character", "set_character Hero|NakedHero|Fighter|NakedFighter", [](Driver&, const Driver::Args& a) {
        return change(a, "set_character", [](GameData& g, const std::string& n) -> std::string {
            if (!known(PlayableCharacter::All, n)) return "no playable character named " + n;
            g.SetPlayableCharacter(n);
            return {};
        });
    });
}
