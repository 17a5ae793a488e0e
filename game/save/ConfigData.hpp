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

    bool FirstAppOpen = false;
    float BgmVolume = DEFAULT_BGM_VOLUME_VALUE;
    float SeVolume = DEFAULT_SE_VOLUME_VALUE;

    bool Save();
    void Load();
    void Reset();
    void DeleteFile();
    void SetFirstAppOpen(bool isOn) { FirstAppOpen = isOn; }
    void SetBgmVolume(float v) { BgmVolume = v; }
    void SetSeVolume(float v) { SeVolume = v; }
};
