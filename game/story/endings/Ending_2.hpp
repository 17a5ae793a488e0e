#pragma once
// The spare closing scene, reached only by its name: the staff roll on a room stage, the closing
// picture, and the host chicken's last word, after which it walks away as the screen covers and
// the title comes back. Nobody plays here.
#include "engine/core/Task.hpp"
#include "game/camera/CameraController.hpp"
#include "game/stage/Stage.hpp"
#include "game/story/endings/ClosingRoll.hpp"

class Npc;

class Ending_2 : public Stage {
public:
    Ending_2();
    static constexpr float ROLL_SECONDS = 30;
    // The chicken's walk off and its fade: the title follows once it has faded, not when a walk
    // far out of the view would end.
    static constexpr float FADE_AFTER = 1.5f, FADE_SECONDS = 1.5f;

protected:
    ke::Task Enter() override;

private:
    const Block CHART_0 = UsesBlock("チャート_0", {.activate = false});
    const Block CHART_1 = UsesBlock("チャート_1", {.activate = false});
    static constexpr const char* MORE_GAME = "他のゲーム";
    CameraController::Speed CameraSpeed = CameraController::Speed::RELAXED;

    Part<Npc> _chicken = Needs<Npc>("_chicken");
    Part<ke::GameObject> _cameraPosition = Needs<ke::GameObject>("_cameraPosition");
    ClosingRoll::Parts _parts;

    ke::Task Phase_0();
    ke::Task Phase_1();
    void EndEvent();
};
