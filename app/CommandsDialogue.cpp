// Driver commands of the talk dialogs: read lines and pick options the way a player does (taps
// on the say dialog and on the option buttons), wait for dialogue states, check the line shown.
//
//   advance                  tap the say dialog once: shows the whole line, or goes on
//   autoadvance on|off       from now on, tap each line once it has been typed out
//   read                     tap until the block has no more lines, a menu opens or control returns
//   choose TEXT|N            tap that option button (N counts from 1 over the options shown)
//   until dialogue|menu|control [TIMEOUT]
//   expect text SUBSTRING    the say dialog shows a line containing SUBSTRING
//   talk BLOCK               start a block of the current scene's flowchart (development scenes)
#include <string>

#include "app/Driver.hpp"
#include "engine/platform/App.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/ui/UI.hpp"
#include "game/characters/Player.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/dialogue/MenuDialogExtension.hpp"
#include "game/dialogue/SayDialogExtension.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/characters/PlayerManager.hpp"

bool TalkLabStartBlock(const std::string& block);  // game/devtools/TalkLab.cpp

namespace {
using R = Driver::Result;

TalkManager* talk() { return TalkManager::InstanceIfPresent(); }
SayDialogExtension* say() { return talk() ? talk()->SayDialog() : nullptr; }
MenuDialogExtension* menu() { return talk() ? talk()->MenuDialog() : nullptr; }

bool anyBlockExecuting() {
    for (auto* f : ke::SceneManager::instance().findObjectsOfType<FlowchartComponent>())
        if (f->HasExecutingBlocks()) return true;
    return false;
}
bool dialogueRunning() { return anyBlockExecuting() || (talk() && talk()->IsShowingMenu()); }
bool lineWaiting() { return say() && say()->HasLine() && say()->IsShowing(); }
bool menuOpen() { return menu() && menu()->IsShow() && !menu()->ShownOptions().empty(); }
bool playerHasControl() {
    auto* pm = PlayerManager::InstanceIfPresent();
    auto* p = pm ? pm->GetPlayer() : nullptr;
    return p && p->IsActive() && !dialogueRunning();
}

double timeout(const Driver::Args& a, size_t i) {
    double t = Driver::DEFAULT_TIMEOUT;
    if (i < a.size() && !Driver::ParseNumber(a[i], t)) t = Driver::DEFAULT_TIMEOUT;
    return t;
}

ke::Vec2 centreOf(ke::GameObject& o) {
    auto* r = o.getComponent<ke::UIRect>();
    ke::Rect a = r ? r->absolute() : ke::Rect{};
    return {a.x + a.w * 0.5f, a.y + a.h * 0.5f};
}

std::string shownText() { return say() ? say()->Text() : ""; }

bool g_autoAdvance = false;
int g_completeFrames = 0;

// After every frame: a line typed out for a few frames is tapped on, as a reader would.
void AutoAdvance() {
    if (!g_autoAdvance || !lineWaiting() || !say()->LineComplete()) {
        g_completeFrames = 0;
        return;
    }
    if (++g_completeFrames >= 6) {
        g_completeFrames = 0;
        say()->Tap();
    }
}

// One tap on the middle of the say dialog's panel.
R advanceOnce(Driver& d) {
    if (!lineWaiting()) return R::Fail("advance: no line on the say dialog");
    auto* tm = talk();
    ke::Vec2 p = tm->_sayDialogPanel ? centreOf(tm->_sayDialogPanel->gameObject()) : ke::Vec2{640, 1700};
    d.Tap(p);
    return R::Ok();
}
}  // namespace

void RegisterDialogueDriverCommands() {
    Driver::AddCommand("advance", "advance", [](Driver& d, const Driver::Args&) { return advanceOnce(d); });
    ke::App::instance().postUpdateHooks.push_back(AutoAdvance);
    Driver::AddCommand("autoadvance", "autoadvance on|off", [](Driver&, const Driver::Args& a) {
        if (a.empty() || (a[0] != "on" && a[0] != "off")) return R::Fail("autoadvance needs on or off");
        g_autoAdvance = a[0] == "on";
        return R::Ok();
    });

    Driver::AddCommand("read", "read [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        double t = timeout(a, 0);
        auto settled = [] { return lineWaiting() || menuOpen() || !dialogueRunning(); };
        for (int taps = 0; taps < 10000; ++taps) {
            if (!d.RunUntil(settled, t)) return R::Fail("read: the dialogue shows nothing after the timeout");
            if (!lineWaiting()) return R::Ok();  // a menu, or the dialogue is over
            if (auto r = advanceOnce(d); !r.ok) return r;
        }
        return R::Fail("read: the dialogue does not end");
    });

    Driver::AddCommand("choose", "choose TEXT|N", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("choose needs an option text or number");
        if (!menuOpen()) return R::Fail("choose: no options are shown");
        auto shown = menu()->ShownOptions();
        int pick = -1;
        double n;
        if (Driver::ParseNumber(a[0], n)) {
            if (n < 1 || n > static_cast<double>(shown.size()))
                return R::Fail("choose: there are " + std::to_string(shown.size()) + " options");
            pick = static_cast<int>(n) - 1;
        } else {
            for (size_t i = 0; i < shown.size() && pick < 0; ++i)
                if (shown[i].text == a[0]) pick = static_cast<int>(i);
            for (size_t i = 0; i < shown.size() && pick < 0; ++i)
                if (shown[i].text.find(a[0]) != std::string::npos) pick = static_cast<int>(i);
            if (pick < 0) {
                std::string list;
                for (auto& s : shown) list += (list.empty() ? "" : ", ") + ("\"" + s.text + "\"");
                return R::Fail("choose: no option \"" + a[0] + "\" (shown: " + list + ")");
            }
        }
        if (!shown[pick].interactable) return R::Fail("choose: option \"" + shown[pick].text + "\" is disabled");
        d.Tap(centreOf(shown[pick].button->gameObject()));
        if (menu()->IsShow()) return R::Fail("choose: the tap on \"" + shown[pick].text + "\" chose nothing");
        return R::Ok();
    });

    Driver::AddCommand("until dialogue", "until dialogue [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        double t = timeout(a, 0);
        return d.RunUntil([] { return lineWaiting() || menuOpen(); }, t) ? R::Ok() : R::Fail("no dialogue after the timeout");
    });
    Driver::AddCommand("until menu", "until menu [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        double t = timeout(a, 0);
        return d.RunUntil(menuOpen, t) ? R::Ok() : R::Fail("no options shown after the timeout");
    });
    Driver::AddCommand("until control", "until control [TIMEOUT]", [](Driver& d, const Driver::Args& a) {
        double t = timeout(a, 0);
        if (d.RunUntil(playerHasControl, t)) return R::Ok();
        std::string why = dialogueRunning() ? "a dialogue still runs" : "the player is not active";
        if (lineWaiting()) why += " (line: \"" + shownText() + "\")";
        return R::Fail("the player has no control after the timeout: " + why);
    });
    Driver::AddCommand("expect text", "expect text SUBSTRING", [](Driver&, const Driver::Args& a) {
        if (a.empty()) return R::Fail("expect text needs the text to find");
        if (!say() || !say()->IsShowing() || shownText().empty())
            return R::Fail("expected text \"" + a[0] + "\", the say dialog shows nothing");
        return shownText().find(a[0]) != std::string::npos
                   ? R::Ok()
                   : R::Fail("expected text \"" + a[0] + "\", the say dialog shows \"" + shownText() + "\"");
    });
    Driver::AddCommand("talk", "talk BLOCK", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("talk needs a block name");
        if (TalkLabStartBlock(a[0])) {
            d.RunFrames(1);
            return R::Ok();
        }
        auto* o = ke::SceneManager::instance().findObject("Flowchart");
        auto* f = o ? o->getComponent<FlowchartComponent>() : nullptr;
        if (!f) return R::Fail("talk: no flowchart in the scene");
        if (!f->ExecuteBlock(a[0])) return R::Fail("talk: no block named " + a[0]);
        d.RunFrames(1);
        return R::Ok();
    });
}
