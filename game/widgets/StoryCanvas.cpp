#include "game/widgets/StoryCanvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Effects.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
constexpr float W = ke::Renderer::REFERENCE_WIDTH;
constexpr float H = ke::Renderer::REFERENCE_HEIGHT;

void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}

// A panel's own window layer, hidden until shown: backdrop, frame and title.
ke::GameObject& PanelWindow(ke::GameObject& parent, const std::string& name, const std::string& title, ke::Rect frame,
                            ke::GameObject*& body) {
    auto& canvas = WindowKit::WindowCanvas(parent, name, StoryCanvas::FRONT_SORT);
    WindowKit::Backdrop(canvas);
    auto& panel = WindowKit::Panel(canvas, "Panel", frame);
    WindowKit::Text(panel, "Title", {0, 36, frame.w, 90}, title, 64, ke::TextAlign::Center, WindowKit::GOLD);
    body = &panel;
    canvas.getComponent<ke::Canvas>()->setEnabled(false);
    return canvas;
}

ke::Button& NamedButton(ke::GameObject& parent, const std::string& object, ke::Rect rect, const std::string& caption,
                        const std::string& registryName, std::function<void()> onClick, bool red = false) {
    auto& b = WindowKit::CaptionButton(parent, object, rect, caption, std::move(onClick), red);
    ButtonRegistry::Get().Bind(registryName, b);
    return b;
}
}  // namespace

// --- panels ---------------------------------------------------------------------------------------

void StoryPanel::Show() {
    auto* canvas = gameObject().getComponent<ke::Canvas>();
    auto* group = gameObject().getComponent<ke::CanvasGroup>();
    if (!canvas || !group) return;
    canvas->setEnabled(true);
    group->alpha = 0;
    group->blocksRaycasts = true;
    _fade.kill();
    _fade = ke::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, showDuration)
                .setLink(aliveToken())
                .handle();
    PlaySe(AUDIO::SE_UI_SELECT);
}

void StoryPanel::Hide() {
    auto* canvas = gameObject().getComponent<ke::Canvas>();
    if (!canvas || !canvas->enabled()) return;
    _fade.kill();
    PlaySe(AUDIO::SE_UI_BACK);
    auto* group = gameObject().getComponent<ke::CanvasGroup>();
    if (hideDuration <= 0 || !group) {
        canvas->setEnabled(false);
        return;
    }
    group->blocksRaycasts = false;
    _fade = ke::Tweens::to<float>([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, hideDuration)
                .setLink(aliveToken())
                .onComplete([canvas] { canvas->setEnabled(false); })
                .handle();
}

bool StoryPanel::IsShown() const {
    auto* canvas = gameObject().getComponent<ke::Canvas>();
    return canvas && canvas->enabled();
}

std::vector<bool> SwitchPanel::States() const {
    std::vector<bool> on;
    for (auto* t : switches) on.push_back(t->isOn());
    return on;
}

void SwitchPanel::Show() {
    _atOpen = States();
    StoryPanel::Show();
}

void SwitchPanel::Cancel() {
    SetStates(_atOpen);
    Hide();
    if (onCancel) onCancel();
}

void SwitchPanel::SetStates(const std::vector<bool>& on) {
    for (size_t i = 0; i < switches.size(); ++i) switches[i]->setIsOnWithoutNotify(i < on.size() && on[i]);
}

// --- battle bars ----------------------------------------------------------------------------------

void BattleBars::ShowAll() {
    for (auto* bar : bars) bar->Show(true, bar->MaxHP());
}

void BattleBars::HideAll(float duration) {
    for (auto* bar : bars) bar->Hide(duration);
}

// --- scrolling text -------------------------------------------------------------------------------

float ScrollText::Position() const {
    auto* rect = gameObject().getComponent<ke::UIRect>();
    return rect ? rect->rect.y : 0;
}

void ScrollText::SetPosition(float y) {
    if (auto* rect = gameObject().getComponent<ke::UIRect>()) rect->rect.y = y;
}

ke::TweenHandle ScrollText::ScrollTo(float y, float duration) {
    _scroll.kill();
    _scroll = ke::Tweens::to<float>([this] { return Position(); }, [this](float v) { SetPosition(v); }, y, duration)
                  .setEase(ke::Ease::Linear)
                  .setLink(aliveToken())
                  .handle();
    return _scroll;
}

void ScrollText::SetLines(const std::vector<Line>& lines) {
    for (auto& child : gameObject().children()) child->destroy();
    float y = 0;
    int index = 0;
    for (const Line& line : lines) {
        if (line.heading && index > 0) y += HEADING_GAP;
        float h = line.heading ? HEADING_HEIGHT : LINE_HEIGHT;
        WindowKit::Text(gameObject(), "Line" + std::to_string(index++), {0, y, W, h}, line.text, line.heading ? 64 : 52,
                        ke::TextAlign::Center, line.heading ? WindowKit::GOLD : WindowKit::INK);
        y += h;
    }
    _height = y;
    if (auto* rect = gameObject().getComponent<ke::UIRect>()) rect->rect.h = y;
}

// --- builders -------------------------------------------------------------------------------------

namespace StoryCanvas {

ke::GameObject& Layer(ke::GameObject& parent, const std::string& name, int sortOrder) {
    auto& layer = WindowKit::WindowCanvas(parent, name, sortOrder);
    layer.getComponent<ke::CanvasGroup>()->blocksRaycasts = false;
    return layer;
}

StoryPanel& MakeTutorialPanel(ke::GameObject& parent, const std::string& name, const std::string& title, const std::string& text,
                              const std::string& okButtonName, std::function<void()> onOk) {
    ke::GameObject* body = nullptr;
    const ke::Rect frame{96, 520, W - 192, 856};
    auto& canvas = PanelWindow(parent, name, title, frame, body);
    auto& panel = canvas.addComponent<StoryPanel>();
    WindowKit::Text(*body, "Text", {60, 150, frame.w - 120, 480}, text, 52, ke::TextAlign::Left);
    NamedButton(*body, "OkButton", {(frame.w - 360) / 2, frame.h - 200, 360, 128}, "OK", okButtonName,
                [&panel, onOk = std::move(onOk)] {
                    panel.Hide();
                    if (onOk) onOk();
                });
    return panel;
}

SwitchPanel& MakeSwitchPanel(ke::GameObject& parent, const std::string& name, const std::string& title,
                             const std::vector<std::string>& switches, const std::string& switchButtonName,
                             const std::string& decideButtonName, const std::string& cancelButtonName,
                             std::function<void(const std::vector<bool>&)> onDecide, std::function<void()> onCancel) {
    ke::GameObject* body = nullptr;
    // Sizes in whole art pixels (8 reference pixels), so the frames' edges stay crisp.
    const float rowH = 128;
    const ke::Rect frame{136, 480, W - 272, 376 + rowH * static_cast<float>(switches.size())};
    auto& canvas = PanelWindow(parent, name, title, frame, body);
    auto& panel = canvas.addComponent<SwitchPanel>();
    panel.names = switches;
    panel.onDecide = std::move(onDecide);
    panel.onCancel = std::move(onCancel);
    for (size_t i = 0; i < switches.size(); ++i) {
        float y = 150 + rowH * static_cast<float>(i);
        auto& row = body->addChild("Switch_" + switches[i]);
        row.addComponent<ke::UIRect>(ke::Rect{80, y, frame.w - 160, rowH - 20});
        // The switch art is drawn at the box's height, about twice as wide as high.
        WindowKit::Text(row, "Name", {240, 0, frame.w - 400, rowH - 20}, switches[i], 56, ke::TextAlign::Left);
        auto& box = row.addChild("Toggle");
        box.addComponent<ke::UIRect>(ke::Rect{0, 10, 90, 90});
        auto& toggle = box.addComponent<ke::Toggle>();
        toggle.offArt = ke::uiRegion("toggle_off");
        toggle.onArt = ke::uiRegion("toggle_on");
        toggle.artScale = 8;
        toggle.onValueChanged = [](bool) { PlaySe(AUDIO::SE_UI_SELECT); };
        panel.switches.push_back(&toggle);
        ke::Toggle* t = &toggle;
        ButtonRegistry::Get().BindAction(switchButtonName, box, [t](const std::string&) { t->click(); }, switches[i]);
    }
    const float buttonsY = frame.h - 192, buttonW = (frame.w - 176) / 2;
    NamedButton(*body, "DecideButton", {56, buttonsY, buttonW, 128}, "決定", decideButtonName, [&panel] {
        auto states = panel.States();
        panel.Hide();
        if (panel.onDecide) panel.onDecide(states);
    });
    NamedButton(
        *body, "CancelButton", {120 + buttonW, buttonsY, buttonW, 128}, "キャンセル", cancelButtonName,
        [&panel] { panel.Cancel(); }, true);
    return panel;
}

BattleBars& MakeBattleBars(ke::GameObject& parent, const std::vector<BattleBars::Member>& party, const BattleBars::Member& boss) {
    auto& canvas = Layer(parent, "BattleCanvas");
    auto& bars = canvas.addComponent<BattleBars>();
    // The boss's bar across the top; the party's in a row along the bottom, over the controller's place.
    auto bar = [&](const BattleBars::Member& m, ke::Rect rect) {
        auto& frame = WindowKit::Panel(canvas, "Hp_" + m.name, rect);
        frame.addComponent<ke::CanvasGroup>().alpha = 0;
        // Inside the frame's 40-pixel border: the name, then the bar.
        WindowKit::Text(frame, "Name", {44, 36, rect.w - 88, 56}, m.name, 44, ke::TextAlign::Left);
        auto& fill = frame.addChild("HpSlider");
        fill.addComponent<ke::UIRect>(ke::Rect{44, 100, rect.w - 88, rect.h - 144});
        fill.addComponent<HpBar>().maxValue = m.maxHP;
        bars.bars.push_back(&frame.addComponent<HpSlider>());  // finds the bar made above
    };
    const float gap = 24, count = static_cast<float>(std::max<size_t>(party.size(), 1));
    // Whole art pixels wide (8 reference pixels), so the frames' edges stay crisp.
    const float w = std::floor((W - 80 - gap * (count - 1)) / count / 8) * 8;
    for (size_t i = 0; i < party.size(); ++i) bar(party[i], {40 + (w + gap) * static_cast<float>(i), H - 440, w, 200});
    bar(boss, {136, 240, W - 272, 200});
    return bars;
}

ScrollText& MakeScrollText(ke::GameObject& layer, const std::string& name, const std::vector<ScrollText::Line>& lines, float top) {
    auto& o = layer.addChild(name);
    o.addComponent<ke::UIRect>(ke::Rect{0, top, W, 0});
    auto& roll = o.addComponent<ScrollText>();
    roll.SetLines(lines);
    return roll;
}

ke::Image& MakePicture(ke::GameObject& layer, const std::string& name, ke::Rect rect, const ke::TextureRegion& region,
                       ke::Image::FillMethod fill) {
    auto& o = layer.addChild(name);
    o.addComponent<ke::UIRect>(rect);
    auto& image = o.addComponent<ke::Image>();
    image.region = region;
    image.raycastTarget = false;
    image.fillMethod = fill;
    image.fillAmount = fill == ke::Image::FillMethod::None ? 1.0f : 0.0f;
    return image;
}

ke::TweenHandle TweenFill(ke::Image& image, float to, float duration) {
    ke::Image* img = &image;
    return ke::Tweens::to<float>([img] { return img->fillAmount; }, [img](float v) { img->fillAmount = v; }, to, duration)
        .setLink(image.aliveToken())
        .handle();
}

}  // namespace StoryCanvas
