#pragma once
// The settings: whether the game was opened before, the two volumes and the text speed, kept in
// "config.es3".
#include <string>

class ConfigData {
public:
    static constexpr const char* FILE_NAME = "config.es3";
    static constexpr const char* FIRST_APP_OPEN_KEY = "FirstAppOpen";
    static constexpr const char* BGM_VOLUME_KEY = "BgmVolume";
    static constexpr const char* SE_VOLUME_KEY = "SeVolume";
    static constexpr float DEFAULT_BGM_VOLUME_VALUE = 1.0f;
    static constexpr float DEFAULT_SE_VOLUME_VALUE = 1.0f;
    // How fast the say dialog types: 0 slow, 1 normal, 2 fast, 3 instant (the whole line at once).
    static constexpr const char* TEXT_SPEED_KEY = "TextSpeed";
    static constexpr int DEFAULT_TEXT_SPEED_VALUE = 1;

    bool FirstAppOpen = false;
    float BgmVolume = DEFAULT_BGM_VOLUME_VALUE;
    float SeVolume = DEFAULT_SE_VOLUME_VALUE;
    int TextSpeed = DEFAULT_TEXT_SPEED_VALUE;

    bool Save();
    void Load();
    void Reset();
    void DeleteFile();
    void SetFirstAppOpen(bool isOn) { FirstAppOpen = isOn; }
    void SetBgmVolume(float v) { BgmVolume = v; }
    void SetSeVolume(float v) { SeVolume = v; }
    void SetTextSpeed(int v) { TextSpeed = v < 0 ? 0 : (v > 3 ? 3 : v); }
};
