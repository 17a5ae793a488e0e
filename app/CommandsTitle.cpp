// Driver commands of the title, the menu, the settings and the hint window:
//   button NAME [ARG]     taps the button bound to that operation (see game/widgets/ButtonRegistry.hpp)
//   type TEXT             types into the text field that has focus
//   checkpoint N          loads test progress N through the title's test panel (opened if closed)
//   open menu|settings|hint   opens a window the way its HUD button does
// and the dump sections "title" (its panels) and "buttons" (what can be tapped now).
#include "app/Driver.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/StateDump.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/hints/HintManager.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/ConfigManager.hpp"
#include "game/ui/MenuController.hpp"

namespace {
using R = Driver::Result;

nlohmann::json TitleState() {
    auto* t = TitleSceneManager::InstanceIfPresent();
    if (!t) return nullptr;
    auto active = [](ke::GameObject* o) { return o && o->activeInHierarchy(); };
    return {{"revealed", t->Revealed()},
            {"firstLaunchWindow", t->_initialCanvas && t->_initialCanvas->enabled()},
            {"overwriteQuestion", active(t->_initialDataPanel)},
            {"testPanel", active(t->_testModePanel)},
            {"continueEnabled", t->_continueButton && t->_continueButton->interactable},
            {"smoke", active(t->_smoke)},
            {"field", t->_debugInputField ? t->_debugInputField->text : ""},
            {"message", t->Message()}};
}
}  // namespace

void RegisterTitleDriverCommands() {
    Driver::AddCommand("button", "button NAME [ARG]", [](Driver& d, const Driver::Args& a) {
        if (a.empty()) return R::Fail("button needs the name of an operation");
        auto r = ButtonRegistry::Get().Press(a[0], a.size() > 1 ? a[1] : "");
        if (!r.ok) return R::Fail(r.message);
        d.RunFrames(1);
        return R::Ok();
    });
    // The test panel's data loader, as a person uses it: open the panel, type the number, load.
    Driver::AddCommand("checkpoint", "checkpoint N", [](Driver& d, const Driver::Args& a) {
        auto* t = TitleSceneManager::InstanceIfPresent();
        if (a.size() != 1) return R::Fail("checkpoint needs a number");
        if (!t || !t->_debugInputField) return R::Fail("checkpoint: the title's test panel is not here");
        bool open = t->_testModePanel && t->_testModePanel->activeInHierarchy();
        for (const char* step : {"PushTestModeButton", "FocusDebugInputField"}) {
            if (open && std::string(step) == "PushTestModeButton") continue;
            auto r = ButtonRegistry::Get().Press(step, "");
            if (!r.ok) return R::Fail("checkpoint: " + r.message);
            d.RunFrames(1);
        }
        t->_debugInputField->text = a[0];
        auto r = ButtonRegistry::Get().Press("TestDataLoad", "");
        if (!r.ok) return R::Fail("checkpoint: " + r.message);
        d.RunFrames(1);
        if (t->Message().find(a[0]) == std::string::npos) return R::Fail("checkpoint: " + t->Message());
        return R::Ok();
    });
    Driver::AddCommand("type", "type TEXT", [](Driver& d, const Driver::Args& a) {
        auto* field = ke::InputField::focused();
        if (!field) return R::Fail("no text field has focus");
        std::string text;
        for (size_t i = 0; i < a.size(); ++i) text += (i ? " " : "") + a[i];
        field->insert(text);
        d.RunFrames(1);
        return R::Ok();
    });
    Driver::AddCommand("open", "open menu|settings|hint", [](Driver& d, const Driver::Args& a) {
        std::string w = a.empty() ? "" : a[0];
        if (w == "menu") {
            if (auto* m = MenuController::Instance()) m->PushMenuOpenButton();
        } else if (w == "settings") {
            if (auto* m = MenuController::Instance()) m->PushMenuOpenButton();
            if (auto* m = MenuController::Instance()) m->PushGameSettingButton();
        } else if (w == "hint") {
            if (auto* h = HintManager::Instance()) h->PushHintButton();
        } else {
            return R::Fail("open needs menu, settings or hint");
        }
        d.RunFrames(1);
        return R::Ok();
    });
    StateDump::Get().Add("title", TitleState);
    StateDump::Get().Add("buttons", [] { return ButtonRegistry::Get().Names(); });
}
