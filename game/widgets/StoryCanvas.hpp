#pragma once
// Windows and pictures that story scenes and rooms show on their own canvas, drawn with the game's
// window art (WindowKit). Every button is registered by name for the driver's `button NAME`.
//
//   auto& layer = StoryCanvas::Layer(root, "StoryCanvas");                  // under the HUD
//   auto& tutorial = StoryCanvas::MakeTutorialPanel(root, "TutorialPanel", "操作説明", text,
//                                                   "PushTutorialOkButton", [this] { ... });
//   tutorial.Show();
//   auto& panel = StoryCanvas::MakeSwitchPanel(root, "DrainPanel", "排水スイッチ", {"A", "B", "C"},
//       "PushDrainSwitch", "PushDrainDecideButton", "PushDrainCancelButton",
//       [this](const std::vector<bool>& on) { ... }, [this] { ... });      // `button PushDrainSwitch B`
//   auto& bars = StoryCanvas::MakeBattleBars(root, {{"レイン", 50}, {"シグルド", 50}, {"フレイア", 50}},
//                                            {"マンティコア", 200});
//   bars.Bar(0).Decrease(15);                                            // tweened over 0.5 s
//   auto& roll = StoryCanvas::MakeScrollText(layer, "ScrollText", {{"スタッフ", true}, {"企画　…"}});
//   roll.ScrollTo(720, 45);                                              // anchored y, linear
//   auto& picture = StoryCanvas::MakePicture(layer, "ToBeContinued", rect, region, Fill::Horizontal);
//   StoryCanvas::TweenFill(picture, 1, 3);
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"

class HpSlider;

// A window of named buttons: shows by fading in over 0.25 s with "UI_Select", hides at once with
// "UI_Back". It blocks touches to everything under it while shown.
class StoryPanel : public ke::Component {
public:
    static constexpr float SHOW_DURATION = 0.25f;
    // How long the panel fades in when shown, and out when hidden (0: it goes at once). While it
    // fades out it takes no touches.
    float showDuration = SHOW_DURATION;
    float hideDuration = 0;
    virtual void Show();
    void Hide();
    bool IsShown() const;

private:
    ke::TweenHandle _fade;
};

// A panel of switches (each on or off) with decide and cancel; cancel puts the switches back as
// they were when the panel opened.
class SwitchPanel : public StoryPanel {
public:
    void Show() override;
    void Cancel();
    std::vector<std::string> names;
    std::vector<ke::Toggle*> switches;
    std::function<void(const std::vector<bool>&)> onDecide;
    std::function<void()> onCancel;
    std::vector<bool> States() const;
    // Sets every switch (the panel opens on the room's current state).
    void SetStates(const std::vector<bool>& on);

private:
    std::vector<bool> _atOpen;
};

// Hit-point bars of a battle: the party's and the boss's, each with its name plate.
class BattleBars : public ke::Component {
public:
    struct Member {
        std::string name;
        float maxHP;
    };
    std::vector<HpSlider*> bars;  // the party in order, then the boss
    HpSlider& Bar(size_t index) const { return *bars.at(index); }
    HpSlider& Boss() const { return *bars.back(); }
    // Shows every bar, filling each to its maximum (the battle's start).
    void ShowAll();
    void HideAll(float duration);
};

// Lines of text (headings among them) scrolled by moving the block's anchored vertical position.
class ScrollText : public ke::Component {
public:
    struct Line {
        std::string text;
        bool heading = false;
    };
    static constexpr float LINE_HEIGHT = 72, HEADING_HEIGHT = 110, HEADING_GAP = 48;
    float Position() const;  // the anchored y of the block's top, in reference pixels
    float Height() const { return _height; }
    void SetPosition(float y);
    // Moves the block's top to `y` over `duration` seconds, linear; the caller waits its own time.
    ke::TweenHandle ScrollTo(float y, float duration);
    void SetLines(const std::vector<Line>& lines);

private:
    float _height = 0;
    ke::TweenHandle _scroll;
};

namespace StoryCanvas {
inline constexpr int BACK_SORT = 30;    // under the HUD and the talk dialogs: rolls and pictures
inline constexpr int FRONT_SORT = 210;  // over the talk dialogs, under the item windows: panels

// Panels and bars are window layers of their own: give them a parent outside any canvas (the
// story scene's root, a room's object), since a canvas draws everything beneath it.
// A full-screen layer that draws but never takes a touch.
ke::GameObject& Layer(ke::GameObject& parent, const std::string& name, int sortOrder = BACK_SORT);

StoryPanel& MakeTutorialPanel(ke::GameObject& parent, const std::string& name, const std::string& title, const std::string& text,
                              const std::string& okButtonName, std::function<void()> onOk);
SwitchPanel& MakeSwitchPanel(ke::GameObject& parent, const std::string& name, const std::string& title,
                             const std::vector<std::string>& switches, const std::string& switchButtonName,
                             const std::string& decideButtonName, const std::string& cancelButtonName,
                             std::function<void(const std::vector<bool>&)> onDecide, std::function<void()> onCancel);
// Hidden until ShowAll (or a bar's Show).
BattleBars& MakeBattleBars(ke::GameObject& parent, const std::vector<BattleBars::Member>& party, const BattleBars::Member& boss);
ScrollText& MakeScrollText(ke::GameObject& layer, const std::string& name, const std::vector<ScrollText::Line>& lines,
                           float top = ke::Renderer::REFERENCE_HEIGHT);
// A picture shown through its fill (hidden at fill 0 until tweened); a solid colour when `region` is none.
ke::Image& MakePicture(ke::GameObject& layer, const std::string& name, ke::Rect rect, const ke::TextureRegion& region,
                       ke::Image::FillMethod fill);
ke::TweenHandle TweenFill(ke::Image& image, float to, float duration);
}  // namespace StoryCanvas
