#include "game/stage/StoryScene.hpp"

#include <filesystem>

#include "engine/core/Log.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/tiles/TileMapRenderer.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Npc.hpp"
#include "game/core/Assets.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/RoomObjects.hpp"
#include "game/stage/ScriptCommands.hpp"
#include "game/services/Services.hpp"
#include "game/stage/StageServices.hpp"
#include "game/tiles/RoomMap.hpp"
#include "game/core/PlayServices.hpp"
#include "game/widgets/StoryCanvas.hpp"

namespace {
std::map<std::string, StorySceneFactory>& factories() {
    static std::map<std::string, StorySceneFactory> f;
    return f;
}

// The map's tiles, characters and props, when the scene has a map: a backdrop, not a room.
void BuildMap(ke::Scene& scene, const std::string& name, ke::GameObject& characters, ke::GameObject& objects) {
    auto path = Assets::Find("maps/" + name + ".tmj");
    if (!std::filesystem::exists(path)) return;
    auto loaded = LoadRoomMap(path.string(), RoomLookupsFromTables());
    if (!loaded) {
        ke::Log::error(loaded.error);
        return;
    }
    std::string error;
    auto& mapObject = scene.createObject("Map");
    if (auto graphics = ke::TileMapGraphics::create(loaded.map, ke::Renderer::instance(), error))
        ke::addTileMapRenderers(mapObject, graphics);
    else
        ke::Log::error("map " + name + ": " + error);
    for (auto& c : loaded.room.characters) {
        auto dir = c.direction >= 0 && c.direction <= 3 ? static_cast<CharacterDirection>(c.direction) : CharacterDirection::DOWN;
        CreateNpc(characters, c.name, c.Template, c.position, dir, c.status == "IDLE" ? Character::Status::IDLE : Character::Status::WALK);
    }
    for (auto& p : loaded.room.props) SpawnSprite(objects, p.name, p.sprite, p.state, p.position);
}
}  // namespace

// --- registration ---------------------------------------------------------------------------------

void DeclareStoryScene(const std::string& scene, StorySceneFactory factory) {
    factories()[scene] = factory;
    ke::SceneBuilder builder = [scene, factory](ke::Scene& s) { BuildStoryScene(s, scene, factory); };
    SceneRegistry::Get().stories[scene] = builder;
    // Also straight to the engine, for a scene declared after the scene tables were made.
    ke::SceneManager::instance().registerScene(scene, builder);
}

const std::map<std::string, StorySceneFactory>& StorySceneFactories() { return factories(); }
bool IsStoryScene(const std::string& scene) { return factories().count(scene) > 0; }

StorySceneDescription DescribeStoryScene(const std::string& scene) {
    auto it = factories().find(scene);
    if (it == factories().end()) return {};
    ke::Scene scratch("DescribeStoryScene");
    StoryScene& script = it->second(scratch.createObject(scene));
    StorySceneDescription d{script.UsedBlocks(), {}};
    for (auto& [name, handler] : script.Handlers()) d.handlers.push_back(name);
    return d;
}

void BuildStoryScene(ke::Scene& scene, const std::string& name, const StorySceneFactory& factory) {
    auto& story = scene.createObject("Story");
    auto& characters = story.addChild("Characters");
    auto& objects = story.addChild("Objects");
    auto& effects = story.addChild("Effects");
    BuildMap(scene, name, characters, objects);
    auto& flowchart = scene.createObject("Flowchart").addComponent<FlowchartComponent>();
    // A scene made wholly in code (a development scene) may have no dialogue; Build can load one.
    if (std::filesystem::exists(Assets::Find("dialogue/" + name + ".yarn"))) flowchart.Load(name);
    ke::GameObject& canvas = StoryCanvas::Layer(story, "StoryCanvas");
    StoryScene& script = factory(story.addChild("StoryScript"));
    script.Attach(&flowchart, &characters, &objects, &effects, &canvas);
    script.Build(scene);
}

// --- the scene ------------------------------------------------------------------------------------

StoryScene::StoryScene() {
    // The closing scenes' two ways to the store, for every story scene's dialogue.
    Handler("GoStore", [] { ReviewManager::GoStore(); });
    Handler("Review", [] {
        if (auto* review = ReviewManager::InstanceIfPresent()) review->RequestReview();
    });
}

void StoryScene::Attach(FlowchartComponent* flowchart, ke::GameObject* characters, ke::GameObject* objects,
                        ke::GameObject* effects, ke::GameObject* canvas) {
    _flowchart = flowchart;
    _characters = characters;
    _objects = objects;
    _effects = effects;
    _canvas = canvas;
    if (_flowchart)
        _flowchart->SetCommandHandler([this](const ke::dialogue::Command& c, std::function<void()> done) {
            return HandleCommand(c, std::move(done));
        });
}

StoryScene* StoryScene::Current() {
    auto& sm = ke::SceneManager::instance();
    auto* scene = sm.scene(sm.activeScene());
    if (!scene) return nullptr;
    std::vector<StoryScene*> found;
    scene->collect(found);
    return found.empty() ? nullptr : found.front();
}

Npc* StoryScene::Figure(const std::string& name) const {
    auto* o = _characters ? _characters->find(name) : nullptr;
    return o ? o->getComponent<Npc>() : nullptr;
}

void StoryScene::start() {
    GameManager::Instance()->SetActiveScene(gameObject().scene()->name());
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->SetRoomBounds(std::nullopt);
        cam->SetPosition({0, 0});
    }
    // Nobody plays here: the controller, the header, the footer and the HUD stay away.
    if (auto* cm = ControllerManager::InstanceIfPresent()) {
        cm->Inactive();
        cm->Invisible();
    }
    auto& ui = StageServices::Get();
    if (ui.hideBars) ui.hideBars();
    PlayServices::Get().MainUIHidden();
    if (ui.initializeTalkPosition) ui.initializeTalkPosition();
    startTask(Start());
}

ke::Task StoryScene::Start() { co_await Reveal(1.0f); }

ke::Task StoryScene::Reveal(float duration) {
    auto* tm = TransitionManager::Instance();
    tm->FadeOut(duration);
    co_await ke::until([tm] { return !tm->IsFade(); });
}

bool StoryScene::FlowchartStart(const Block& block) { return _flowchart && _flowchart->ExecuteBlock(block.name()); }

bool StoryScene::IsTalking() const {
    auto& menu = StageServices::Get().isShowingMenu;
    return (_flowchart && _flowchart->HasExecutingBlocks()) || (menu && menu());
}

bool StoryScene::GoTo(const std::string& scene, ke::Vec2 arrival, CharacterDirection dir, float duration, float interval) {
    if (auto* pm = PlayerManager::InstanceIfPresent()) pm->SetInitialPlace(arrival, dir);
    return TransitionManager::Instance()->FadeInTransition(scene, duration, interval);
}

bool StoryScene::CallHandler(const std::string& name, const HandlerArgs& args, std::function<void()> done) {
    auto it = _handlers.find(name);
    if (it == _handlers.end()) return false;
    StageHandler handler = it->second;  // a handler may replace handlers while it runs
    if (handler.now) {
        handler.now(args);
        if (done) done();
        return true;
    }
    startTask([](StageHandler h, HandlerArgs words, std::function<void()> d) -> ke::Task {
        co_await h.awaited(words);
        if (d) d();
    }(std::move(handler), args, std::move(done)));
    return true;
}

bool StoryScene::HandleCommand(const ke::dialogue::Command& c, std::function<void()> done) {
    return RunScriptCommand(
        *this, c, done, [this](const std::string& n, const HandlerArgs& a, std::function<void()> d) { return CallHandler(n, a, std::move(d)); },
        "scene");
}
