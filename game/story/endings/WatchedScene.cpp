/*
 * Takes the player, if the stage has one, out of the scene and hides the controls.
 */
#include "game/story/endings/WatchedScene.hpp"

#include "game/characters/Player.hpp"
#include "game/stage/Stage.hpp"

void Endings::HidePlayerAndControls(Stage& stage) {
    if (auto* p = stage.Player()) {
        p->Inactive();
        p->SetActive(false);
    }
    stage.HideControls();
}
