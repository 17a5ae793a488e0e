#pragma once
// The drain switch's panel in the power room: two columns of coloured switches that must be set to
// the pattern on the room's two notices before the decide button lets the water out. A switch
// flips between red and yellow when touched; the colours stay as they were left while the room
// is visited, cancel included.
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UI.hpp"
#include "game/widgets/StoryCanvas.hpp"

class DrainageSwitch : public ke::Component {
public:
    enum class SwitchColor : int32_t { RED = 0, YELLOW = 1 };
    static constexpr ke::Color YELLOW_COLOR{1.0f, 0.922f, 0.016f, 1.0f};
    static constexpr ke::Color RED_COLOR{1.0f, 0.0f, 0.0f, 1.0f};

    ke::Image* _image = nullptr;
    SwitchColor _switchColor = SwitchColor::RED;
    SwitchColor _answerColor = SwitchColor::RED;

    void Init() {}
    // Touched: its sound, the other colour.
    void PointerDown();
    void ChangeColor(SwitchColor color);
    void SetColor();  // draws the image in the current colour
    bool IsEquals() const { return _switchColor == _answerColor; }
    void Active();
    void Inactive();

    void awake() override;
};

class DrainageSwitchController : public StoryPanel {
public:
    std::vector<DrainageSwitch*> _leftGroup, _rightGroup;
    // The room is told the outcome (set by whoever builds the panel).
    std::function<void()> onCorrect, onIncorrect, onClose;

    void Show() override;  // enabled, fading in over 0.25 s
    void PushDecideButton();
    void PushCancelButton();
    // Every switch of the left column, then of the right, shows its answer; stops at the first
    // that does not.
    bool CheckTheAnswer() const;
};

namespace DrainagePanel {
// Driver names: `button PushDrainageSwitch L0` ... `R2` (column, then row from the top),
// `button PushDrainageDecideButton`, `button PushDrainageCancelButton`.
inline constexpr const char* SWITCH_BUTTON = "PushDrainageSwitch";
inline constexpr const char* DECIDE_BUTTON = "PushDrainageDecideButton";
inline constexpr const char* CANCEL_BUTTON = "PushDrainageCancelButton";

struct SwitchSetting {
    DrainageSwitch::SwitchColor start, answer;
};
// A hidden panel under `parent` with the columns' switches (top to bottom).
DrainageSwitchController& Make(ke::GameObject& parent, const std::vector<SwitchSetting>& left,
                               const std::vector<SwitchSetting>& right);
}  // namespace DrainagePanel
