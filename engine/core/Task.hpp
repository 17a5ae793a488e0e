#pragma once
// Step sequences as C++20 coroutines.
//
//   Task Door::open() {
//       co_await wait(0.5);                 // game seconds
//       co_await nextFrame();
//       co_await until([&] { return !fading(); });
//       co_await slide();                   // another sequence, run to its end
//   }
//
// A Task starts suspended. Its owner (a TaskList, usually the one of a component) steps it every
// frame; the first step runs it right away up to its first wait. Destroying the Task destroys its
// coroutine frame and every sequence it is waiting on, so a sequence dies with its owner and never
// resumes into freed objects.
//
// GCC 12 destroys the sequence chosen by `co_await (c ? a() : b())` twice: write
// `if (c) co_await a(); else co_await b();` (the test coroutines.no_chosen_sequence looks for it).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ke {

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class WaitKind { None, GameTime, RealTime, NextFrame, Predicate };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double deadline = 0;
        uint64_t suspendFrame = 0;
        std::function<bool()> predicate;
        Handle child;  // the sequence this one is waiting on (owned by the awaiter in this frame)
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        bool ready() const;
    };

    Task() = default;
    explicit Task(Handle h) : _handle(h) {}
    Task(Task&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            reset();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return !_handle || _handle.done(); }
    // Runs the sequence as far as it can go this frame. Returns true once it has finished.
    // An exception escaping the sequence is rethrown here.
    bool step();
    void reset() {
        if (_handle) _handle.destroy();
        _handle = {};
    }

    // Awaiting a Task runs it to its end as part of the awaiting sequence.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    static bool stepHandle(Handle h);
    Handle _handle;
};

struct Task::Awaiter {
    Task task;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle parent) noexcept { parent.promise().child = task._handle; }
    void await_resume() {
        if (task._handle && task._handle.promise().error) std::rethrow_exception(task._handle.promise().error);
    }
};
inline Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(*this)}; }

// --- awaitables -------------------------------------------------------------------------------

struct WaitAwaiter {
    Task::WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// Waits the given game seconds (at least one frame, also for 0).
inline WaitAwaiter wait(double seconds) { return {Task::WaitKind::GameTime, seconds}; }
// Waits real seconds, unaffected by the game clock's scale or pauses.
inline WaitAwaiter waitRealtime(double seconds) { return {Task::WaitKind::RealTime, seconds}; }
// Resumes on the next frame.
inline WaitAwaiter nextFrame() { return {Task::WaitKind::NextFrame, 0}; }
// GCC 12 destroys a lambda written inside a co_await expression twice. One that holds only
// references, `this`, pointers and numbers has nothing to free and is safe; one that holds a copy
// of a string, a function, a token or a shared pointer frees it twice. A condition passed by name
// is copied and safe.
template <class F>
concept ConditionSafeInCoAwait = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;

// Resumes as soon as the condition holds (at once when it already does); the waiting sequence
// keeps its own copy of the condition. A condition holding copies that need destroying must be
// named on a line of its own and passed by name (see above).
template <class F>
    requires ConditionSafeInCoAwait<F> && std::is_invocable_r_v<bool, std::remove_cvref_t<F>&>
UntilAwaiter until(F&& predicate) {
    return {std::function<bool()>(std::forward<F>(predicate))};
}

// The running sequences of one owner. Stepping is safe against sequences that start new ones.
class TaskList {
public:
    // Starts a sequence and runs it up to its first wait. Returns false when it already finished.
    bool start(Task task);
    void step();  // steps every sequence once; finished ones are dropped
    void clear() { _tasks.clear(); }
    bool empty() const { return _tasks.empty(); }
    size_t size() const { return _tasks.size(); }

private:
    std::vector<Task> _tasks;
    bool _stepping = false;
};

}  // namespace ke
