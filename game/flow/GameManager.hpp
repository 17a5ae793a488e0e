#pragma once
// Drives start-up, answers the back key, and does the housekeeping after every covered change.
#include <string>

#include "engine/core/Task.hpp"
#include "game/core/SingletonBehaviour.hpp"

class GameManager : public SingletonBehaviour<GameManager> {
public:
    bool UseDebugMode() const { return false; }  // the shipped game never runs in debug mode
    bool IsDebugModePreparationCompleted() const { return _isDebugModePreparationCompleted; }
    int FrameRate() const { return _frameRate; }
    bool StartUpFinished() const { return _startUpFinished; }

    void SetActiveScene(const std::string& sceneName);
    // Before leaving a room: the player stops and is forgotten, the camera stops following.
    void PreTransition();

    void FadeInStarted() {}
    void FadeInFinished();
    void FadeOutStarted() {}
    void FadeOutFinshed() {}

    void awake() override;
    void start() override;
    void update() override;

    bool _useDebugMode = false;  // set in the scene; ignored by the shipped game

private:
    ke::Task StartUp();
    ke::Task LoadSceneIfNeeded(const char* name);

    bool _isDebugModePreparationCompleted = false;
    int _frameRate = 0;
    bool _startUpFinished = false;
};
