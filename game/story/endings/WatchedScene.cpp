#include "game/story/endings/WatchedScene.hpp"

#include "game/characters/Player.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StageServices.hpp"

void Endings::HidePlayerAndControls(Stage& stage) {
    if (auto* p = stage.Player()) {
        p->Inactive();
        p->SetActive(false);
    }
    if (auto* cm = ControllerManager::InstanceIfPresent()) {
        cm->Inactive();
        cm->Invisible();
    }
    if (auto& ui = StageServices::Get(); ui.hideBars) ui.hideBars();
}
