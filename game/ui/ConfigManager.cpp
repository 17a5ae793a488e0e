/*
 * Runs the settings window and builds its widgets. BuildConfigWindow() creates the hidden canvas
 * and stores the widget pointers in the manager; Initialize() then finds that canvas by name and
 * sets the widgets to the current values, so building has to come first. After that, presses go
 * through the manager's methods to the audio manager, the play services or the settings data.
 * Closing the window is the step that saves the settings.
 */
#include "game/ui/ConfigManager.hpp"

#include <cmath>
#include <cstdio>

#include "engine/gfx/UiImage.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/BuildSettings.hpp"
#include "game/services/Platform.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/MenuController.hpp"
#include "game/core/PlayServices.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(name);
}
}  // namespace

// _initialized is set last on purpose. Switching toggles on during setup may raise their
// callbacks, and ChangeControllerType() and ChangeTextSpeed() ignore calls until the flag is set,
// so setup does not write values back.
void ConfigManager::Initialize() {
    InitializeObject();
    InitializeAudioSetting();
    InitializeControllerSetting();
    InitializeTextSpeedSetting();
    _initialized = true;
}

// The name must match the one BuildConfigWindow() gives the canvas. If it is not found, _canvas
// stays null and Show() and Hide() do nothing.
void ConfigManager::InitializeObject() {
    if (auto* c = gameObject().find("ConfigCanvas")) {
        _canvas = c->getComponent<ke::Canvas>();
        _canvasGroup = c->getComponent<ke::CanvasGroup>();
    }
}

// The audio manager's volumes are the source. Without one, both start at 1.0, and the copies kept
// here are what PushOptionCloseButton() stores.
void ConfigManager::InitializeAudioSetting() {
    auto* am = AudioManager::InstanceIfPresent();
    _bgmVolumeValue = am ? am->BgmVolume : 1.0f;
    _seVolumeValue = am ? am->SeVolume : 1.0f;
    if (_bgmVolumeSlider) _bgmVolumeSlider->setValue(_bgmVolumeValue);
    if (_seVolumeSlider) _seVolumeSlider->setValue(_seVolumeValue);
    // The texts show the starting values too (the steps rewrite them).
    if (_bgmVolumeValueText) _bgmVolumeValueText->text = VolumeStep(_bgmVolumeValue);
    if (_seVolumeValueText) _seVolumeValueText->text = VolumeStep(_seVolumeValue);
}

void ConfigManager::InitializeControllerSetting() {
    // The numbers 0, 1 and 2 must agree with ChangeControllerType() and with the order of the
    // toggles in BuildConfigWindow(). Any other value leaves the toggles as they are.
    switch (PlayServices::Get().Controller()) {
        case 0: if (_fixedJoystickToggle) _fixedJoystickToggle->setIsOn(true); break;
        case 1: if (_floatingJoystickToggle) _floatingJoystickToggle->setIsOn(true); break;
        case 2: if (_virtualPadToggle) _virtualPadToggle->setIsOn(true); break;
        default: break;
    }
}

void ConfigManager::InitializeTextSpeedSetting() {
    auto* save = SaveDataManager::InstanceIfPresent();
    // Settings are read only once the save manager reports ready; until then the default speed is
    // shown.
    int speed = save && save->IsReady() ? save->ConfigData().TextSpeed : ::ConfigData::DEFAULT_TEXT_SPEED_VALUE;
    // The range is tested before the array is indexed, so a stored speed outside 0 to 3 selects
    // nothing instead of reading past the four toggles.
    if (speed >= 0 && speed < 4 && _textSpeedToggles[speed]) _textSpeedToggles[speed]->setIsOn(true);
}

// The canvas is enabled first, then faded from its present alpha to 1. Since Hide() leaves alpha
// at 0, a reopened window fades in from nothing.
void ConfigManager::Show() {
    if (!_canvas) return;
    _canvas->setEnabled(true);
    ke::CanvasGroup* g = _canvasGroup;
    ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.25f)
        .setLink(gameObject().aliveToken());
}

// Hides at once, without a fade. It may be called on a window that is already hidden, as the title
// does when it starts.
void ConfigManager::Hide() {
    if (!_canvas) return;
    if (_canvasGroup) _canvasGroup->alpha = 0;
    _canvas->setEnabled(false);
}

void ConfigManager::PushOptionOpenButton() {
    // The play controls are turned off while the window is open. Closing does not turn them on
    // again here but goes back to the menu.
    PlayServices::Get().ControllerActive(false);
    Show();
    PlaySe(AUDIO::SE_UI_SELECT);
}

// Saves first, then hides the window and brings the menu back. Each manager is optional, so the
// window still closes when one is absent.
void ConfigManager::PushOptionCloseButton() {
    auto* save = SaveDataManager::InstanceIfPresent();
    if (auto* am = AudioManager::InstanceIfPresent()) {
        // The audio manager was given every volume step as it was made, so it saves its own values
        // and the copies here are not needed.
        am->SaveAudioVolume();
    } else if (save && save->IsReady()) {
        // A build without the audio manager still keeps the chosen volumes.
        save->ConfigData().SetBgmVolume(_bgmVolumeValue);
        save->ConfigData().SetSeVolume(_seVolumeValue);
    }
    // Has to follow the volume setters above, so that their values are part of what is saved.
    if (save && save->IsReady()) save->ConfigData().Save();
    Hide();
    if (auto* menu = MenuController::InstanceIfPresent()) menu->Show();
    PlaySe(AUDIO::SE_UI_BACK);
}

float ConfigManager::GetIncrementValue(float origin) {
    return static_cast<float>(std::round((static_cast<double>(origin) + CHANGE_VOLUME_VALUE) * 100.0) / 100.0);
}

float ConfigManager::GetDecrementValue(float origin) {
    return static_cast<float>(std::round((static_cast<double>(origin) - CHANGE_VOLUME_VALUE) * 100.0) / 100.0);
}

// Prints two decimals and strips what is not needed: 1.5 goes from "1.50" to "1.5".
std::string ConfigManager::FormatValue(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point goes only after the zeros behind it: 10 becomes "10.00", then "10.", then "10".
    // The zero before the point is kept because stripping stops at the point.
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.001 prints as "-0.00" and is stripped to "-0", which would look
    // odd to a player.
    if (s == "-0") s = "0";
    return s;
}

// Shows the volume as steps out of the highest step. The division seldom gives a whole number in
// floating point, so it is rounded; cutting it off could show one step too few.
std::string ConfigManager::VolumeStep(float v) {
    return std::to_string(std::lround(v / CHANGE_VOLUME_VALUE)) + "/" + std::to_string(std::lround(MAX_VOLUME_VALUE / CHANGE_VOLUME_VALUE));
}

// At the limit it returns before the sound, so a press without effect is silent. Otherwise the
// stored value, the slider, the text and the audio manager are all given the same new number.
void ConfigManager::IncrementBgmVolume() {
    if (_bgmVolumeValue >= MAX_VOLUME_VALUE) return;
    _bgmVolumeValue = GetIncrementValue(_bgmVolumeValue);
    if (_bgmVolumeSlider) _bgmVolumeSlider->setValue(_bgmVolumeValue);
    if (_bgmVolumeValueText) _bgmVolumeValueText->text = VolumeStep(_bgmVolumeValue);
    if (auto* am = AudioManager::InstanceIfPresent()) am->ChangeBgmVolume(_bgmVolumeValue);
    PlaySe(AUDIO::SE_SYSTEM_PI_HIGH);
}

void ConfigManager::DecrementBgmVolume() {
    if (_bgmVolumeValue <= MIN_VOLUME_VALUE) return;
    _bgmVolumeValue = GetDecrementValue(_bgmVolumeValue);
    if (_bgmVolumeSlider) _bgmVolumeSlider->setValue(_bgmVolumeValue);
    if (_bgmVolumeValueText) _bgmVolumeValueText->text = VolumeStep(_bgmVolumeValue);
    if (auto* am = AudioManager::InstanceIfPresent()) am->ChangeBgmVolume(_bgmVolumeValue);
    PlaySe(AUDIO::SE_SYSTEM_PI_LOW);
}

void ConfigManager::IncrementSeVolume() {
    if (_seVolumeValue >= MAX_VOLUME_VALUE) return;
    _seVolumeValue = GetIncrementValue(_seVolumeValue);
    if (_seVolumeSlider) _seVolumeSlider->setValue(_seVolumeValue);
    if (_seVolumeValueText) _seVolumeValueText->text = VolumeStep(_seVolumeValue);
    if (auto* am = AudioManager::InstanceIfPresent()) am->ChangeSeVolume(_seVolumeValue);
    // Asked for after the volume change, so the sound serves as a sample of the new effect volume.
    PlaySe(AUDIO::SE_SYSTEM_PI_HIGH);
}

void ConfigManager::DecrementSeVolume() {
    // The mirror of the upper limit: at the minimum nothing changes and nothing sounds.
    if (_seVolumeValue <= MIN_VOLUME_VALUE) return;
    _seVolumeValue = GetDecrementValue(_seVolumeValue);
    if (_seVolumeSlider) _seVolumeSlider->setValue(_seVolumeValue);
    if (_seVolumeValueText) _seVolumeValueText->text = VolumeStep(_seVolumeValue);
    if (auto* am = AudioManager::InstanceIfPresent()) am->ChangeSeVolume(_seVolumeValue);
    PlaySe(AUDIO::SE_SYSTEM_PI_LOW);
}

// Reads the toggles instead of being told which one changed, so it can be called for a toggle
// going off as well as for one going on. If none is on, the controller in use is kept.
void ConfigManager::ChangeControllerType() {
    if (!_initialized) return;
    auto& ps = PlayServices::Get();
    if (_fixedJoystickToggle && _fixedJoystickToggle->isOn()) ps.Controller(0);
    else if (_floatingJoystickToggle && _floatingJoystickToggle->isOn()) ps.Controller(1);
    else if (_virtualPadToggle && _virtualPadToggle->isOn()) ps.Controller(2);
}

// Needs no _initialized test, because the slider gets its default without a notification. The
// speed goes to the play services only; this method does not put it into the settings data.
void ConfigManager::ChangePlayerSpeed() {
    if (!_playerSpeedSlider) return;
    float v = _playerSpeedSlider->value();
    if (_playerSpeedValueText) _playerSpeedValueText->text = FormatValue(v);
    PlayServices::Get().PlayerSpeed(v);
}

// The speed is the index of the toggle in its row, 0 to 3, the same number
// InitializeTextSpeedSetting() uses to find the toggle again.
void ConfigManager::ChangeTextSpeed(int speed) {
    if (!_initialized) return;
    if (auto* save = SaveDataManager::InstanceIfPresent(); save && save->IsReady()) save->ConfigData().SetTextSpeed(speed);
}

void ConfigManager::PushPrivacyPolicyButton() { Platform::OpenURL(BuildSettings::Get().PrivacyPolicyURL); }

void ConfigManager::PushMoreGameButton() { Platform::OpenURL(BuildSettings::Get().MoreGamesURL); }

// --- the window ------------------------------------------------------------------------------------

namespace {
void SliderArt(ke::Slider& s) {
    s.trackArt = ke::uiRegion("slider_track");
    s.fillArt = ke::uiRegion("slider_fill");
    s.knobArt = ke::uiRegion("slider_knob");
}

// A choice of a row (the controller, the text speed): its switch above its caption, the whole cell
// tapped. The caption's size is a whole multiple of the font (42 = 14 x 3), so the longest caption,
// フリースティック, keeps to one line of its cell on every screen.
constexpr float CHOICE_CAPTION_SIZE = 42;
void ChoiceCaption(ke::Toggle& toggle, const char* caption) {
    toggle.offArt = ke::uiRegion("toggle_off");
    toggle.onArt = ke::uiRegion("toggle_on");
    // Keeps the switch near the top of the cell and centred, leaving room for the caption that
    // starts at 58.
    toggle.artAlign = {0.5f, 0.04f};
    ke::GameObject& cell = toggle.gameObject();
    // The width comes from the cell's UIRect, which must therefore be added before this is called.
    float w = cell.getComponent<ke::UIRect>()->rect.w;
    WindowKit::Text(cell, "Label", {0, 58, w, 84}, caption, CHOICE_CAPTION_SIZE, ke::TextAlign::Center);
}
}  // namespace

void BuildConfigWindow(ke::GameObject& uiManager, ConfigManager& config) {
    using namespace WindowKit;
    auto& reg = ButtonRegistry::Get();
    // Button callbacks run long after this function has returned, so they copy this pointer. The
    // manager has to live as long as the window.
    ConfigManager* c = &config;
    auto& canvasObject = WindowCanvas(uiManager, "ConfigCanvas", 320);
    canvasObject.getComponent<ke::CanvasGroup>()->alpha = 0;
    canvasObject.getComponent<ke::Canvas>()->setEnabled(false);
    Backdrop(canvasObject, 0.5f);
    auto& panel = Panel(canvasObject, "Panel", {60, 150, 1160, 1620});
    Text(panel, "Title", {0, 40, 1160, 100}, "設定", 72, ke::TextAlign::Center, GOLD);

    // The slider and text are references to the manager's own pointers, so building a row also
    // fills those fields. Across the 1040 units of a row the parts end at 368, 728, 896 and 1040:
    // down button, slider, up button, value.
    auto volumeRow = [&](const char* name, const char* caption, float y, ke::Slider*& slider, ke::Label*& text,
                         const char* down, const char* up, void (ConfigManager::*dec)(), void (ConfigManager::*inc)()) {
        auto& row = panel.addChild(name);
        // The step buttons are a finger's size on a phone (148 reference pixels, 45 pt on a 390-pt screen).
        row.addComponent<ke::UIRect>(ke::Rect{60, y, 1040, 150});
        Text(row, "Caption", {0, 0, 220, 150}, caption, 52, ke::TextAlign::Left);
        reg.Bind(down, CaptionButton(row, "Down", {220, 1, 148, 148}, "－", [c, dec] { (c->*dec)(); }, false, 64));
        auto& s = row.addChild("Slider");
        s.addComponent<ke::UIRect>(ke::Rect{388, 45, 340, 60});
        slider = &s.addComponent<ke::Slider>();
        slider->interactable = false;  // the steps change the volume; the slider shows it
        SliderArt(*slider);
        // The slider only displays, so it should not catch touches either.
        slider->raycastTarget = false;
        reg.Bind(up, CaptionButton(row, "Up", {748, 1, 148, 148}, "＋", [c, inc] { (c->*inc)(); }, false, 64));
        text = &Text(row, "Value", {900, 0, 140, 150}, "10/10", 44, ke::TextAlign::Center);
    };
    volumeRow("Bgm", "BGM", 200, config._bgmVolumeSlider, config._bgmVolumeValueText, "DecrementBgmVolume",
              "IncrementBgmVolume", &ConfigManager::DecrementBgmVolume, &ConfigManager::IncrementBgmVolume);
    volumeRow("Se", "効果音", 350, config._seVolumeSlider, config._seVolumeValueText, "DecrementSeVolume",
              "IncrementSeVolume", &ConfigManager::DecrementSeVolume, &ConfigManager::IncrementSeVolume);

    // Controller: one group of three.
    Text(panel, "ControllerCaption", {60, 500, 1040, 70}, "操作方法", 52, ke::TextAlign::Left);
    auto& controllers = panel.addChild("Controllers");
    controllers.addComponent<ke::UIRect>(ke::Rect{60, 570, 1040, 148});
    auto& group = controllers.addComponent<ke::ToggleGroup>();
    const char* names[3] = {"固定スティック", "フリースティック", "十字キー"};
    // Addresses of the manager's pointer fields, so the loop can fill them by index. The order
    // fixes the controller numbers 0, 1 and 2.
    ke::Toggle** toggles[3] = {&config._fixedJoystickToggle, &config._floatingJoystickToggle, &config._virtualPadToggle};
    // Cells are 340 wide and 350 apart, so the third spans 700 to 1040 and ends flush with the
    // row.
    for (int i = 0; i < 3; ++i) {
        auto& t = controllers.addChild(std::string("Toggle") + std::to_string(i));
        t.addComponent<ke::UIRect>(ke::Rect{static_cast<float>(i) * 350, 0, 340, 148});
        auto& toggle = t.addComponent<ke::Toggle>();
        toggle.group = &group;
        group.toggles.push_back(&toggle);
        toggle.onValueChanged = [c](bool) { c->ChangeControllerType(); };
        *toggles[i] = &toggle;
        ChoiceCaption(toggle, names[i]);
        // The toggles share one action name and are told apart by their index as the argument. The
        // captured reference names the component itself, not a local variable, so it stays usable
        // after the loop.
        reg.BindAction("ChangeControllerType", t, [&toggle](const std::string&) { toggle.click(); }, std::to_string(i));
    }

    // Walking speed.
    Text(panel, "SpeedCaption", {60, 740, 400, 148}, "歩く速さ", 52, ke::TextAlign::Left);
    auto& speed = panel.addChild("PlayerSpeed");
    speed.addComponent<ke::UIRect>(ke::Rect{440, 764, 520, 100});
    config._playerSpeedSlider = &speed.addComponent<ke::Slider>();
    SliderArt(*config._playerSpeedSlider);
    config._playerSpeedSlider->minValue = ConfigManager::MIN_PLAYER_SPEED;
    config._playerSpeedSlider->maxValue = ConfigManager::MAX_PLAYER_SPEED;
    // Set without notifying and before the callback is attached, so building the window does not
    // change the walking speed. The text beside it is therefore filled in directly below.
    config._playerSpeedSlider->setValueWithoutNotify(ConfigManager::DEFAULT_PLAYER_SPEED);
    config._playerSpeedSlider->onValueChanged = [c](float) { c->ChangePlayerSpeed(); };
    config._playerSpeedValueText = &Text(panel, "SpeedValue", {980, 740, 140, 148},
                                         ConfigManager::FormatValue(ConfigManager::DEFAULT_PLAYER_SPEED), 52);
    ke::Slider* speedSlider = config._playerSpeedSlider;
    // Accepts any argument and reads it as a number; strtof gives 0 for text that is not one.
    // setValue() is used so that the change takes the same path as a drag.
    reg.BindAction("ChangePlayerSpeed", speed,
                   [speedSlider](const std::string& arg) { speedSlider->setValue(std::strtof(arg.c_str(), nullptr)); },
                   ButtonRegistry::ANY_ARGUMENT);

    // Text speed of the say dialog.
    Text(panel, "TextSpeedCaption", {60, 900, 1040, 70}, "文字の速さ", 52, ke::TextAlign::Left);
    auto& speeds = panel.addChild("TextSpeeds");
    speeds.addComponent<ke::UIRect>(ke::Rect{60, 975, 1040, 148});
    // A group of its own, so that choosing a text speed does not switch off the chosen controller.
    auto& speedGroup = speeds.addComponent<ke::ToggleGroup>();
    const char* speedNames[4] = {"おそい", "ふつう", "はやい", "一瞬"};
    for (int i = 0; i < 4; ++i) {
        auto& t = speeds.addChild(std::string("Toggle") + std::to_string(i));
        t.addComponent<ke::UIRect>(ke::Rect{static_cast<float>(i) * 260, 0, 250, 148});
        auto& toggle = t.addComponent<ke::Toggle>();
        toggle.group = &speedGroup;
        speedGroup.toggles.push_back(&toggle);
        // Going from one speed to another can notify both toggles. Only the one switched on
        // reports its index, so the one switched off cannot overwrite the choice.
        toggle.onValueChanged = [c, i](bool on) {
            if (on) c->ChangeTextSpeed(i);
        };
        config._textSpeedToggles[i] = &toggle;
        ChoiceCaption(toggle, speedNames[i]);
        reg.BindAction("ChangeTextSpeed", t, [&toggle](const std::string&) { toggle.click(); }, std::to_string(i));
    }

    reg.Bind("PushPrivacyPolicyButton",
             CaptionButton(panel, "PrivacyPolicy", {60, 1160, 500, 148}, "プライバシーポリシー",
                           [c] { c->PushPrivacyPolicyButton(); }, false, 38));
    reg.Bind("PushMoreGameButton", CaptionButton(panel, "MoreGame", {600, 1160, 500, 148}, "ほかのゲーム",
                                                 [c] { c->PushMoreGameButton(); }, false, 44));
    reg.Bind("PushOptionCloseButton", CaptionButton(panel, "Close", {330, 1340, 500, 150}, "閉じる",
                                                    [c] { c->PushOptionCloseButton(); }, true));
}
