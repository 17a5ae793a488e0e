#include "engine/dialogue/Portraits.hpp"

#include <algorithm>

namespace ke::dialogue {

namespace {
std::vector<PortraitStage*>& stages() {
    // Never destroyed: stages of scenes still loaded at exit unregister after static destruction.
    static auto* list = new std::vector<PortraitStage*>;
    return *list;
}
std::string& speaking() {
    static std::string id;
    return id;
}
}  // namespace

PortraitStage::PortraitStage() { setActive(true); }
PortraitStage::~PortraitStage() { setActive(false); }

void PortraitStage::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    auto& list = stages();
    if (active) list.push_back(this);
    else list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<PortraitStage*>& PortraitStage::activeStages() { return stages(); }

void PortraitStage::show(std::string_view id, std::string_view portrait) {
    for (auto& c : _characters) {
        if (c.id == id) {
            c.portrait = std::string(portrait);
            return;
        }
    }
    _characters.push_back({std::string(id), std::string(portrait), false});
}

void PortraitStage::hide(std::string_view id) {
    _characters.erase(std::remove_if(_characters.begin(), _characters.end(), [&](const Character& c) { return c.id == id; }),
                      _characters.end());
}

void PortraitStage::setDimmed(std::string_view id, bool dimmed) {
    for (auto& c : _characters)
        if (c.id == id) c.dimmed = dimmed;
}

const PortraitStage::Character* PortraitStage::find(std::string_view id) const {
    for (const auto& c : _characters)
        if (c.id == id) return &c;
    return nullptr;
}

const std::string& speakingCharacter() { return speaking(); }
void setSpeakingCharacter(std::string id) { speaking() = std::move(id); }

}  // namespace ke::dialogue
