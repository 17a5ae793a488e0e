#pragma once
// A story scene that is not a room: the greeting before the opening, the staff roll, a closing
// scene. It has no player, and the HUD and the on-screen controller stay hidden throughout; it
// has its own dialogue flowchart (assets/dialogue/<Scene>.yarn) whose commands run the scene's
// handlers by name, as a room's do (`<<run HideChicken>>`, `<<CameraMoveY 4>>`, `<<wait 1>>`,
// `<<se NAME>>`); a reveal; and a way on to the next scene.
//
//   class EndRoll : public StoryScene {
//   public:
//       const Block チャート_0 = UsesBlock("チャート_0");
//       EndRoll() {
//           Handler("HideChicken", [this] { ... });                       // as in a room
//           Handler("CameraMoveY", [this](const HandlerArgs& a) -> ke::Task { ... });
//       }
//   protected:
//       void Build(ke::Scene& scene) override;  // what the scene shows, made in code (optional)
//       ke::Task Start() override {             // by default: reveal over 1 s
//           co_await Reveal(3);
//           FlowchartStart(チャート_0);
//       }
//   };
//   static const StorySceneRegistration<EndRoll> registration{SceneName::END_ROLL};
//
// The scene is built like a room: the map assets/maps/<Scene>.tmj when there is one (its tiles,
// characters and props), then the siblings "Characters", "Objects", "Effects", the "Flowchart"
// object, a story canvas (game/widgets/StoryCanvas.hpp) and the script, whose Build adds the rest.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/scene/Scene.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/RoomParts.hpp"
#include "game/stage/StageHandlers.hpp"

class Npc;

class StoryScene : public ke::Component {
public:
    // Every story scene has "GoStore" (the studio's games in the store) and "Review" (this game's page).
    StoryScene();

    // --- handlers named by the dialogue ---
    template <class F>
    void Handler(const std::string& name, F f) {
        _handlers[name] = MakeStageHandler(std::move(f));
    }
    bool HasHandler(const std::string& name) const { return _handlers.count(name) > 0; }
    // Runs the handler; `done` follows at once, or when a waited-for handler's sequence has ended.
    bool CallHandler(const std::string& name, const HandlerArgs& args = {}, std::function<void()> done = {});
    const std::map<std::string, StageHandler>& Handlers() const { return _handlers; }
    // A block the script starts, declared once (`const Block チャート_0 = UsesBlock("チャート_0");`);
    // the list is there for the content checker as soon as the script is constructed.
    Block UsesBlock(std::string block) {
        _blocks.push_back(block);
        return Block(std::move(block));
    }
    const std::vector<std::string>& UsedBlocks() const { return _blocks; }

    FlowchartComponent* Flowchart() const { return _flowchart; }
    ke::GameObject* Characters() const { return _characters; }
    ke::GameObject* Objects() const { return _objects; }
    ke::GameObject* Effects() const { return _effects; }
    // The scene's own back window layer, over the world and under the talk dialogs: rolls and
    // pictures go here; panels and bars are layers of their own under Root().
    ke::GameObject* Canvas() const { return _canvas; }
    ke::GameObject& Root() { return *gameObject().parent(); }
    // A character of the scene by its object name, or null.
    Npc* Figure(const std::string& name) const;

    // The story scene on screen, or null when the active scene is a room or the title.
    static StoryScene* Current();

    // --- life cycle ---
    // Uncovers the screen over `duration` and waits until the cover has gone.
    ke::Task Reveal(float duration = 1.0f);
    // Runs a block of the scene's flowchart; there is no player to freeze.
    bool FlowchartStart(const Block& block);
    // A block runs or a choice is open.
    bool IsTalking() const;
    // Leaves for the next scene: its arrival point, then a covered change (refused, with a line
    // for the player, when the build lacks the scene).
    bool GoTo(const std::string& scene, ke::Vec2 arrival, CharacterDirection dir, float duration, float interval);

    // Runs a dialogue command: `run Handler [words]`, `wait SECONDS`, `se NAME`, or a handler
    // named like the command.
    bool HandleCommand(const ke::dialogue::Command& command, std::function<void()> done);

    void start() override;

    // Set by the registration before the script's Build runs.
    void Attach(FlowchartComponent* flowchart, ke::GameObject* characters, ke::GameObject* objects, ke::GameObject* effects,
                ke::GameObject* canvas);
    // The scene's content made in code, after the map and the containers.
    virtual void Build(ke::Scene&) {}

protected:
    // The scene's own sequence; by default the reveal.
    virtual ke::Task Start();

private:
    FlowchartComponent* _flowchart = nullptr;
    ke::GameObject *_characters = nullptr, *_objects = nullptr, *_effects = nullptr, *_canvas = nullptr;
    std::map<std::string, StageHandler> _handlers;
    std::vector<std::string> _blocks;
};

using StorySceneFactory = std::function<StoryScene&(ke::GameObject& owner)>;

// A story scene joins the build by one line at the end of its own .cpp (see above). It runs
// before main() and records the scene with the other story scenes of the build.
void DeclareStoryScene(const std::string& scene, StorySceneFactory factory);
template <class Script>
struct StorySceneRegistration {
    explicit StorySceneRegistration(const char* scene) {
        DeclareStoryScene(scene, [](ke::GameObject& owner) -> StoryScene& { return owner.addComponent<Script>(); });
    }
};
const std::map<std::string, StorySceneFactory>& StorySceneFactories();
bool IsStoryScene(const std::string& scene);

// What a story scene's script names, read by constructing it on a scratch object (nothing of the
// scene runs): the blocks it starts and its handlers. Empty for a scene that is not one.
struct StorySceneDescription {
    std::vector<std::string> blocks;
    std::vector<std::string> handlers;
};
StorySceneDescription DescribeStoryScene(const std::string& scene);

// Builds the scene's objects (map, containers, flowchart, canvas, script).
void BuildStoryScene(ke::Scene& scene, const std::string& name, const StorySceneFactory& factory);
