#include "game/widgets/ButtonRegistry.hpp"

#include <algorithm>

void ButtonRegistry::Bind(const std::string& name, ke::Button& button, const std::string& argument) {
    ke::Button* b = &button;
    BindAction(name, button.gameObject(), [b](const std::string&) { b->click(); }, argument);
}

void ButtonRegistry::BindAction(const std::string& name, ke::GameObject& object,
                                std::function<void(const std::string&)> press, const std::string& argument) {
    Prune();
    _entries.push_back({name, argument, &object, object.aliveToken(), std::move(press)});
}

void ButtonRegistry::Prune() {
    std::erase_if(_entries, [](const Entry& e) { return !e.Alive(); });
}

std::string ButtonRegistry::Blocked(const Entry& e) const {
    ke::GameObject& o = *e.object;
    if (!o.activeInHierarchy()) return "is not shown";
    ke::Canvas* canvas = nullptr;
    for (ke::GameObject* p = &o; p && !canvas; p = p->parent()) canvas = p->getComponent<ke::Canvas>();
    if (!canvas || !canvas->isActiveAndEnabled()) return "is on a closed window";
    if (!ke::UISystem::interactable(o)) return "is not interactable";
    if (auto* b = o.getComponent<ke::Button>(); b && !b->interactable) return "is not interactable";
    auto* rect = o.getComponent<ke::UIRect>();
    if (!rect) return "";
    // What a finger on the element's centre would hit.
    ke::PointerHandler* handler = nullptr;
    ke::GameObject* hit = ke::UISystem::instance().hitTest(rect->absolute().center(), &handler);
    for (ke::GameObject* p = hit; p; p = p->parent())
        if (p == &o) return "";
    return hit ? "is covered by \"" + hit->name() + "\"" : "is not hit at its centre";
}

ButtonRegistry::Result ButtonRegistry::Press(const std::string& name, const std::string& argument) {
    Prune();
    std::string reason = "no button is bound to " + name + (argument.empty() ? "" : " " + argument);
    for (size_t i = 0; i < _entries.size(); ++i) {
        Entry e = _entries[i];  // a press may rebuild windows and the list with them
        bool argMatches = e.argument == argument || (e.argument == ANY_ARGUMENT && !argument.empty());
        if (e.name != name || !argMatches) continue;
        std::string why = Blocked(e);
        if (!why.empty()) {
            reason = name + " " + why;
            continue;
        }
        e.press(argument);
        return {true, ""};
    }
    return {false, reason};
}

bool ButtonRegistry::CanPress(const std::string& name, const std::string& argument) {
    Prune();
    for (auto& e : _entries)
        if (e.name == name && (e.argument == argument || (e.argument == ANY_ARGUMENT && !argument.empty())) &&
            Blocked(e).empty())
            return true;
    return false;
}

std::vector<std::string> ButtonRegistry::Names() {
    Prune();
    std::vector<std::string> out;
    for (auto& e : _entries) out.push_back(e.argument.empty() ? e.name : e.name + " " + e.argument);
    return out;
}
