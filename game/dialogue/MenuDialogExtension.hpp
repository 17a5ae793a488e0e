#pragma once
// The menu (choice) dialog of the Talk scene: a column of option buttons. Each option starts
// its flowchart content at once when tapped, so the dialogue never looks finished between the
// choice and what it starts. `IsShow` is true while options are on screen and none was chosen.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/core/Task.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"

class SayDialogExtension;

// What an option starts: its content in the flowchart, and the object of that flowchart, which
// runs the start (the menu dialog itself is inactive by then).
struct MenuBlock {
    ke::Component* flowchart = nullptr;
    std::function<void()> execute;
    explicit operator bool() const { return static_cast<bool>(execute); }
};

class MenuDialogExtension : public ke::Component {
public:
    // Parts, set when the Talk scene builds the dialog; the option buttons are gathered from the
    // children by the creation step.
    ke::CanvasGroup* canvasGroup = nullptr;
    std::vector<ke::Button*> cachedButtons;
    ke::GameObject* cachedSlider = nullptr;  // an optional timeout bar
    bool autoSelectFirstButton = true;       // keyboard and gamepad start on the first option
    SayDialogExtension* sayDialog = nullptr;
    float areaTop = 160, areaBottom = 1360;  // where the column of options goes (reference pixels)
    ke::Event<> MenuStarted, MenuEnded;

    // The creation step: gathers the buttons and the timeout bar, clears the dialog.
    void Create();
    virtual void SetActive(bool state);
    virtual void Clear();
    // Fills the next option button; false (nothing shown) when every button is used.
    virtual bool AddOption(const std::string& text, bool interactable, bool hideOption, MenuBlock targetBlock);
    ke::Task CallBlock(MenuBlock block);

    bool IsShow() const { return _isShow; }
    int NextOptionIndex() const { return _nextOptionIndex; }
    // The flowchart went elsewhere (a new line, a stop): the options are gone without a choice.
    void Abandon();

    // The option buttons on screen, in order, with their text and whether they can be pressed.
    struct Shown {
        ke::Button* button;
        std::string text;
        bool interactable;
    };
    std::vector<Shown> ShownOptions() const;
    int Selected() const { return _selected; }

    void update() override;     // keyboard and gamepad: up / down, confirm

private:
    bool AddOption(const std::string& text, bool interactable, bool hideOption, std::function<void()> action);
    void Choose(MenuBlock block);
    void Highlight();
    void Layout();  // the shown buttons as a centred column

    int _nextOptionIndex = 0;
    bool _isShow = false;
    int _selected = -1;  // the UI's current selection among the buttons
    std::vector<std::string> _texts;  // the option text of each button
    static inline bool s_keysUsed = false;
};
