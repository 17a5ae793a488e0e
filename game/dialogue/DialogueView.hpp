#pragma once
// What the dialogs of the "Talk" scene do for a running flowchart: show a line and say when it
// has been read, show the options and say which was chosen. The talk manager is the view; with
// no view (a room tested on its own) lines are read at once and the first available option is taken.
#include <functional>
#include <vector>

#include "engine/dialogue/Flowchart.hpp"

class DialogueView {
public:
    virtual ~DialogueView() = default;
    virtual void ShowLine(const ke::dialogue::Line& line, std::function<void()> onRead) = 0;
    virtual void ShowOptions(const std::vector<ke::dialogue::Option>& options, std::function<void(size_t)> onChosen) = 0;
    // The flowchart has nothing more to show: close the say and menu dialogs.
    virtual void HideDialogs() = 0;
    virtual bool IsShowingMenu() const = 0;

    static DialogueView* Current() { return s_current; }
    static void SetCurrent(DialogueView* v) { s_current = v; }

private:
    static inline DialogueView* s_current = nullptr;
};
