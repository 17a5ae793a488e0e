#pragma once
// Talk dialogs for tests: a line shown is read a frame later (Read), as a person would; the first
// option of a choice is taken at once.
#include <functional>
#include <utility>

#include "game/dialogue/DialogueView.hpp"

struct ReadingView : DialogueView {
    std::function<void()> pending;
    void ShowLine(const ke::dialogue::Line&, std::function<void()> onRead) override { pending = std::move(onRead); }
    void ShowOptions(const std::vector<ke::dialogue::Option>&, std::function<void(size_t)> onChosen) override { onChosen(0); }
    void HideDialogs() override {}
    bool IsShowingMenu() const override { return false; }
    void Read() {
        if (pending) std::exchange(pending, nullptr)();
    }
};
