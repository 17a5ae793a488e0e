// Driver commands of the HUD, the item windows and the game-over screen:
//   select_item NAME           taps the row of NAME in the item selection, then presses use
//   cancel_item                presses cancel in the item selection
//   until gameover [ready] [TIMEOUT]   waits for the game-over screen (ready: until a tap restarts)
//   expect window NAME / expect no-window NAME   a window canvas ("ItemSelectCanvas") is open / not
//   uilab select | uilab give ITEM... | uilab gameover [MESSAGE]   development: open the selection,
//                              give items (saved with the next save), show a game over
// Buttons of these windows are pressed with `button NAME` (PushItemButton, PushItemPanelCloseButton,
// PushUseButton, PushCancelButton, TapPanel, PushMenuOpenButton, PushHintButton).
#include <algorithm>

#include "app/Driver.hpp"
#include "engine/core/Log.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/UIManager.hpp"

namespace {
using R = Driver::Result;

double timeoutAt(const Driver::Args& a, size_t i) {
    double t = Driver::DEFAULT_TIMEOUT;
    if (i < a.size()) Driver::ParseNumber(a[i], t);
    return t;
}

ItemSelectController* select() {
    auto* ui = UIManager::InstanceIfPresent();
    return ui ? ui->GetItemSelectController() : nullptr;
}
GameOverManager* gameOver() {
    auto* ui = UIManager::InstanceIfPresent();
    return ui ? ui->GetGameOverManager() : nullptr;
}

std::string joined(const std::vector<std::string>& names) {
    std::string s;
    for (auto& n : names) s += (s.empty() ? "" : ", ") + ("\"" + n + "\"");
    return s.empty() ? "none" : s;
}

R press(Driver& d, const std::string& name) {
    auto r = ButtonRegistry::Get().Press(name);
    if (!r.ok) return R::Fail(r.message);
    d.RunFrames(1);
    return R::Ok();
}

R expectWindow(const Driver::Args& a, bool wanted) {
    if (a.empty()) return R::Fail("expect window needs a canvas name");
    auto* ui = UIManager::InstanceIfPresent();
    auto open = ui ? ui->OpenWindows() : std::vector<std::string>{};
    bool has = std::find(open.begin(), open.end(), a[0]) != open.end();
    if (has == wanted) return R::Ok();
    return R::Fail("expected window " + a[0] + (wanted ? " open" : " closed") + " (open: " + joined(open) + ")");
}
}  // namespace

void RegisterUiDriverCommands() {
    Driver::AddCommand("select_item", "select_item NAME", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("select_item needs an item name");
        auto* s = select();
        if (!s || !s->IsShown()) return R::Fail("select_item: the item selection is not open");
        ke::GameObject* row = s->Row(a[0]);
        if (!row) return R::Fail("select_item: no row \"" + a[0] + "\" (rows: " + joined(s->RowNames()) + ")");
        auto* rect = row->getComponent<ke::UIRect>();
        d.Tap(rect->absolute().center());
        if (s->ToggledName() != a[0])
            return R::Fail("select_item: the tap on \"" + a[0] + "\" did not choose it (chosen: \"" + s->ToggledName() + "\")");
        return press(d, "PushUseButton");
    });
    Driver::AddCommand("cancel_item", "cancel_item", [](Driver& d, const Driver::Args&) {
        auto* s = select();
        if (!s || !s->IsShown()) return R::Fail("cancel_item: the item selection is not open");
        return press(d, "PushCancelButton");
    });
    Driver::AddCommand("until gameover", "until gameover [ready] [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        bool ready = !a.empty() && a[0] == "ready";
        double t = timeoutAt(a, ready ? 1 : 0);
        auto done = [ready] {
            auto* g = gameOver();
            return g && g->IsShown() && (!ready || g->CanTap());
        };
        if (d.RunUntil(done, t)) return R::Ok();
        return R::Fail(std::string("no game-over screen") + (ready ? " waiting for a tap" : "") + " after the timeout");
    });
    Driver::AddCommand("expect window", "expect window NAME", [](Driver&, const Driver::Args& a) { return expectWindow(a, true); });
    Driver::AddCommand("expect no-window", "expect no-window NAME", [](Driver&, const Driver::Args& a) { return expectWindow(a, false); });
    Driver::AddCommand("uilab", "uilab select | uilab give ITEM... | uilab gameover [MESSAGE]", [](Driver& d, const Driver::Args& a) {
        auto* ui = UIManager::InstanceIfPresent();
        if (!ui) return R::Fail("uilab: there is no UI manager");
        std::string what = a.empty() ? "" : a[0];
        if (what == "select") {
            ui->GetItemSelectController()->AddUseAction([] {
                ke::Log::line("uilab: used " + select()->SelectedItemName());
            });
            ui->GetItemSelectController()->Show();
        } else if (what == "give") {
            if (a.size() < 2) return R::Fail("uilab give needs item names");
            for (size_t i = 1; i < a.size(); ++i) ui->GetItemController()->AddItem(a[i]);
        } else if (what == "gameover") {
            std::string message = a.size() > 1 ? a[1] : "見張りの兵士に見つかってしまった";
            auto* g = ui->GetGameOverManager();
            g->SetInfo("UiLab", {0, 0}, CharacterDirection::DOWN, message);
            g->Show();
        } else {
            return R::Fail("uilab needs select, give or gameover");
        }
        d.RunFrames(1);
        return R::Ok();
    });
    // `button NAME` (app/CommandsTitle.cpp) presses the HUD's and the item windows' buttons too:
    // they are bound in the same registry.
}
