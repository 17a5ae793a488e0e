#pragma once
// The base of every room and story scene script: the start sequence, the reveal, handing control
// to the player, the contract with the dialogue flowchart, and the actions room scripts and their
// dialogue blocks call by name.
//
// A room script derives from Stage, declares the map objects and dialogue blocks it uses as
// members (`Needs<Npc>("_chicken")`, `UsesBlock("ニワトリ")`, game/stage/RoomParts.hpp), names its
// handlers once in its constructor (`Handler(...)`) and fills Enter(), the last step of the one
// start sequence every room runs. game/story/README.md walks through adding a room.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/camera/CameraController.hpp"
#include "game/core/CharacterDirection.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/StageHandlers.hpp"
#include "game/stage/RoomParts.hpp"
#include "game/stage/HandlerEnds.hpp"

class Player;
class Character;
class DoorEvent;

class Stage : public ke::Component {
public:
    enum class State { IDLE = 0, TALK = 1 };
    Stage();
    static constexpr const char* PATH_GRAVE = "Prefabs/Objects/Grave";
    static constexpr const char* HAS_ITEMS_VARIABLE = "アイテムを持っているか";
    // The item-selection naming contract of room handlers.
    static constexpr const char* ITEM_SELECT_OPEN_PREFIX = "アイテム欄を開く_";
    static constexpr const char* ITEM_SELECT_USE_PREFIX = "アイテムを使う_";

    // Set in the scene (from the room's map).
    std::string BGM;  // the room's music clip, empty for none
    bool UseDebugMode = false;
    ke::Vec2 InitialPlayerPosition{0, 0};
    CharacterDirection InitialPlayerDirection = CharacterDirection::DOWN;
    std::optional<ke::Rect> CameraBounds;  // the room's camera bounds, from its map
    bool HasInitialCameraPosition = false;
    ke::Vec2 InitialCameraPosition{0, 0};

    ::Player* Player() const;
    FlowchartComponent* Flowchart() const { return _flowchart; }
    State CurrentState() const { return _state; }
    ke::GameObject* Characters() const { return _characters; }
    ke::GameObject* Objects() const { return _objects; }
    ke::GameObject* Effects() const { return _effects; }

    // The story scene's script, or null when the active scene has none (the title).
    static Stage* Current();

    // --- handlers named by maps and dialogue scripts ---
    // A handler acts at once or returns a sequence the dialogue waits for, and may take the
    // command's words (StageHandlers.hpp). A room's own handler hides a built-in of its name.
    template <class F>
    void Handler(const std::string& name, F f) { _handlers[name] = MakeStageHandler(std::move(f)); }
    // The same, saying what the handler does about the player's control (HandlerEnds.hpp): the
    // content check follows the blocks started keeping control through it.
    template <class F>
    void Handler(const std::string& name, HandlerEnd end, F f) {
        _handlerEnds[name] = std::move(end);
        Handler(name, std::move(f));
    }
    // As declared; Nothing for a handler named without.
    HandlerEnd EndOf(const std::string& name) const;
    // Also true for the built-in handlers every stage has (StageCommands.hpp) and for
    // "アイテム欄を開く_X" when the room has "アイテムを使う_X".
    bool HasHandler(const std::string& name) const;
    // Runs the handler with `args`; `done` is called once it has finished (at once for one that acts
    // at once, when its sequence ends otherwise). False, without calling `done`, for an unknown name.
    bool CallHandler(const std::string& name, const HandlerArgs& args = {}, std::function<void()> done = {});
    const std::map<std::string, StageHandler>& Handlers() const { return _handlers; }
    // What the script declared it uses (RoomParts.hpp), for the content checker.
    const std::vector<std::string>& UsedBlocks() const { return _blocks; }
    // How a block is started when FlowchartStart is given no options (UsesBlock).
    TalkOptions DeclaredOptions(const std::string& block) const;
    std::vector<PartNeed> NeededParts() const;

    // --- life cycle ---
    ke::Task WaitDebugModePreparation();
    ke::Task Initialize();
    ke::Task FadeIn(float duration = 0.75f);
    ke::Task FadeOut(float duration = 0.5f);
    void GameStart();
    void GameResume();
    // Starts the block as it was declared (UsesBlock), or with the options given. A block started
    // keeping control that was declared handing it back is logged: the content check did not
    // follow it.
    void FlowchartStart(const Block& block);
    void FlowchartStart(const Block& block, TalkOptions options);
    void FlowchartStartedAction(bool changeDir);
    void FlowchartFinishedAction();
    void ForcefullyFlowchartFinishedAction();
    void ActivateAfterEvent();
    void DeactivateAfterEvent();
    void ReachingEventStart();
    void InitializeUiPosition();
    // Nobody plays for now: the on-screen controller inactive and unseen, the header and footer hidden.
    void HideControls();

    // --- progress ---
    bool HasCompletedQuest(const std::string& name) const;
    void CompleteQuest(const std::string& name);
    bool HasItems() const;
    bool HasItem(const std::string& name) const;
    void CheckItems();
    void GetItem(const std::string& item, bool doStaging = true);
    void RemoveItem(const std::string& item);
    bool HasEvent(const std::string& name) const;
    void AddEvent(const std::string& name);
    void RemoveEvent(const std::string& name);
    void ClearSearchEvent();
    std::string GetPlayableCharacter() const;
    void SetPlayableCharacter(const std::string& value);
    // Every quest the room's dialogue reads (a `$name` that is a quest) is copied into that
    // variable from the saved progress by the start sequence, and set again by CompleteQuest:
    // no room lists them, so none can forget one.
    void MirrorQuestsToFlowchart();
    const std::vector<std::string>& DialogueQuests() const { return _dialogueQuests; }

    // --- item selection ---
    void ShowItemSelectWindow(std::function<void()> action);
    bool CheckSelectItem(const std::string& answer) const;

    // --- deaths and game-over ---
    ke::Task Death(Character& character);
    ke::Task FallGrave(ke::GameObject& target, bool playSE = true);
    void GameOver(const std::string& scene, ke::Vec2 position, CharacterDirection dir, const std::string& message);

    // --- doors, camera, effects ---
    // A door into a scene the game does not have yet shows its closed line instead (ClosedWay.hpp).
    void OpenTheDoorEvent(DoorEvent& door);
    // The player walked into a way to a room not in the game: the line, then a step back out.
    void TurnBackFromClosedWay(const std::string& line, ke::Vec2 step);
    void ChangeCameraPosition(ke::Vec2 targetPos);
    ke::Task CameraMoveX(float x, CameraController::Speed speed = CameraController::Speed::RELAXED, ke::Ease ease = ke::Ease::Linear);
    ke::Task CameraMoveY(float y, CameraController::Speed speed = CameraController::Speed::NORMAL, ke::Ease ease = ke::Ease::Linear);
    ke::Task Attack(ke::GameObject& target, const std::string& effect);
    ke::Task SpownEffect(ke::Vec2 pos, const std::string& effect);
    void FadeDisplay(float fadein = 1, float interval = 1, float fadeout = 1);

    // --- player gestures ---
    void JumpPlayer();
    void OneJumpPlayer();
    void ShakePlayer();
    void PlayerChangeDirectionRight();
    void PlayerChangeDirectionLeft();
    void PlayerChangeDirectionUp();
    void PlayerChangeDirectionDown();
    void ShowPlayerEmotion(int onceEmotionType);
    void PlaySeBikkuri();
    void PlaySeQuestion();
    void ChangePlayer(const std::string& name, ke::Vec2 pos, CharacterDirection dir);

    // --- figures and objects by name (StageCommands.cpp) ---
    // A figure of the scene by its object name; "Player" is the room's player.
    Character* FindFigure(const std::string& name) const;
    ke::GameObject* FindObject(const std::string& name) const;

    // --- the room's switchable parts (RoomToolkit.hpp) ---
    // Switches the blocking colliders of the object of that name: a named map collider, a solid
    // prop. False when it has none.
    bool SetCollider(const std::string& name, bool enabled);
    // The light on the object of that name (a prop, character or marker with `Light`, or
    // "_playerLight"): switched, or tweened to an intensity (switching it on). False when none.
    bool SetLight(const std::string& name, bool on);
    bool TweenLight(const std::string& name, float intensity, float seconds);
    // The room's own light, 0 dark to 1 lit.
    void TweenRoomLight(float intensity, float seconds);
    // Shows a once-effect and waits until it has played and hidden itself.
    ke::Task PlayOnceEffect(ke::GameObject& effect);
    // A string variable of the room's flowchart, empty when unset.
    std::string GetStringVariable(const std::string& name) const;

    // Runs a dialogue command: `run Handler`, `wait SECONDS`, `se NAME` and the room's own.
    bool HandleCommand(const ke::dialogue::Command& command, std::function<void()> done);
    // Commands any room understands, added by the dialogue and UI subsystems.
    using CommandFn = std::function<bool(Stage&, const ke::dialogue::Command&, std::function<void()> done)>;
    static void AddCommand(const std::string& name, CommandFn fn) { Commands()[name] = std::move(fn); }
    static bool HasCommand(const std::string& name) { return Commands().count(name) > 0; }
    // Variables rooms set in their flowcharts besides the quests (the content checker accepts them).
    static void AddRoomVariable(const std::string& name) { RoomVariables().push_back(name); }
    static bool IsRoomVariable(const std::string& name) {
        for (auto& v : RoomVariables())
            if (v == name) return true;
        return false;
    }

    void awake() override;
    void start() override;
    void update() override;

protected:
    // The room's part of the start sequence, run once the player is placed, the camera set, the
    // declared parts found and the quests copied into the flowchart: set the room up from the
    // saved progress, then reveal it and hand over control, or open with a cut-scene instead.
    // By default: FadeOut(0.5), GameStart().
    virtual ke::Task Enter();

    // Declarations, as member initialisers (see RoomParts.hpp).
    template <class T>
    Part<T> Needs(std::string name) {
        auto slot = std::make_unique<PartSlot>();
        slot->need = {PartKindOf<T>(), std::move(name)};
        if constexpr (!std::is_same_v<T, ke::GameObject>)
            slot->pick = [](ke::GameObject& o) -> ke::Component* { return o.getComponent<T>(); };
        _parts.push_back(std::move(slot));
        return Part<T>(_parts.back().get());
    }
    // `options`: how FlowchartStart starts it; {.activate = false} for a block whose own course
    // gives control back (the content check proves that it does on every way through it).
    Block UsesBlock(std::string block, TalkOptions options = {}) {
        _blocks.push_back(block);
        _blockOptions[block] = options;
        return Block(std::move(block));
    }

private:
    // The one start sequence: debug wait, Initialize, the declared parts, the quests, Enter().
    ke::Task Start();
    // Finds every declared part in the scene; logs each one the map lacks and puts a hidden
    // stand-in of its kind there.
    void ResolveParts();
    void StandIn(PartSlot& slot);
    ke::Task ClosedWaySteps(std::string line, ke::Vec2 step);
    bool _turningBack = false;
    static std::map<std::string, CommandFn>& Commands();
    static std::vector<std::string>& RoomVariables() {
        static std::vector<std::string> v;
        return v;
    }
    ::Player* _player = nullptr;
    ke::AliveToken _playerAlive;
    FlowchartComponent* _flowchart = nullptr;
    ke::GameObject *_characters = nullptr, *_objects = nullptr, *_effects = nullptr;
    State _state = State::IDLE;
    std::map<std::string, StageHandler> _handlers;
    std::vector<std::string> _blocks;
    std::map<std::string, TalkOptions> _blockOptions;
    std::map<std::string, HandlerEnd> _handlerEnds;
    std::vector<std::unique_ptr<PartSlot>> _parts;
    std::vector<std::string> _dialogueQuests;
};
