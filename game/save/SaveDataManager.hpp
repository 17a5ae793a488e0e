#pragma once
// Owner of the two save records; lives in the master scene.
#include <memory>

#include "game/core/SingletonBehaviour.hpp"
#include "game/save/ConfigData.hpp"
#include "game/save/GameData.hpp"

class SaveDataManager : public SingletonBehaviour<SaveDataManager> {
public:
    // Creates and loads both records (start-up step 2).
    void Initialize() {
        _gameData = std::make_unique<::GameData>();
        _gameData->Load();
        _configData = std::make_unique<::ConfigData>();
        _configData->Load();
    }
    ::GameData& GameData() { return *_gameData; }
    ::ConfigData& ConfigData() { return *_configData; }
    bool IsReady() const { return _gameData && _configData; }

private:
    std::unique_ptr<::GameData> _gameData;
    std::unique_ptr<::ConfigData> _configData;
};
