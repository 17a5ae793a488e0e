// Driver commands that write the save records the way the game does, for the crash-safety test
// of the saves (tests/crash) and for checking saves by hand.
#include <algorithm>
#include <string>

#include "app/Driver.hpp"
#include "game/save/SaveDataManager.hpp"

namespace {
using R = Driver::Result;
constexpr const char* STAMP = "Stamp_";
bool stamped(const std::string& s) { return s.rfind(STAMP, 0) == 0; }
}  // namespace

void RegisterSaveDriverCommands() {
    // save_stamp K: replaces the stamp quest and item of the story record with "Stamp_K" (other
    // quests and items stay), sets the settings from K (music volume K%101/100, sound volume K%7/6)
    // and saves the story record, then the settings. The answer comes after both are on disk.
    Driver::AddCommand("save_stamp", "save_stamp K", [](Driver&, const Driver::Args& a) {
        double k;
        if (a.empty() || !Driver::ParseNumber(a[0], k) || k < 0 || k > 1e9 || k != static_cast<double>(static_cast<long>(k)))
            return R::Fail("save_stamp needs a whole number from 0");
        auto* s = SaveDataManager::InstanceIfPresent();
        if (!s || !s->IsReady()) return R::Fail("the save data is not loaded yet");
        long n = static_cast<long>(k);
        std::string stamp = STAMP + std::to_string(n);
        auto& g = s->GameData();
        std::erase_if(g.QuestData, [](auto& q) { return stamped(q.first); });
        g.CompleteQuest(stamp);
        std::erase_if(g.ItemData, stamped);
        g.AddItem(stamp);
        if (!g.Save()) return R::Fail("the story record could not be saved");
        auto& c = s->ConfigData();
        c.SetBgmVolume(static_cast<float>(n % 101) / 100.0f);
        c.SetSeVolume(static_cast<float>(n % 7) / 6.0f);
        if (!c.Save()) return R::Fail("the settings could not be saved");
        return R::Ok();
    });
}
