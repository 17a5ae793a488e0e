#pragma once
// The settings screen: music and effect volumes in steps of 0.1, the on-screen controller, the
// walking speed, the text speed of the say dialog, and the privacy-policy and other-games pages.
// A component of the UIManager object in the UI scene; its canvas is the child "ConfigCanvas".
#include <string>

#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/SingletonBehaviour.hpp"

class ConfigManager : public SingletonBehaviour<ConfigManager> {
public:
    static constexpr float CHANGE_VOLUME_VALUE = 0.1f;
    static constexpr float MAX_VOLUME_VALUE = 1.0f;
    static constexpr float MIN_VOLUME_VALUE = 0.0f;
    // Seconds the say dialog takes per glyph at each text speed (slow, normal, fast, instant);
    // the speed itself is ConfigData::TextSpeed.
    static constexpr float TEXT_SPEED_SECONDS_PER_GLYPH[4] = {0.08f, 0.04f, 0.02f, 0.0f};
    static float SecondsPerGlyph(int textSpeed) { return TEXT_SPEED_SECONDS_PER_GLYPH[textSpeed < 0 ? 0 : (textSpeed > 3 ? 3 : textSpeed)]; }
    static constexpr float MIN_PLAYER_SPEED = 1.0f, MAX_PLAYER_SPEED = 10.0f, DEFAULT_PLAYER_SPEED = 4.0f;

    // Set when the window is built (the scene's references).
    ke::Slider* _bgmVolumeSlider = nullptr;
    ke::Label* _bgmVolumeValueText = nullptr;
    ke::Slider* _seVolumeSlider = nullptr;
    ke::Label* _seVolumeValueText = nullptr;
    ke::Toggle* _fixedJoystickToggle = nullptr;
    ke::Toggle* _floatingJoystickToggle = nullptr;
    ke::Toggle* _virtualPadToggle = nullptr;
    ke::Slider* _playerSpeedSlider = nullptr;
    ke::Label* _playerSpeedValueText = nullptr;
    ke::Toggle* _textSpeedToggles[4] = {nullptr, nullptr, nullptr, nullptr};  // slow, normal, fast, instant

    void Initialize();
    void InitializeObject();
    void InitializeAudioSetting();
    void InitializeControllerSetting();
    void InitializeTextSpeedSetting();
    void Show();
    void Hide();

    void PushOptionOpenButton();
    void PushOptionCloseButton();
    void IncrementBgmVolume();
    void DecrementBgmVolume();
    void IncrementSeVolume();
    void DecrementSeVolume();
    static float GetIncrementValue(float origin);
    static float GetDecrementValue(float origin);
    void ChangeControllerType();
    void ChangePlayerSpeed();
    void ChangeTextSpeed(int speed);
    void PushPrivacyPolicyButton();
    void PushMoreGameButton();

    // The value in its shortest decimal form: 0.7, 1, 0.
    static std::string FormatValue(float v);
    // A volume as the steps a person counts: "7/10".
    static std::string VolumeStep(float v);

    float BgmVolumeValue() const { return _bgmVolumeValue; }
    float SeVolumeValue() const { return _seVolumeValue; }
    bool Initialized() const { return _initialized; }
    bool IsShown() const { return _canvas && _canvas->enabled(); }

protected:
    void Init() override { Initialize(); }

private:
    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    float _bgmVolumeValue = 1.0f;
    float _seVolumeValue = 1.0f;
    bool _initialized = false;
};

// Builds the settings window under the UIManager object and binds its buttons by name.
void BuildConfigWindow(ke::GameObject& uiManager, ConfigManager& config);
