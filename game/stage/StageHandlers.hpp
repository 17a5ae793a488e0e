#pragma once
// A room handler as the dialogue and the map call it by name: it takes the words written after its
// name (`<<run Jump _king 2>>` gives {"_king", "2"}) and either acts at once or returns a sequence
// that the dialogue waits for before its next line.
//
//   Handler("王様が驚く", [this] { ... });                                   // acts at once
//   Handler("カメラを寄せる", [this](const HandlerArgs& a) { ... });           // with its words
//   Handler("兵士が去る", [this]() -> ke::Task { co_await _soldier->MoveX(4); });  // waited for
//   Handler("カメラ移動", [this](const HandlerArgs& a) -> ke::Task { ... });  // both
//
// A waited-for handler's words stay valid until its sequence ends.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Task.hpp"

using HandlerArgs = std::vector<std::string>;

struct StageHandler {
    std::function<void(const HandlerArgs&)> now;        // acts at once
    std::function<ke::Task(const HandlerArgs&)> awaited;  // a sequence the caller waits for
    explicit operator bool() const { return now || awaited; }
};

template <class F>
StageHandler MakeStageHandler(F f) {
    StageHandler h;
    if constexpr (std::is_invocable_v<F&, const HandlerArgs&>) {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, const HandlerArgs&>, ke::Task>)
            h.awaited = std::move(f);
        else
            h.now = [f = std::move(f)](const HandlerArgs& a) mutable { f(a); };
    } else {
        static_assert(std::is_invocable_v<F&>, "a handler takes nothing or the command's words (const HandlerArgs&)");
        if constexpr (std::is_same_v<std::invoke_result_t<F&>, ke::Task>)
            h.awaited = [f = std::move(f)](const HandlerArgs&) mutable { return f(); };
        else
            h.now = [f = std::move(f)](const HandlerArgs&) mutable { f(); };
    }
    return h;
}
