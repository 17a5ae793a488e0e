/*
 * Runs a room script from the first frame to the way out. start() launches a coroutine that waits
 * for debug preparation, sets the room up, uncovers it and gives the player control. Dialogue is a
 * cycle of two states: FlowchartStart takes control away and sets TALK, update() sets IDLE once no
 * block or menu is left, and control returns by itself only if the player's activate-after-event
 * flag is set. Commands from the dialogue pass through HandleCommand to the script's handlers.
 * Quests, items and events go to the shared save data and are saved at once.
 */
#include "game/stage/Stage.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/platform/Input.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Character.hpp"
#include "game/characters/CharacterFactory.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/PadAndButtons.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/ClosedWay.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/RoomObjects.hpp"
#include "game/stage/ScriptCommands.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/stage/StageServices.hpp"
#include "game/core/StoryVocabulary.hpp"

namespace {
GameData& Data() { return SaveDataManager::Instance()->GameData(); }

// Each hook of the UI can be unset, so callers test it first and skip the step when it is missing.
StageServices& Ui() { return StageServices::Get(); }
void ShowBars() {
    if (Ui().showBars) Ui().showBars();
}
void HideBars() {
    if (Ui().hideBars) Ui().hideBars();
}
// Holds only a reference, so the animator must stay alive until the wait ends; callers destroy
// their effect after awaiting this.
ke::Task WaitAnimation(ke::Animator& anim) {
    // Checked once a frame; no awaited predicate holds a copy of the wait, whose token GCC 12
    // released twice when the wait ended.
    const WaitForAnimation w(&anim, 0);
    while (w.keepWaiting()) co_await ke::nextFrame();
}
void PlaySe(const std::string& name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
}  // namespace

// One table for all stages, keyed by command name. HandleCommand asks it last.
std::map<std::string, Stage::CommandFn>& Stage::Commands() {
    static std::map<std::string, CommandFn> c;
    return c;
}

// With several scenes loaded, the stage of the active scene wins; the search over all scenes is
// only the fallback.
Stage* Stage::Current() {
    auto& sm = ke::SceneManager::instance();
    if (auto* s = sm.scene(sm.activeScene())) {
        std::vector<Stage*> found;
        s->collect(found);
        if (!found.empty()) return found.front();
    }
    return sm.findObjectOfType<Stage>();
}

::Player* Stage::Player() const { return _playerAlive.expired() ? nullptr : _player; }

// Follows the same lookup steps as CallHandler, so a name it confirms can also be called. A change
// to one belongs in the other.
bool Stage::HasHandler(const std::string& name) const {
    if (_handlers.count(name) || FindBuiltInHandler(name)) return true;
    static const std::string OPEN = ITEM_SELECT_OPEN_PREFIX;
    return name.rfind(OPEN, 0) == 0 && _handlers.count(ITEM_SELECT_USE_PREFIX + name.substr(OPEN.size())) > 0;
}

// The script's own handlers come before the built-in ones, so a room can replace a built-in by
// registering its name. When the result is false because no name matched, `done` has not been
// called.
bool Stage::CallHandler(const std::string& name, const HandlerArgs& args, std::function<void()> done) {
    auto it = _handlers.find(name);
    if (it != _handlers.end()) return RunStageHandler(*this, it->second, args, std::move(done));
    if (const BuiltInHandler* b = FindBuiltInHandler(name)) return RunStageHandler(*this, b->Bind(*this, name), args, std::move(done));
    // "アイテム欄を開く_X" opens the item selection with "アイテムを使う_X" as its use action.
    static const std::string OPEN = ITEM_SELECT_OPEN_PREFIX;
    if (name.rfind(OPEN, 0) != 0) return false;
    std::string use = ITEM_SELECT_USE_PREFIX + name.substr(OPEN.size());
    if (!_handlers.count(use)) return false;
    // The use action runs later, when the window calls it, so it keeps its own copy of the name.
    // `done` follows right after the window is requested: the dialogue does not wait for the
    // player's choice.
    ShowItemSelectWindow([this, use] { CallHandler(use); });
    if (done) done();
    return true;
}

Stage::Stage() {
    // Doors whose map names no handler open and lead through by themselves.
    Handler(OPEN_DOOR_HANDLER, [this] {
        // Goes from the nearest search event to its DoorSpot and on to the door. If a link is
        // missing, for instance because no spot is near, nothing happens.
        auto* spot = EventManager::Instance()->NearSearchEvent();
        auto* door = spot ? spot->gameObject().getComponent<DoorSpot>() : nullptr;
        if (door && door->door) OpenTheDoorEvent(*door->door);
    });
}

void Stage::awake() {}

void Stage::start() { startTask(Start()); }

// The order matters: MirrorQuestsToFlowchart needs the flowchart that Initialize finds, and it
// runs before Enter so that the dialogue's quest variables are set when the player gets control.
ke::Task Stage::Start() {
    co_await WaitDebugModePreparation();
    co_await Initialize();
    MirrorQuestsToFlowchart();
    co_await Enter();
}

// In this code FadeIn covers the screen and FadeOut uncovers it, so the room is revealed first and
// control follows.
ke::Task Stage::Enter() {
    co_await FadeOut(0.5f);
    GameStart();
}

// --- declared parts -------------------------------------------------------------------------------

const char* PartKindName(PartKind kind) {
    switch (kind) {
        case PartKind::Character: return "character";
        case PartKind::Door: return "door";
        case PartKind::Way: return "way";
        case PartKind::SearchSpot: return "search spot";
        case PartKind::ReachingArea: return "reaching area";
        case PartKind::Object: return "object";
    }
    return "object";
}

// Lists the declarations only, so it also works on a stage that was constructed but never started,
// as DescribeRoom does.
std::vector<PartNeed> Stage::NeededParts() const {
    std::vector<PartNeed> needs;
    for (auto& slot : _parts) needs.push_back(slot->need);
    return needs;
}

void Stage::ResolveParts() {
    auto* scene = gameObject().scene();
    // Depth first through the scene: the first object of the name that carries the part's kind.
    std::function<bool(ke::GameObject&, PartSlot&)> find = [&find](ke::GameObject& o, PartSlot& slot) {
        if (o.name() == slot.need.name) {
            // `pick` fetches the component that the part's kind needs. Without a `pick` the name
            // alone decides. An object with the right name but without the component does not end
            // the search: it goes on through the children and the rest of the scene.
            ke::Component* c = slot.pick ? slot.pick(o) : nullptr;
            if (!slot.pick || c) {
                slot.object = &o;
                slot.component = c;
                slot.alive = o.aliveToken();
                return true;
            }
        }
        for (auto& child : o.children())
            if (find(*child, slot)) return true;
        return false;
    };
    for (auto& slot : _parts) {
        // Results of an earlier search are cleared first, so a failed search cannot leave an old
        // pointer behind.
        slot->object = nullptr;
        slot->component = nullptr;
        bool found = false;
        for (auto& root : scene->roots())
            if ((found = find(*root, *slot))) break;
        if (!found)
            ke::Log::error("scene " + scene->name() + ": the room script needs " + PartKindName(slot->need.kind) + " \"" +
                           slot->need.name + "\", which maps/" + scene->name() + ".tmj does not have");
        if (!found) StandIn(*slot);
    }
}

void Stage::StandIn(PartSlot& slot) {
    // Hidden, under the name the map should have used: the room plays on instead of failing on it.
    ke::GameObject& parent = _objects ? *_objects : gameObject();
    const std::string& name = slot.need.name;
    ke::GameObject* o = nullptr;
    ke::Component* c = nullptr;
    // Each kind gets the component its slot expects, so script code that uses the part finds a
    // real one. A plain Object has no component, and `c` stays null.
    switch (slot.need.kind) {
        case PartKind::Character: {
            Npc& npc = CreateNpc(_characters ? *_characters : parent, name, "Soldier", {0, 0}, CharacterDirection::DOWN, Character::Status::IDLE);
            o = &npc.gameObject();
            c = &npc;
            break;
        }
        case PartKind::Door: {
            o = &parent.addChild(name);
            auto& door = o->addComponent<DoorEvent>();
            door.destination.sceneOverride = "(" + name + " is missing)";  // leads nowhere: says the closed line
            c = &door;
            break;
        }
        case PartKind::Way: o = &parent.addChild(name); c = &o->addComponent<TransitionEvent>(); break;
        case PartKind::SearchSpot: o = &parent.addChild(name); c = &o->addComponent<SearchEvent>(); break;
        case PartKind::ReachingArea: o = &parent.addChild(name); c = &o->addComponent<ReachingEvent>(); break;
        case PartKind::Object: o = &parent.addChild(name); break;
    }
    o->setActive(false);
    slot.object = o;
    slot.component = c;
    slot.alive = o->aliveToken();
}

// --- life cycle -----------------------------------------------------------------------------------

ke::Task Stage::WaitDebugModePreparation() {
    auto* gm = GameManager::Instance();
    // Outside debug mode this ends at once, and Start goes straight on to Initialize.
    if (!gm->UseDebugMode()) co_return;
    co_await ke::until([gm] { return gm->IsDebugModePreparationCompleted(); });
}

// Prepares the room behind the cover: it finds the groups, resolves the parts, creates and places
// the player, connects the dialogue, then sets camera, UI, controls and music. Control is not
// given here but in Enter.
ke::Task Stage::Initialize() {
    GameManager::Instance()->SetActiveScene(gameObject().scene()->name());
    auto sibling = [this](const char* name) -> ke::GameObject* {
        // BuildRoom puts the script under Room, so the groups are searched there. A script on a
        // root object searches the whole scene instead.
        if (auto* p = gameObject().parent()) return p->find(name);
        return gameObject().scene()->find(name);
    };
    _characters = sibling("Characters");
    _objects = sibling("Objects");
    _effects = sibling("Effects");
    if (!_characters || !_objects || !_effects)
        ke::Log::error("scene " + gameObject().scene()->name() + ": the room script needs the siblings Characters, Objects and Effects");
    // Before the player stands in the room: an area the player arrives in answers on the next
    // physics step, and its handler may use the room's parts.
    ResolveParts();

    auto* pm = PlayerManager::Instance();
    const std::string& model = pm->GetPlayerPrefab(Data().PlayableCharacter);
    // The player starts at the origin and is moved to the real start point after the next frame.
    // Without a Characters group there is no player, which is why later code tests Player() before
    // using it.
    _player = _characters ? &CreatePlayer(*_characters, model, {0, 0}) : nullptr;
    _playerAlive = _player ? _player->aliveToken() : ke::AliveToken{};
    co_await ke::nextFrame();
    pm->SetPlayerInfo(_player);

    // The debug start point needs both the game's debug mode and this stage's own switch.
    // Otherwise PlayerManager supplies the point and direction, which OpenTheDoorEvent stores
    // there before it leaves the previous room.
    bool debug = GameManager::Instance()->UseDebugMode() && UseDebugMode;
    ke::Vec2 start = debug ? InitialPlayerPosition : pm->InitialPosition;
    CharacterDirection dir = debug ? InitialPlayerDirection : pm->InitialDirection;
    if (_player) {
        _player->ChangePosition(start);
        _player->ChangeDirection(dir);
        _player->ChangeAnimation(_player->GetAnimationName(dir));
    }

    if (auto* f = ke::SceneManager::instance().findObject("Flowchart")) _flowchart = f->getComponent<FlowchartComponent>();
    // From here on, commands in the dialogue reach HandleCommand. The callback holds a plain
    // `this`, so it must not be called after the stage is gone.
    if (_flowchart)
        _flowchart->SetCommandHandler([this](const ke::dialogue::Command& c, std::function<void()> done) {
            return HandleCommand(c, std::move(done));
        });
    else
        ke::Log::error("scene " + gameObject().scene()->name() + ": no object named Flowchart");

    if (auto* cam = CameraController::InstanceIfPresent()) cam->SetRoomBounds(CameraBounds);
    // Unless the room sets its own camera position, the camera starts where the player stands.
    ChangeCameraPosition(HasInitialCameraPosition ? InitialCameraPosition : start);
    InitializeUiPosition();
    if (Ui().showMainUI) Ui().showMainUI();

    auto* cm = ControllerManager::InstanceIfPresent();
    // The controller is switched off only when no finger is on the screen. A finger held down
    // through the room change leaves it as it is.
    if (ke::Input::instance().pointersDown().empty()) {
        if (cm) cm->Inactive();
    } else if (auto* dash = ke::SceneManager::instance().findObjectOfType<DashButton>(); dash && dash->IsInSpeedUp() && _player) {
        _player->WalkFast();  // the dash button held through the door keeps the player running
    }

    if (auto* audio = AudioManager::InstanceIfPresent()) {
        // An empty BGM means silence: music from the previous room is stopped, not carried on.
        if (BGM.empty()) audio->StopBGM(1.0f);
        else audio->PlayBGM(BGM);
    }
    co_await ke::nextFrame();
}

// Waits for the given time, whereas FadeOut below asks the manager each time whether the fade is
// over.
ke::Task Stage::FadeIn(float duration) {
    TransitionManager::Instance()->FadeIn(duration);
    co_await ke::wait(duration);
}

ke::Task Stage::FadeOut(float duration) {
    auto* tm = TransitionManager::Instance();
    tm->FadeOut(duration);
    co_await ke::until([tm] { return !tm->IsFade(); });
}

void Stage::GameStart() {
    // The room being left keeps its player still and its HUD away until the next room starts.
    if (TransitionManager::HoldsControl()) return;
    if (auto* p = Player()) p->Active();
    ShowBars();
}

void Stage::GameResume() {
    // The camera is put back on the player before control returns, for instance after a scripted
    // camera move.
    if (auto* cam = CameraController::InstanceIfPresent(); cam && Player()) cam->StartTargetFollowing(&Player()->gameObject());
    GameStart();
}

// A handler without a declared end counts as Nothing.
HandlerEnd Stage::EndOf(const std::string& name) const {
    auto it = _handlerEnds.find(name);
    return it == _handlerEnds.end() ? HandlerEnd::Nothing() : it->second;
}

TalkOptions Stage::DeclaredOptions(const std::string& block) const {
    auto it = _blockOptions.find(block);
    return it == _blockOptions.end() ? TalkOptions{} : it->second;
}

void Stage::FlowchartStart(const Block& block) { FlowchartStart(block, DeclaredOptions(block.name())); }

// The options decide what happens at the end of the block: `activate` is stored on the player and
// read in FlowchartFinishedAction, and `changeDir` turns the NPC to the player at the start.
void Stage::FlowchartStart(const Block& block, TalkOptions options) {
    // (The stage's own blocks, such as a closed way's line, are not declared and follow themselves.)
    auto declared = _blockOptions.find(block.name());
    // Only one mismatch is reported: started without handing control back while declared as
    // handing it back. The block runs in either case, with the options passed in.
    if (!options.activate && declared != _blockOptions.end() && declared->second.activate)
        ke::Log::error("scene " + gameObject().scene()->name() + ": block " + block.name() +
                       " is started keeping the player's control but declared handing it back; declare it UsesBlock(\"" +
                       block.name() + "\", {.activate = false}) so the content check follows it");
    if (auto* p = Player()) p->SetWasActivateAfterEvent(options.activate);
    FlowchartStartedAction(options.changeDir);
    if (_flowchart) _flowchart->ExecuteBlock(block.name());
    // TALK is set even if the block ended at once or there is no flowchart. The next update() then
    // finds nothing running and goes through the normal end.
    _state = State::TALK;
}

// Takes control away for a talk. The sleeping collision and the during-event mark set here are
// undone in ForcefullyFlowchartFinishedAction, so each path that ends a talk has to reach it for
// the player to move again.
void Stage::FlowchartStartedAction(bool changeDir) {
    auto* p = Player();
    if (p) p->Inactive();
    HideControls();
    EventManager::Instance()->SetIsDuringEvent(true);
    if (p) {
        p->SleepCollision();
        p->RoopEmotions()->Hide();
    }
    if (changeDir) EventManager::Instance()->ChangeNPCDirectionToPlayer();
}

void Stage::update() {
    if (_state != State::TALK) return;
    // A talk lasts as long as a block runs or a menu is open; an unset menu hook counts as no
    // menu.
    bool running = _flowchart && _flowchart->HasExecutingBlocks();
    bool menu = Ui().isShowingMenu && Ui().isShowingMenu();
    if (!running && !menu) {
        // The state changes before the end action, so if that action starts another block, its
        // TALK is not overwritten.
        _state = State::IDLE;
        FlowchartFinishedAction();
    }
}

void Stage::FlowchartFinishedAction() {
    ke::Log::line("FlowchartFinishedAction");
    auto* p = Player();
    // Without the flag the player stays still and the event stays marked as running. The script
    // then has to return control itself, through ForcefullyFlowchartFinishedAction.
    if (!p || !p->WasActivateAfterEvent()) return;
    ForcefullyFlowchartFinishedAction();
}

// Returns control whatever the flag says. During a transition that holds control it does nothing
// at all, so the player stays still while the room is being left.
void Stage::ForcefullyFlowchartFinishedAction() {
    if (TransitionManager::HoldsControl()) return;
    ShowBars();
    auto* p = Player();
    if (!p) return;
    p->WakeUpCollision();
    EventManager::Instance()->SetIsDuringEvent(false);
    p->Active();
    // The flag counts for one talk only; the next FlowchartStart sets it again from its options.
    p->SetWasActivateAfterEvent(false);
}

// Meant for use while a block runs: it overrides the option the block was started with, because
// the flag is read only when the talk ends.
void Stage::ActivateAfterEvent() {
    if (auto* p = Player()) p->SetWasActivateAfterEvent(true);
}
void Stage::DeactivateAfterEvent() {
    if (auto* p = Player()) p->SetWasActivateAfterEvent(false);
}

// Stops the player for an event that is not a talk. The state does not become TALK, so update()
// will not end it, and the script must hand control back.
void Stage::ReachingEventStart() {
    if (auto* p = Player()) p->Inactive();
    if (auto* cm = ControllerManager::InstanceIfPresent()) cm->Inactive();
    EventManager::Instance()->SetIsDuringEvent(true);
    HideBars();
}

void Stage::HideControls() {
    if (auto* cm = ControllerManager::InstanceIfPresent()) {
        cm->Inactive();
        cm->Invisible();
    }
    HideBars();
}

void Stage::InitializeUiPosition() {
    if (Ui().initializeTalkPosition) Ui().initializeTalkPosition();
    if (auto* cm = ControllerManager::InstanceIfPresent()) cm->InitializePosition();
    if (Ui().initializeFooterPosition) Ui().initializeFooterPosition();
}

// --- progress -------------------------------------------------------------------------------------

bool Stage::HasCompletedQuest(const std::string& name) const { return Data().HasCompletedQuest(name); }

// Saved before the dialogue variable changes. Only quests that the dialogue has a variable for, as
// collected by MirrorQuestsToFlowchart, are passed on to it.
void Stage::CompleteQuest(const std::string& name) {
    Data().CompleteQuest(name);
    Data().Save();
    // The dialogue sees the quest at once.
    if (_flowchart && std::find(_dialogueQuests.begin(), _dialogueQuests.end(), name) != _dialogueQuests.end())
        _flowchart->SetBooleanVariable(name, true);
}

bool Stage::HasItems() const { return Data().HasItems(); }
bool Stage::HasItem(const std::string& name) const { return Data().HasItem(name); }

void Stage::CheckItems() {
    if (_flowchart) _flowchart->SetBooleanVariable(HAS_ITEMS_VARIABLE, HasItems());
}

void Stage::GetItem(const std::string& item, bool doStaging) {
    auto* em = EventManager::Instance();
    // Staging adds only the emotion, the sound and the pause of the near event. The item is added
    // and saved either way.
    if (doStaging) {
        em->InactiveNearEvent();
        if (auto* p = Player()) p->OnceEmotions()->Show(OnceEmotions::Type::Find);
        PlaySe("system_item_get");
    }
    // When the UI hook is set, it takes over adding the item; the save data is changed directly
    // only without it. RemoveItem follows the same rule.
    if (Ui().addItem) Ui().addItem(item);
    else Data().AddItem(item);
    Data().Save();
    em->ActiveNearEvent();
    // The search event that gave the item is forgotten together with its position.
    em->ClearSearchEvent();
    em->ClearSearchEventPosition();
}

void Stage::RemoveItem(const std::string& item) {
    if (Ui().removeItem) Ui().removeItem(item);
    else Data().RemoveItem(item);
    Data().Save();
}

bool Stage::HasEvent(const std::string& name) const { return Data().HasEvent(name); }
void Stage::AddEvent(const std::string& name) {
    Data().AddEvent(name);
    Data().Save();
}
void Stage::RemoveEvent(const std::string& name) {
    Data().RemoveEvent(name);
    Data().Save();
}

void Stage::ClearSearchEvent() {
    EventManager::Instance()->ClearSearchEvent();
    EventManager::Instance()->ClearSearchEventPosition();
}

std::string Stage::GetPlayableCharacter() const { return Data().PlayableCharacter; }
void Stage::SetPlayableCharacter(const std::string& value) { Data().SetPlayableCharacter(value); }

// Collects the quests that the dialogue has variables for and copies their state from the save
// data. Variables in the program may begin with a dollar sign, which is cut off before the name is
// compared with the known quests. Other variables are left alone.
void Stage::MirrorQuestsToFlowchart() {
    _dialogueQuests.clear();
    if (!_flowchart || !_flowchart->Loaded()) return;
    for (const auto& [name, info] : _flowchart->Raw().program()->variables()) {
        std::string bare = name.rfind('$', 0) == 0 ? name.substr(1) : name;
        if (IsOneOf(QuestName::All, bare)) _dialogueQuests.push_back(bare);
    }
    // Sorting makes the order of the list independent of the order in the program's variable
    // table.
    std::sort(_dialogueQuests.begin(), _dialogueQuests.end());
    for (const auto& q : _dialogueQuests) _flowchart->SetBooleanVariable(q, Data().HasCompletedQuest(q));
}

// --- item selection -------------------------------------------------------------------------------

void Stage::ShowItemSelectWindow(std::function<void()> action) {
    // Without the hook no window opens and the action is dropped.
    if (Ui().showItemSelectWindow) Ui().showItemSelectWindow(std::move(action));
}

bool Stage::CheckSelectItem(const std::string& answer) const {
    // An empty answer never matches, not even when the selected name is empty too.
    return !answer.empty() && Ui().selectedItemName && Ui().selectedItemName() == answer;
}

// --- deaths and game-over -------------------------------------------------------------------------

ke::Task Stage::Death(Character& character) {
    // The wait lasts as long as the fade, so the caller goes on once the character is invisible.
    // The object itself is not removed here.
    character.Fade(0, 0.5f);
    co_await ke::wait(0.5);
}

ke::Task Stage::FallGrave(ke::GameObject& target, bool playSE) {
    // The grave starts 150 units above the target and drops in 0.25 seconds while its alpha rises
    // from 0 to 1.
    ke::GameObject* grave = SpawnSprite(*_objects, "Grave", "Grave", "Default", target.position() + ke::Vec2{0, 150}, ke::SortingLayer::Effects);
    auto* sprite = grave->getComponentInChildren<ke::SpriteRenderer>();
    if (sprite) sprite->color.a = 0;
    auto& seq = ke::Tweens::sequence();
    seq.append(ke::Tweens::move(*grave, target.position(), 0.25f).setEase(ke::Ease::InCirc));
    if (sprite)
        seq.join(ke::Tweens::to<float>([sprite] { return sprite->color.a; }, [sprite](float a) { sprite->color.a = a; }, 1.0f, 0.25f)
                     .setEase(ke::Ease::InCirc));
    // The tween's functions hold a raw sprite pointer, so the sequence is tied to the life of the
    // grave that owns it.
    seq.setLink(grave->aliveToken());
    seq.onComplete([playSE, sprite] {
        if (playSE) PlaySe("effect_fall_grave");
        if (auto* cam = CameraController::InstanceIfPresent()) cam->Shake(0.25f, 0.5f, 10, 90, true);
        // While falling, the grave is drawn on the Effects layer; once landed, it is sorted among
        // the characters.
        if (sprite) sprite->sortingLayer = ke::SortingLayer::Characters;
    });
    // The first wait covers the fall and the second is a pause after the landing, 1.5 seconds in
    // all.
    co_await ke::wait(0.25);
    co_await ke::wait(1.25);
}

void Stage::GameOver(const std::string& scene, ke::Vec2 position, CharacterDirection dir, const std::string& message) {
    // With the flag cleared, the end of a dialogue that is still running does not give control
    // back behind the game-over screen.
    if (auto* p = Player()) p->SetWasActivateAfterEvent(false);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1.0f);
    if (Ui().showGameOver) Ui().showGameOver(scene, position, dir, message);
}

// --- doors, camera, effects -----------------------------------------------------------------------

void Stage::OpenTheDoorEvent(DoorEvent& door) {
    // A door to an unregistered scene says its closed line, or the general one if it has none. The
    // step is {0, 0} because the player searched the door and did not walk into it.
    if (!ke::SceneManager::instance().hasScene(door.GetTargetScene())) {
        TurnBackFromClosedWay(door.destination.closedLine.empty() ? CLOSED_LINE : door.destination.closedLine, {0, 0});
        return;
    }
    if (auto* p = Player()) p->RoopEmotions()->Hide();
    GameManager::Instance()->PreTransition();
    ClearSearchEvent();
    door.Open();
    auto* pm = PlayerManager::Instance();
    // PlayerManager carries the arrival point to the next room, whose Initialize reads it, so it
    // must be stored before the transition starts.
    pm->SetInitialPosition(door.GetTargetPosition());
    pm->SetInitialDirection(door.InitialDirection());
    auto* tm = TransitionManager::Instance();
    // The sounds are copied because the two actions run during the transition and must not depend
    // on the door still existing.
    std::string before = door.destination.SeBeforeTransition, after = door.destination.SeAfterTransition;
    tm->FadeInStartedOnceAction += [before] { if (!before.empty()) PlaySe(before); };
    tm->FadeOutStartedOnceAction += [after] { if (!after.empty()) PlaySe(after); };
    if (door.IsFadeOutBgm())
        if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1.0f);
    tm->FadeInTransition(door.GetTargetScene(), 0.75f, 0.5f);
}

void Stage::TurnBackFromClosedWay(const std::string& line, ke::Vec2 step) {
    // The state covers the spoken line and `_turningBack` the walk after it, when the state is
    // already IDLE. Together they keep a second turn-back from starting on top of the first.
    if (_turningBack || _state == State::TALK || !Player()) return;
    startTask(ClosedWaySteps(line, step));
}

// The line is taken by value, because the coroutine outlives the call and the caller's string may
// not.
ke::Task Stage::ClosedWaySteps(std::string line, ke::Vec2 step) {
    _turningBack = true;
    // The variable is set before the block starts, so the block can show this line.
    if (_flowchart) _flowchart->SetStringVariable(CLOSED_WAY_VARIABLE, line);
    // Started without `activate`, so the end of the talk does not return control before the walk
    // back; the call after the walk does that.
    FlowchartStart(Block(CLOSED_WAY_BLOCK), {.activate = false, .changeDir = false});
    co_await ke::until([this] { return _state == State::IDLE; });
    if (auto* p = Player(); p && (step.x != 0 || step.y != 0)) {
        ke::Vec2 at = p->gameObject().position();
        // Only one axis is walked, and x goes first if both are set. From {3, 2} a step of {0, -1}
        // walks to y 1.
        if (step.x != 0) co_await p->MoveX(at.x + step.x, Character::Speed::NORMAL);
        else co_await p->MoveY(at.y + step.y, Character::Speed::NORMAL);
    }
    ForcefullyFlowchartFinishedAction();
    // Cleared only now, so closed ways touched during the walk are ignored.
    _turningBack = false;
}

void Stage::ChangeCameraPosition(ke::Vec2 targetPos) {
    if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition(targetPos);
}

// Without a camera this move ends at once, and so does CameraMoveY.
ke::Task Stage::CameraMoveX(float x, CameraController::Speed speed, ke::Ease ease) {
    if (auto* cam = CameraController::InstanceIfPresent()) co_await cam->MoveX(x, speed, ease);
}

ke::Task Stage::CameraMoveY(float y, CameraController::Speed speed, ke::Ease ease) {
    if (auto* cam = CameraController::InstanceIfPresent()) co_await cam->MoveY(y, speed, ease);
}

ke::Task Stage::Attack(ke::GameObject& target, const std::string& effect) {
    ke::GameObject* fx = SpawnSprite(*_effects, effect, effect, "Play", target.position(), ke::SortingLayer::Effects);
    // The shake is not awaited and runs beside the effect's animation, whose length alone decides
    // how long the attack takes.
    ke::Tweens::shakePosition(target, 0.25f, {0.25f, 0.25f}, 10, 90, false, true);
    if (auto* anim = fx->getComponent<ke::Animator>()) co_await WaitAnimation(*anim);
    fx->destroy();
}

ke::Task Stage::SpownEffect(ke::Vec2 pos, const std::string& effect) {
    ke::GameObject* fx = SpawnSprite(*_effects, effect, effect, "Play", pos, ke::SortingLayer::Effects);
    // An effect without an animator has nothing to wait for and is destroyed right away.
    if (auto* anim = fx->getComponent<ke::Animator>()) co_await WaitAnimation(*anim);
    fx->destroy();
}

// Returns at once while the task goes on: 0.5, 1 and 0.5 cover the screen, hold it and uncover it
// in about two seconds. The lambda receives the stage as a parameter, since captures would not
// outlive this call.
void Stage::FadeDisplay(float fadein, float interval, float fadeout) {
    startTask([](Stage* self, float in, float gap, float out) -> ke::Task {
        co_await self->FadeIn(in);
        co_await ke::wait(gap);
        co_await self->FadeOut(out);
    }(this, fadein, interval, fadeout));
}

// --- player gestures ------------------------------------------------------------------------------

void Stage::JumpPlayer() {
    if (auto* p = Player()) p->Jump(2, 0.3f, 0.25f);
}
void Stage::OneJumpPlayer() {
    if (auto* p = Player()) p->Jump(1, 0.3f, 0.25f);
}
void Stage::ShakePlayer() {
    if (auto* p = Player()) p->Shake(0.5f, 2, 50, 90, false, true);
}
// The four direction methods choose an idle animation by name and do not call ChangeDirection.
void Stage::PlayerChangeDirectionRight() {
    if (auto* p = Player()) p->ChangeAnimation("IdleRight");
}
void Stage::PlayerChangeDirectionLeft() {
    if (auto* p = Player()) p->ChangeAnimation("IdleLeft");
}
void Stage::PlayerChangeDirectionUp() {
    if (auto* p = Player()) p->ChangeAnimation("IdleUp");
}
void Stage::PlayerChangeDirectionDown() {
    if (auto* p = Player()) p->ChangeAnimation("IdleDown");
}
void Stage::ShowPlayerEmotion(int type) {
    // `type` is cast as it stands, so it must be a value of OnceEmotions::Type.
    if (auto* p = Player()) p->OnceEmotions()->Show(static_cast<OnceEmotions::Type>(type));
}
void Stage::PlaySeBikkuri() { PlaySe("emotion_surprise"); }
void Stage::PlaySeQuestion() { PlaySe("emotion_question"); }

// Swaps the player in the running room. The camera lets go of its target first and follows the new
// player before the old one is removed, so it is never left on a removed object.
void Stage::ChangePlayer(const std::string& name, ke::Vec2 pos, CharacterDirection dir) {
    auto* cam = CameraController::InstanceIfPresent();
    if (cam) cam->DestroyTargetInfo();
    auto* pm = PlayerManager::Instance();
    if (!_characters) return;
    ::Player* next = &CreatePlayer(*_characters, pm->GetPlayerPrefab(name), pos, dir);
    next->ChangePosition(pos);
    next->ChangeDirection(dir);
    next->ChangeAnimation(next->GetAnimationName(dir));
    // The new player has its own flag, so it is set here; the end of the current talk then gives
    // control to the new player.
    next->SetWasActivateAfterEvent(true);
    if (cam) cam->StartTargetFollowing(&next->gameObject());
    // Player() still returns the old one here, so this must come before `_player` is replaced.
    if (auto* old = Player()) old->Remove();
    _player = next;
    _playerAlive = next->aliveToken();
    pm->SetPlayerInfo(next);
    Data().SetPlayableCharacter(name);
}

// --- dialogue commands ----------------------------------------------------------------------------

bool Stage::HandleCommand(const ke::dialogue::Command& c, std::function<void()> done) {
    // Shared commands and handlers are tried first, so a handler hides a registered command of the
    // same name. `done` is passed by reference and is still usable when that attempt returns
    // false.
    auto call = [this](const std::string& n, const HandlerArgs& a, std::function<void()> d) { return CallHandler(n, a, std::move(d)); };
    if (RunScriptCommand(*this, c, done, call, "room")) return true;
    auto it = Commands().find(c.name);
    if (it != Commands().end()) return it->second(*this, c, std::move(done));
    return false;
}
