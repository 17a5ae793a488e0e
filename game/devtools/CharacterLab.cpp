// "CharacterLab": a small development room to try the characters, the controllers and the camera
// before the room framework exists: a floor, a few walls, the player and two people.
//   goto CharacterLab 0 0 DOWN
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/devtools/CharacterLab.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/PadAndButtons.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/StageServices.hpp"

namespace {
class LabFloor : public ke::WorldRenderable {
public:
    ke::Rect area;
    std::vector<ke::Rect> walls;
    LabFloor() { sortingLayer = ke::SortingLayer::Floor; }
    void renderWorld(ke::Renderer& r) override {
        for (int y = 0; y < static_cast<int>(area.h); ++y)
            for (int x = 0; x < static_cast<int>(area.w); ++x) {
                bool dark = ((x + y) & 1) != 0;
                r.fillWorld({area.x + static_cast<float>(x), area.y + static_cast<float>(y), 1, 1},
                            dark ? ke::Color::rgb8(86, 74, 96) : ke::Color::rgb8(98, 86, 108));
            }
        for (const ke::Rect& w : walls) {
            r.fillWorld(w, ke::Color::rgb8(58, 43, 60));
            r.fillWorld({w.x, w.y + w.h - 0.25f, w.w, 0.25f}, ke::Color::rgb8(140, 120, 150));
        }
    }
};

ke::Task LabStart(CharacterLab& lab) {
    co_await ke::nextFrame();
    auto* pm = PlayerManager::Instance();
    auto* save = SaveDataManager::InstanceIfPresent();
    std::string who = save && save->IsReady() ? save->GameData().PlayableCharacter : "Hero";
    Player& player = SpawnPlayer(*lab.characters, who, pm->InitialPosition, pm->InitialDirection);
    player.ChangeAnimation(Player::GetAnimationName(pm->InitialDirection));
    co_await ke::nextFrame();
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->SetRoomBounds(lab.bounds);
        cam->SetPosition(player.Position());
    }
    auto* cm = ControllerManager::InstanceIfPresent();
    if (ke::Input::instance().pointersDown().empty()) {
        if (cm) cm->Inactive();
    } else if (auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>(); dash && dash->IsInSpeedUp()) {
        player.WalkFast();
    }
    auto& ui = StageServices::Get();
    if (ui.showMainUI) ui.showMainUI();
    if (auto* tm = TransitionManager::InstanceIfPresent()) co_await tm->FadeOutSteps(0.5f);
    player.Active();
    if (ui.showBars) ui.showBars();
}

// The old man wonders aloud now and then, to show the balloons.
ke::Task OldManMuses(Npc& oldMan) {
    static const OnceEmotions::Type cycle[] = {OnceEmotions::Type::Question, OnceEmotions::Type::Hirameki,
                                               OnceEmotions::Type::Onpu, OnceEmotions::Type::Sleep};
    for (int i = 0;; ++i) {
        co_await ke::wait(1.0);
        co_await oldMan.OnceEmotions()->ShowAsync(cycle[i % 4], false);
        co_await ke::wait(2.0);
    }
}

void BuildLab(ke::Scene& scene) {
    auto& root = scene.createObject("CharacterLab");
    auto& lab = root.addComponent<CharacterLab>();
    lab.bounds = ke::Rect{-8, -10, 16, 20};
    auto& floorObject = scene.createObject("Floor");
    auto& floor = floorObject.addComponent<LabFloor>();
    floor.area = *lab.bounds;
    // The outer walls and two blocks inside.
    floor.walls = {{-8, -10, 16, 1}, {-8, 9, 16, 1}, {-8, -10, 1, 20}, {7, -10, 1, 20}, {-4, 3, 3, 1}, {2, -5, 1, 4}};
    ke::addStaticColliders(floorObject, floor.walls, {});
    auto& characters = scene.createObject("Characters");
    lab.characters = &characters;
    lab.soldier = &CreateNpc(characters, "Soldier", "Soldier", {-3, -3}, CharacterDirection::RIGHT);
    lab.oldMan = &CreateNpc(characters, "OldMan", "OldMan", {4, 4}, CharacterDirection::LEFT, Character::Status::IDLE);
    lab.startTask(LabStart(lab));
    lab.oldMan->startTask(OldManMuses(*lab.oldMan));
}
}  // namespace

void RegisterCharacterLab() { SceneRegistry::Get().stories[CharacterLab::SCENE] = BuildLab; }
