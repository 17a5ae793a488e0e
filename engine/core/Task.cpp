#include "engine/core/Task.hpp"

#include <exception>
#include <string>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace ke {
namespace {
// Tolerance for clock sums: 60 steps of 1/60 may add up to just under one second.
constexpr double TIME_EPSILON = 1e-7;
}

bool Task::promise_type::ready() const {
    switch (waitKind) {
        case WaitKind::None: return true;
        case WaitKind::NextFrame: return Time::frameCount() > suspendFrame;
        case WaitKind::GameTime:
            return Time::frameCount() > suspendFrame && Time::gameTime() + TIME_EPSILON >= deadline;
        case WaitKind::RealTime:
            return Time::frameCount() > suspendFrame && Time::realTime() + TIME_EPSILON >= deadline;
        case WaitKind::Predicate: return predicate && predicate();
    }
    return true;
}

void WaitAwaiter::await_suspend(Task::Handle h) const {
    auto& p = h.promise();
    p.waitKind = kind;
    p.suspendFrame = Time::frameCount();
    p.deadline = (kind == Task::WaitKind::RealTime ? Time::realTime() : Time::gameTime()) + seconds;
}

void UntilAwaiter::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    p.waitKind = Task::WaitKind::Predicate;
    p.predicate = std::move(predicate);
}

bool Task::stepHandle(Handle h) {
    // Bounded so that a sequence that never waits cannot freeze the frame.
    for (int guard = 0; guard < 100000; ++guard) {
        if (h.done()) return true;
        auto& p = h.promise();
        if (p.child) {
            if (!stepHandle(p.child)) return false;
            p.child = {};  // the child is finished: the parent goes on in this same frame
        } else if (!p.ready()) {
            return false;
        }
        p.waitKind = WaitKind::None;
        p.predicate = nullptr;
        h.resume();
    }
    Log::error("Task: a sequence resumed 100000 times in one frame without waiting; it is stopped");
    return true;
}

bool Task::step() {
    if (!_handle) return true;
    // The sequence may start others on its owner while it runs, and the owner's list may move
    // this Task object as it grows: only the coroutine frame stays put, so keep to the handle.
    Handle h = _handle;
    bool finished = stepHandle(h);
    if (finished && h.done() && h.promise().error) {
        auto error = h.promise().error;
        h.promise().error = nullptr;
        std::rethrow_exception(error);
    }
    return finished;
}

bool TaskList::start(Task task) {
    try {
        if (task.step()) return false;
    } catch (const std::exception& e) {
        Log::error(std::string("a sequence failed: ") + e.what());
        return false;
    }
    _tasks.push_back(std::move(task));
    return true;
}

void TaskList::step() {
    if (_stepping) return;
    _stepping = true;
    // Sequences started during this step were already run up to their first wait by start().
    size_t count = _tasks.size();
    for (size_t i = 0; i < count && i < _tasks.size(); ++i) {
        bool finished = true;
        try {
            // Stepped through a moved-out copy: a sequence started meanwhile may grow the list.
            Task running = std::move(_tasks[i]);
            finished = running.step();
            if (!finished) _tasks[i] = std::move(running);
        } catch (const std::exception& e) {
            Log::error(std::string("a sequence failed: ") + e.what());
        }
    }
    std::erase_if(_tasks, [](const Task& t) { return !t.valid(); });
    _stepping = false;
}

}  // namespace ke
