#pragma once
// The title screen.
#include "engine/core/Task.hpp"
#include "game/core/SingletonBehaviour.hpp"

class TitleSceneManager : public SingletonBehaviour<TitleSceneManager> {
public:
    static constexpr float REVEAL_DURATION = 0.75f;
    void start() override;
    bool Revealed() const { return _revealed; }

private:
    ke::Task Reveal();
    bool _revealed = false;
};

void RegisterTitleScene();
