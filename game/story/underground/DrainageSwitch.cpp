#include "game/story/underground/DrainageSwitch.hpp"

#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
}  // namespace

void DrainageSwitch::awake() {
    if (!_image) _image = gameObject().getComponent<ke::Image>();
    SetColor();
}

void DrainageSwitch::PointerDown() {
    PlaySe("system_switch_0");
    ChangeColor(_switchColor == SwitchColor::RED ? SwitchColor::YELLOW : SwitchColor::RED);
}

void DrainageSwitch::ChangeColor(SwitchColor color) {
    _switchColor = color;
    SetColor();
}

void DrainageSwitch::SetColor() {
    if (_image) _image->color = _switchColor == SwitchColor::YELLOW ? YELLOW_COLOR : RED_COLOR;
}

void DrainageSwitch::Active() {
    if (auto* b = gameObject().getComponent<ke::Button>()) b->interactable = true;
}

void DrainageSwitch::Inactive() {
    if (auto* b = gameObject().getComponent<ke::Button>()) b->interactable = false;
}

void DrainageSwitchController::Show() {
    showDuration = 0.25f;
    StoryPanel::Show();
}

void DrainageSwitchController::PushDecideButton() {
    if (CheckTheAnswer()) {
        if (onCorrect) onCorrect();
    } else if (onIncorrect) {
        onIncorrect();
    }
}

void DrainageSwitchController::PushCancelButton() {
    PlaySe(AUDIO::SE_UI_BACK);
    Hide();
    if (onClose) onClose();
}

bool DrainageSwitchController::CheckTheAnswer() const {
    for (const auto* group : {&_leftGroup, &_rightGroup})
        for (const DrainageSwitch* s : *group)
            if (!s->IsEquals()) return false;
    return true;
}

namespace DrainagePanel {

DrainageSwitchController& Make(ke::GameObject& parent, const std::vector<SwitchSetting>& left,
                               const std::vector<SwitchSetting>& right) {
    constexpr float W = ke::Renderer::REFERENCE_WIDTH;
    constexpr float SWITCH = 150, GAP = 40, ROW = SWITCH + GAP;
    size_t rows = std::max(left.size(), right.size());
    const ke::Rect frame{120, 420, W - 240, 560 + ROW * static_cast<float>(rows)};

    auto& canvas = WindowKit::WindowCanvas(parent, "DrainageSwitchCanvas", StoryCanvas::FRONT_SORT);
    WindowKit::Backdrop(canvas);
    auto& panel = WindowKit::Panel(canvas, "Panel", frame);
    WindowKit::Text(panel, "Title", {0, 36, frame.w, 90}, "排水スイッチ", 64, ke::TextAlign::Center, WindowKit::GOLD);
    auto& controller = canvas.addComponent<DrainageSwitchController>();

    const float columnX[2] = {frame.w * 0.3f, frame.w * 0.7f};
    const char* captions[2] = {"左", "右"};
    const char* keys[2] = {"L", "R"};
    const std::vector<SwitchSetting>* columns[2] = {&left, &right};
    std::vector<DrainageSwitch*>* groups[2] = {&controller._leftGroup, &controller._rightGroup};
    for (int c = 0; c < 2; ++c) {
        WindowKit::Text(panel, std::string("Column") + keys[c], {columnX[c] - 150, 150, 300, 80}, captions[c], 56);
        for (size_t r = 0; r < columns[c]->size(); ++r) {
            const SwitchSetting& setting = (*columns[c])[r];
            std::string id = keys[c] + std::to_string(r);
            auto& o = panel.addChild("Switch_" + id);
            o.addComponent<ke::UIRect>(ke::Rect{columnX[c] - SWITCH / 2, 250 + ROW * static_cast<float>(r), SWITCH, SWITCH});
            auto& image = o.addComponent<ke::Image>();
            auto& button = o.addComponent<ke::Button>();
            auto& s = o.addComponent<DrainageSwitch>();
            s._image = &image;
            s._switchColor = setting.start;
            s._answerColor = setting.answer;
            s.SetColor();
            button.onClick = [&s] { s.PointerDown(); };
            ButtonRegistry::Get().Bind(SWITCH_BUTTON, button, id);
            groups[c]->push_back(&s);
        }
    }
    float buttonsY = frame.h - 200;
    auto& decide = WindowKit::CaptionButton(panel, "DecideButton", {frame.w / 2 - 380, buttonsY, 340, 130}, "決定",
                                            [&controller] { controller.PushDecideButton(); });
    auto& cancel = WindowKit::CaptionButton(panel, "CancelButton", {frame.w / 2 + 40, buttonsY, 340, 130}, "やめる",
                                            [&controller] { controller.PushCancelButton(); }, true);
    ButtonRegistry::Get().Bind(DECIDE_BUTTON, decide);
    ButtonRegistry::Get().Bind(CANCEL_BUTTON, cancel);
    canvas.getComponent<ke::Canvas>()->setEnabled(false);
    return controller;
}

}  // namespace DrainagePanel
