#include "game/dialogue/MenuDialogExtension.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "game/dialogue/SayDialogExtension.hpp"

namespace {
ke::Label* captionOf(ke::Button* b) {
    auto* t = b->gameObject().find("Text");
    return t ? t->getComponent<ke::Label>() : nullptr;
}
const ke::Color ENABLED_INK = ke::Color::rgb8(250, 244, 226);
const ke::Color DISABLED_INK = ke::Color::rgb8(150, 140, 150);
const ke::Color SELECTED_INK = ke::Color::rgb8(236, 196, 92);
}  // namespace

void MenuDialogExtension::Create() {
    cachedButtons.clear();
    gameObject().getComponentsInChildren<ke::Button>(cachedButtons);
    if (!cachedSlider) cachedSlider = gameObject().findDeep("TimeoutSlider");
    Clear();
}

void MenuDialogExtension::SetActive(bool state) {
    if (canvasGroup) {
        canvasGroup->alpha = state ? 1.0f : 0.0f;
        canvasGroup->blocksRaycasts = state;
    }
    gameObject().setActive(state);
}

void MenuDialogExtension::Clear() {
    stopAllTasks();
    if (_nextOptionIndex != 0) MenuEnded.raise();
    _nextOptionIndex = 0;
    for (ke::Button* b : cachedButtons) b->onClick = nullptr;
    // The buttons keep their order among their siblings; each is hidden.
    for (ke::Button* b : cachedButtons) b->gameObject().setActive(false);
    if (cachedSlider) cachedSlider->setActive(false);
}

bool MenuDialogExtension::AddOption(const std::string& text, bool interactable, bool hideOption, MenuBlock targetBlock) {
    _isShow = true;
    return AddOption(text, interactable, hideOption, [this, targetBlock] { Choose(targetBlock); });
}

bool MenuDialogExtension::AddOption(const std::string& text, bool interactable, bool hideOption,
                                    std::function<void()> action) {
    if (_nextOptionIndex >= static_cast<int>(cachedButtons.size())) return false;
    if (_nextOptionIndex == 0) MenuStarted.raise();
    ke::Button* button = cachedButtons[_nextOptionIndex];
    int index = _nextOptionIndex++;
    if (hideOption) return true;
    button->gameObject().setActive(true);
    button->interactable = interactable;
    bool selectedIsOurs = _selected >= 0 && _selected < static_cast<int>(cachedButtons.size()) &&
                          cachedButtons[_selected]->gameObject().activeSelf();
    if (interactable && autoSelectFirstButton && !selectedIsOurs) _selected = index;
    if (auto* caption = captionOf(button)) caption->text = text;  // written texts have no variations
    if (_texts.size() < cachedButtons.size()) _texts.resize(cachedButtons.size());
    _texts[index] = text;
    button->onClick = std::move(action);
    Layout();
    return true;
}

void MenuDialogExtension::Choose(MenuBlock block) {
    _selected = -1;
    stopAllTasks();
    Clear();
    if (sayDialog) sayDialog->FadeWhenDone();
    if (block) {
        gameObject().setActive(false);
        ke::Component* host = block.flowchart ? block.flowchart : this;
        host->startTask(CallBlock(std::move(block)));
    }
    _isShow = false;
}

ke::Task MenuDialogExtension::CallBlock(MenuBlock block) {
    // Start first, then wait: waiting first would leave a frame with nothing running.
    if (block.execute) block.execute();
    co_await ke::nextFrame();
}

void MenuDialogExtension::Abandon() {
    _selected = -1;
    Clear();
    _isShow = false;
    SetActive(false);
}

std::vector<MenuDialogExtension::Shown> MenuDialogExtension::ShownOptions() const {
    std::vector<Shown> out;
    if (!gameObject().activeSelf()) return out;
    for (size_t i = 0; i < cachedButtons.size(); ++i)
        if (cachedButtons[i]->gameObject().activeSelf())
            out.push_back({cachedButtons[i], i < _texts.size() ? _texts[i] : "", cachedButtons[i]->interactable});
    return out;
}

void MenuDialogExtension::Highlight() {
    for (size_t i = 0; i < cachedButtons.size(); ++i) {
        ke::Button* b = cachedButtons[i];
        auto* img = b->gameObject().getComponent<ke::Image>();
        // The selection shows once keys or a gamepad have been used: a finger needs no cursor.
        bool sel = static_cast<int>(i) == _selected && s_keysUsed;
        if (img) {
            if (b->normal.valid() && !b->isPressed()) img->region = b->normal;
            img->color = b->interactable ? ke::Color::white() : ke::Color::rgb8(120, 116, 128);
        }
        if (auto* c = captionOf(b)) {
            c->style.color = !b->interactable ? DISABLED_INK : sel ? SELECTED_INK : ENABLED_INK;
            // A cursor before the selected option's text.
            const std::string cursor = "→ ";
            bool has = c->text.rfind(cursor, 0) == 0;
            if (sel && !has) c->text = cursor + c->text;
            if (!sel && has) c->text = c->text.substr(cursor.size());
        }
    }
}

void MenuDialogExtension::update() {
    if (!_isShow) return;
    auto& in = ke::Input::instance();
    int n = static_cast<int>(cachedButtons.size());
    auto usable = [&](int i) {
        return i >= 0 && i < n && cachedButtons[i]->gameObject().activeSelf() && cachedButtons[i]->interactable;
    };
    int dir = 0;
    if (in.keyPressed(SDLK_UP) || in.keyPressed(SDLK_w) || in.padPressed(ke::PadButton::DPadUp)) dir = -1;
    if (in.keyPressed(SDLK_DOWN) || in.keyPressed(SDLK_s) || in.padPressed(ke::PadButton::DPadDown)) dir = 1;
    if (dir != 0) {
        s_keysUsed = true;
        int i = _selected;
        for (int k = 0; k < n; ++k) {
            i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
            if (usable(i)) break;
        }
        if (usable(i)) _selected = i;
        Highlight();
    }
    if ((in.keyPressed(SDLK_SPACE) || in.keyPressed(SDLK_RETURN) || in.keyPressed(SDLK_KP_ENTER) ||
         in.padPressed(ke::PadButton::A)) && usable(_selected))
        cachedButtons[_selected]->click();
}

void MenuDialogExtension::Layout() {
    // The shown buttons as one centred column in the space above the say dialog.
    constexpr float BUTTON_H = 150, GAP = 28;
    std::vector<ke::UIRect*> shown;
    for (ke::Button* b : cachedButtons)
        if (b->gameObject().activeSelf())
            if (auto* r = b->gameObject().getComponent<ke::UIRect>()) shown.push_back(r);
    if (shown.empty()) return;
    float total = shown.size() * BUTTON_H + (shown.size() - 1) * GAP;
    // Just above the say dialog and its question, growing upwards.
    float y = std::max(areaTop, areaBottom - total);
    for (ke::UIRect* r : shown) {
        r->rect.y = y;
        r->rect.h = BUTTON_H;
        y += BUTTON_H + GAP;
    }
    Highlight();
}
