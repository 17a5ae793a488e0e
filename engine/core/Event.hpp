#pragma once
// Multicast events and one-shot action lists.
#include <functional>
#include <utility>
#include <vector>

namespace ke {

// Handlers subscribed with +=, removed by the id that subscribe returned. Raising an event with no
// subscriber is harmless.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    int subscribe(Handler h) {
        _handlers.emplace_back(++_nextId, std::move(h));
        return _nextId;
    }
    void unsubscribe(int id) { std::erase_if(_handlers, [id](auto& p) { return p.first == id; }); }
    int operator+=(Handler h) { return subscribe(std::move(h)); }
    void raise(Args... args) const {
        auto copy = _handlers;  // handlers may subscribe or unsubscribe while running
        for (auto& [id, h] : copy)
            if (h) h(args...);
    }
    size_t size() const { return _handlers.size(); }
    void clear() { _handlers.clear(); }

private:
    std::vector<std::pair<int, Handler>> _handlers;
    int _nextId = 0;
};

// Actions added with += and run once: running takes them all and clears the list first, so an
// action that adds another queues it for the next run.
class OnceAction {
public:
    void operator+=(std::function<void()> f) {
        if (f) _actions.push_back(std::move(f));
    }
    void runAndClear() {
        auto actions = std::move(_actions);
        _actions.clear();
        for (auto& a : actions) a();
    }
    bool empty() const { return _actions.empty(); }
    size_t size() const { return _actions.size(); }
    void clear() { _actions.clear(); }

private:
    std::vector<std::function<void()>> _actions;
};

}  // namespace ke
