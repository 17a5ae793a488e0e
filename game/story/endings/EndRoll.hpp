#pragma once
// The staff roll that closes the story: the screen clears, the game's clear is recorded, the staff
// roll scrolls by to whatever music the parade left playing, the closing picture comes and goes with
// the music, and the host chicken walks on for a last word (the studio's other games, a review)
// before it walks off and the title comes back. Not a room: nobody plays here.
#include "engine/core/Task.hpp"
#include "game/camera/CameraController.hpp"
#include "game/stage/StoryScene.hpp"
#include "game/story/endings/ClosingRoll.hpp"

class EndRoll : public StoryScene {
public:
    EndRoll();
    static constexpr float ROLL_SECONDS = 45;

protected:
    void Build(ke::Scene& scene) override;
    ke::Task Start() override;

private:
    const Block チャート_0 = UsesBlock("チャート_0");
    CameraController::Speed CameraSpeed = CameraController::Speed::RELAXED;
    ClosingRoll::Parts _parts;
    Npc* _chicken = nullptr;

    ke::Task EndRollStart();
    ke::Task HideChicken();
    void GoTitle();
};
