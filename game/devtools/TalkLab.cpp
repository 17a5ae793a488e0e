// "TalkLab": the development scene of the talk dialogs. A small stone room with the hero and the
// minister; on arrival the hero is frozen and the block "はじまり" of assets/dialogue/TalkLab.yarn
// starts; control comes back once no block runs and no choice is open, as in a room.
//   goto TalkLab        then   talk 選択肢   (any block of the script)
#include <string>

#include "engine/core/Task.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/characters/PlayerManager.hpp"

namespace {
constexpr const char* SCENE = "TalkLab";

class LabRoom : public ke::WorldRenderable {
public:
    ke::Rect area{-5, -6, 10, 12};
    LabRoom() { sortingLayer = ke::SortingLayer::Floor; }
    void renderWorld(ke::Renderer& r) override {
        for (int y = 0; y < static_cast<int>(area.h); ++y)
            for (int x = 0; x < static_cast<int>(area.w); ++x) {
                bool dark = ((x + y) & 1) != 0;
                r.fillWorld({area.x + static_cast<float>(x), area.y + static_cast<float>(y), 1, 1},
                            dark ? ke::Color::rgb8(62, 58, 74) : ke::Color::rgb8(72, 68, 86));
            }
        // The back wall with a lighter top edge.
        r.fillWorld({area.x, area.y + area.h - 2, area.w, 2}, ke::Color::rgb8(44, 36, 52));
        r.fillWorld({area.x, area.y + area.h - 2, area.w, 0.25f}, ke::Color::rgb8(120, 104, 132));
    }
};

class TalkLabDirector : public ke::Component {
public:
    FlowchartComponent* flowchart = nullptr;
    ke::GameObject* characters = nullptr;
    bool talking = false;

    // Starts a block with the player frozen, as a room does.
    bool StartBlock(const std::string& block) {
        if (!flowchart || !flowchart->HasBlock(block)) return false;
        if (auto* p = PlayerManager::Instance()->GetPlayer()) p->Inactive();
        talking = true;
        return flowchart->ExecuteBlock(block);
    }
    void update() override {
        if (!talking || !flowchart || flowchart->HasExecutingBlocks()) return;
        auto* tm = TalkManager::InstanceIfPresent();
        if (tm && tm->IsShowingMenu()) return;
        talking = false;
        if (auto* p = PlayerManager::Instance()->GetPlayer()) p->Active();
    }
};

ke::Task LabStart(TalkLabDirector& lab) {
    co_await ke::nextFrame();
    auto* pm = PlayerManager::Instance();
    Player& player = SpawnPlayer(*lab.characters, "Hero", {0, -1.5f}, CharacterDirection::UP);
    player.ChangeAnimation(Player::GetAnimationName(CharacterDirection::UP));
    (void)pm;
    co_await ke::nextFrame();
    if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition({0, 0});
    if (auto* tm = TalkManager::InstanceIfPresent()) tm->InitializePosition();
    if (auto* cm = ControllerManager::InstanceIfPresent()) {
        cm->Inactive();
        cm->Invisible();
    }
    if (auto* tm = TransitionManager::InstanceIfPresent()) co_await tm->FadeOutSteps(0.5f);
    lab.StartBlock("はじまり");
}

void BuildTalkLab(ke::Scene& scene) {
    scene.createObject("Room").addComponent<LabRoom>();
    auto& characters = scene.createObject("Characters");
    CreateNpc(characters, "Minister", "Minister", {0, 1.5f}, CharacterDirection::DOWN, Character::Status::IDLE);
    CreateNpc(characters, "Soldier", "Soldier", {-2.5f, 1.0f}, CharacterDirection::RIGHT, Character::Status::IDLE);
    auto& flowchartObject = scene.createObject("Flowchart");
    auto& flowchart = flowchartObject.addComponent<FlowchartComponent>();
    flowchart.Load(SCENE);
    auto& director = scene.createObject("TalkLab").addComponent<TalkLabDirector>();
    director.flowchart = &flowchart;
    director.characters = &characters;
    director.startTask(LabStart(director));
}
}  // namespace

// For the driver's `talk BLOCK`: starts a block of the TalkLab scene, frozen as in a room.
bool TalkLabStartBlock(const std::string& block) {
    auto* d = ke::SceneManager::instance().findObjectOfType<TalkLabDirector>();
    return d && d->StartBlock(block);
}

void RegisterTalkLab() { SceneRegistry::Get().stories[SCENE] = BuildTalkLab; }
