/*
 * Runs the room of the two switches. The constructor binds the names that events and dialogue
 * blocks call to small actions, Enter builds the panel of coloured switches, and the panel's
 * callbacks lead into the same methods as the handlers. What has been switched on is kept as
 * completed quests, not in members, so ShowSwitches can redraw both switches from them at entry
 * and after a change. The panel pointer is null until Enter has set it, so its users test it
 * first.
 */
#include "game/story/underground/Castle_B1_PowerRoom.hpp"

#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/core/StateDump.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/RoomToolkit.hpp"
#include "game/stage/Rooms.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/story/underground/DrainageSwitch.hpp"

namespace {
void PlaySe(const char* name) {
    // With no audio manager present the sound is skipped, so callers need no check of their own.
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}

using Color = DrainageSwitch::SwitchColor;
// The pattern the room's notices give (看板_1: the left column, 看板_2: the right), top to bottom;
// every switch starts red.
const std::vector<DrainagePanel::SwitchSetting> LEFT = {{Color::RED, Color::YELLOW}, {Color::RED, Color::RED}, {Color::RED, Color::YELLOW}};
// A pair is the starting colour, then the wanted one: the left column is solved as yellow, red,
// yellow and this one as red, yellow, yellow, so four of the six switches have to change.
const std::vector<DrainagePanel::SwitchSetting> RIGHT = {{Color::RED, Color::RED}, {Color::RED, Color::YELLOW}, {Color::RED, Color::YELLOW}};
// `dump`'s "drainagePanel": whether the panel is open and the colours of its columns, in the power
// room; null elsewhere.
nlohmann::json DumpPanel() {
    // The cast gives null when another room is current, and the panel is null before Enter has
    // built it; both cases end as JSON null.
    auto* room = dynamic_cast<Castle_B1_PowerRoom*>(Stage::Current());
    DrainageSwitchController* panel = room ? room->Panel() : nullptr;
    if (!panel) return nullptr;
    auto colours = [](const std::vector<DrainageSwitch*>& group) {
        nlohmann::json out = nlohmann::json::array();
        for (const DrainageSwitch* s : group) out.push_back(s->_switchColor == Color::YELLOW ? "YELLOW" : "RED");
        return out;
    };
    // Pairs that begin with a string make nlohmann build an object here, not an array.
    return {{"shown", panel->IsShown()}, {"left", colours(panel->_leftGroup)}, {"right", colours(panel->_rightGroup)}};
}
}  // namespace

Castle_B1_PowerRoom::Castle_B1_PowerRoom() {
    // DumpPanel captures nothing and looks up the current stage when it is called, so the entry
    // does not hold on to this room.
    StateDump::Get().Add("drainagePanel", DumpPanel);
    Handler("動力スイッチを調べる", [this] { FlowchartStart(動力スイッチ); });
    Handler("排水スイッチを調べる", [this] {
        if (HasCompletedQuest(QuestName::排水スイッチをONにした)) FlowchartStart(排水スイッチすでにON);
        else FlowchartStart(排水スイッチ);
    });
    Handler("看板_1を調べる", [this] { FlowchartStart(看板_1); });
    Handler("看板_2を調べる", [this] { FlowchartStart(看板_2); });
    Handler("壊れたつぼを調べる", [this] { FlowchartStart(壊れたつぼ); });
    Handler("松明をつける", [this] { 松明をつける(); });
    Handler("動力スイッチをONにする", [this] {
        // Turned on before the head cook asked, it is what he would have asked all the same.
        CompleteQuest(QuestName::動力スイッチをONにした);
        CompleteQuest(QuestName::動力室を見てくるよう頼まれた);
        // Has to follow the quests: the picture is chosen from them and would otherwise stay
        // "Off".
        ShowSwitches();
    });
    Handler("スイッチの音", [this] { startTask(スイッチの音()); });
    // The panel gives control back through its buttons (CorrectDrainageSwitch, CloseDrainageUI).
    Handler("パスワード画面を表示する", HandlerEnd::GivesControl(), [this] {
        if (_drainageSwitchController) _drainageSwitchController->Show();
    });
    Handler("CorrectDrainageSwitch", [this] { CorrectDrainageSwitch(); });
    Handler("IncorrectDrainageSwitch", [] {});
    Handler("CloseDrainageUI", [this] { CloseDrainageUI(); });
}

ke::Task Castle_B1_PowerRoom::Enter() {
    auto& panel = DrainagePanel::Make(gameObject(), LEFT, RIGHT);
    panel.onCorrect = [this] { CorrectDrainageSwitch(); };
    panel.onIncorrect = [] {};  // the panel stays open as it is
    panel.onClose = [this] { CloseDrainageUI(); };
    // The member just points at the panel; this class does not delete it.
    _drainageSwitchController = &panel;
    ShowSwitches();
    // The torch is won in Castle_B1_Room_1, so a player who already carries it gets his light
    // again on entry.
    if (HasCompletedQuest(QuestName::たいまつを手に入れた)) 松明をつける();
    co_await FadeOut(0.5f);
    GameStart();
}

void Castle_B1_PowerRoom::ShowSwitches() {
    auto state = [](ke::GameObject* o, bool on) {
        if (auto* a = o ? o->getComponent<ke::Animator>() : nullptr) a->play(on ? "On" : "Off");
    };
    state(_powerSwitch.get(), HasCompletedQuest(QuestName::動力スイッチをONにした));
    state(_drainageSwitch.get(), HasCompletedQuest(QuestName::排水スイッチをONにした));
}

void Castle_B1_PowerRoom::松明をつける() { SetLight(RoomLighting::PLAYER_LIGHT, true); }

// Reached from the panel's callback and from the handler of the same name. The quest is completed
// first because ShowSwitches reads it.
void Castle_B1_PowerRoom::CorrectDrainageSwitch() {
    CompleteQuest(QuestName::排水スイッチをONにした);
    if (_drainageSwitchController) _drainageSwitchController->Hide();
    ShowSwitches();
    FlowchartStart(排水スイッチを作動させる);
}

// The handler that opens the panel is marked GivesControl, so leaving the panel unsolved has to
// end the event here.
void Castle_B1_PowerRoom::CloseDrainageUI() { ForcefullyFlowchartFinishedAction(); }

ke::Task Castle_B1_PowerRoom::スイッチの音() {
    PlaySe("system_unlock");
    co_await ke::wait(1.5);
    PlaySe("effect_block");
}

static const RoomRegistration<Castle_B1_PowerRoom> registration{SceneName::CASTLE_B1_POWER_ROOM};
