// "UiLab": a development room for the HUD and the windows before the story rooms exist: a lit
// hall, the player, and a few items in the bag.
//   goto UiLab 0 0 DOWN
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/Sprites.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/ui/UIManager.hpp"

namespace {
constexpr const char* SCENE = "UiLab";

class LabHall : public ke::WorldRenderable {
public:
    ke::Rect area{-7, -9, 14, 18};
    LabHall() { sortingLayer = ke::SortingLayer::Floor; }
    void renderWorld(ke::Renderer& r) override {
        // Flagstones with a red carpet down the middle and a back wall.
        for (int y = 0; y < static_cast<int>(area.h); ++y)
            for (int x = 0; x < static_cast<int>(area.w); ++x) {
                float fx = area.x + static_cast<float>(x), fy = area.y + static_cast<float>(y);
                bool carpet = fx >= -2 && fx < 2 && fy < 5;
                bool wall = fy >= 5;
                ke::Color c = wall ? ke::Color::rgb8(62, 52, 74)
                              : carpet ? (((x + y) & 1) ? ke::Color::rgb8(140, 40, 48) : ke::Color::rgb8(150, 46, 54))
                              : (((x + y) & 1) ? ke::Color::rgb8(92, 86, 102) : ke::Color::rgb8(102, 96, 112));
                r.fillWorld({fx, fy, 1, 1}, c);
                if (!wall) r.fillWorld({fx, fy, 1, 0.06f}, ke::Color::rgb8(70, 64, 82));
                if (carpet && (fx == -2 || fx == 1)) r.fillWorld({fx == -2 ? fx : fx + 0.85f, fy, 0.15f, 1}, ke::Color::rgb8(220, 180, 80));
            }
        r.fillWorld({area.x, 5, area.w, 0.3f}, ke::Color::rgb8(140, 124, 150));
    }
};

class UiLabRoom : public ke::Component {
public:
    ke::GameObject* characters = nullptr;
};

ke::Task LabStart(UiLabRoom& lab) {
    co_await ke::nextFrame();
    GameManager::Instance()->SetActiveScene(SCENE);
    auto* pm = PlayerManager::Instance();
    auto* save = SaveDataManager::InstanceIfPresent();
    auto* ui = UIManager::Instance();
    // A few things to carry, got in this order.
    if (ui && ui->GetItemController() && save && save->IsReady() && save->GameData().ItemData.empty())
        for (const char* item : {"たいまつ", "牢屋のカギ", "高級ワイン", "おじいさんの手紙", "夜光石"})
            ui->GetItemController()->AddItem(item);
    std::string who = save && save->IsReady() ? save->GameData().PlayableCharacter : "Hero";
    Player& player = SpawnPlayer(*lab.characters, who, pm->InitialPosition, pm->InitialDirection);
    player.ChangeAnimation(Player::GetAnimationName(pm->InitialDirection));
    co_await ke::nextFrame();
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->SetRoomBounds(ke::Rect{-7, -9, 14, 18});
        cam->SetPosition(player.Position());
    }
    if (ui && ui->GetMainUI()) {
        ui->GetMainUI()->Show();
        ui->GetMainUI()->InitializeFooterPosition();
    }
    if (auto* tm = TransitionManager::InstanceIfPresent()) co_await tm->FadeOutSteps(0.5f);
    if (ui && ui->GetMainUI()) {
        ui->GetMainUI()->GetHeaderUI()->Show();
        ui->GetMainUI()->GetFooterUI()->Show();
    }
    if (auto* cm = ControllerManager::InstanceIfPresent()) cm->Active();
    player.Active();
}

void BuildLab(ke::Scene& scene) {
    auto& root = scene.createObject(SCENE);
    auto& lab = root.addComponent<UiLabRoom>();
    auto& hall = scene.createObject("Floor");
    hall.addComponent<LabHall>();
    std::vector<ke::Rect> walls = {{-7, 5, 14, 4}, {-7, -9, 14, 1}, {-7, -9, 1, 18}, {6, -9, 1, 18}};
    ke::addStaticColliders(hall, walls, {});
    auto& objects = scene.createObject("Objects");
    for (float x : {-4.0f, 4.0f}) {
        auto& torch = objects.addChild("Torch");
        torch.setLocalPosition({x, 5.2f});
        if (auto* a = ke::addAnimatedSprite(torch, "Torch")) a->play("Lit");
    }
    auto& chest = objects.addChild("Chest");
    chest.setLocalPosition({3.5f, 2.0f});
    if (auto* a = ke::addAnimatedSprite(chest, "Chest")) a->play("Closed");
    lab.characters = &scene.createObject("Characters");
    lab.startTask(LabStart(lab));
}
}  // namespace

void RegisterUiLab() { SceneRegistry::Get().stories[SCENE] = BuildLab; }
