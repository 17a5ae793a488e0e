#pragma once
// Tweens: values that change over time. Position, scale, rotation, colour and alpha tweens are
// value tweens on a getter and a setter; jumps and shakes are relative moves; sequences run tweens
// one after another or together. Tweens are recycled: a finished tween goes back to a pool, and a
// TweenHandle held past that is simply inactive (every call on it does nothing).
//
//   auto& t = Tweens::to<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 0.25f);
//   t.setEase(Ease::OutQuad).setLink(owner.aliveToken()).onComplete([] { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Ease.hpp"

namespace ke {

enum class LoopType { Restart, Yoyo, Incremental };

class Tween;

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(Tween* t, uint32_t generation) : _tween(t), _generation(generation) {}
    bool isActive() const;
    bool isPlaying() const;
    void kill(bool complete = false);
    void complete();
    void pause();
    void play();
    float elapsed() const;
    Tween* get() const { return isActive() ? _tween : nullptr; }

private:
    Tween* _tween = nullptr;
    uint32_t _generation = 0;
};

class Tween {
public:
    virtual ~Tween() = default;

    Tween& setEase(Ease e) { _ease = e; return *this; }
    Tween& setDelay(float seconds) { _delay = seconds; return *this; }
    Tween& setLoops(int loops, LoopType type = LoopType::Restart) { _loops = loops; _loopType = type; return *this; }
    Tween& setLink(AliveToken token) { _link = std::move(token); _linked = true; return *this; }
    Tween& setRealtime(bool realtime) { _realtime = realtime; return *this; }
    Tween& onComplete(std::function<void()> f) { _onComplete = std::move(f); return *this; }
    Tween& onStepComplete(std::function<void()> f) { _onStepComplete = std::move(f); return *this; }
    Tween& onUpdate(std::function<void()> f) { _onUpdate = std::move(f); return *this; }
    Tween& onKill(std::function<void()> f) { _onKill = std::move(f); return *this; }

    TweenHandle handle() { return {this, _generation}; }
    float duration() const { return _duration; }
    // Delay plus every loop; infinite loops count as one.
    float totalDuration() const { return _delay + _duration * static_cast<float>(_loops < 0 ? 1 : std::max(1, _loops)); }
    float elapsed() const { return _elapsed; }
    bool isComplete() const { return _complete; }
    bool isAlive() const { return _alive; }
    bool isPlaying() const { return _alive && !_paused && !_complete; }
    Ease ease() const { return _ease; }

    void kill(bool complete = false);
    void completeNow();
    void pause() { _paused = true; }
    void play() { _paused = false; }

protected:
    // Called once when the tween first runs after its delay: capture the start values here.
    virtual void onStart() {}
    // Applies progress: eased is the eased time of this loop (0..1), loop counts loops done.
    virtual void apply(float eased, int loop) = 0;
    LoopType loopType() const { return _loopType; }
    // Duration set by subclasses on setup.
    float _duration = 0;

private:
    friend class Tweens;
    friend class Sequence;
    friend class TweenHandle;
    void resetState();
    // Moves to `elapsed` seconds since the tween began (delay included). Returns true when finished.
    bool gotoTime(float elapsed);
    bool linkExpired() const { return _linked && _link.expired(); }

    Ease _ease = Ease::Linear;
    float _delay = 0;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    AliveToken _link;
    bool _linked = false;
    bool _realtime = false;
    bool _started = false, _complete = false, _alive = false, _paused = false;
    bool _inSequence = false;
    int _completedLoops = 0;
    float _elapsed = 0;
    uint32_t _generation = 1;
    std::function<void()> _onComplete, _onStepComplete, _onUpdate, _onKill;
};

// A value tween on getter/setter, from the value at start to `to` (or by `to` when relative).
template <class V>
class ValueTween : public Tween {
public:
    void setup(std::function<V()> getter, std::function<void(V)> setter, V to, float duration) {
        _getter = std::move(getter);
        _setter = std::move(setter);
        _to = to;
        _duration = duration;
        _relative = false;
        _hasFrom = false;
    }
    ValueTween& setRelative(bool r = true) { _relative = r; return *this; }
    ValueTween& from(V v) { _from = v; _hasFrom = true; return *this; }

protected:
    void onStart() override {
        if (!_hasFrom) _from = _getter();
        _target = _relative ? _from + _to : _to;
    }
    void apply(float eased, int loop) override {
        V base = _from, end = _target;
        if (loop > 0 && incremental()) {
            base = _from + (_target - _from) * static_cast<float>(loop);
            end = base + (_target - _from);
        }
        _setter(interpolate(base, end, eased));
    }
    bool incremental() const { return loopType() == LoopType::Incremental; }
    static V interpolate(V a, V b, float t) { return lerp(a, b, t); }

private:
    std::function<V()> _getter;
    std::function<void(V)> _setter;
    V _to{}, _from{}, _target{};
    bool _relative = false, _hasFrom = false;
};

// Jumps `count` times while moving by `offset`, each jump `power` high (world units).
class JumpTween : public Tween {
public:
    void setup(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 offset, float power, int count, float duration);

protected:
    void onStart() override { _start = _getter(); }
    void apply(float eased, int loop) override;

private:
    std::function<Vec2()> _getter;
    std::function<void(Vec2)> _setter;
    Vec2 _start, _offset;
    float _power = 0;
    int _count = 1;
};

// Shakes a value around where it was: `vibrato` shakes a second, each turning away from the last
// by up to `randomness` degrees, `strength` at most, fading out when asked; ends where it began.
class ShakeTween : public Tween {
public:
    void setup(std::function<Vec2()> getter, std::function<void(Vec2)> setter, float duration, Vec2 strength, int vibrato,
               float randomness, bool snapping, bool fadeOut);
    const std::vector<Vec2>& points() const { return _points; }  // offsets at each turn (tests)

protected:
    void onStart() override;
    void apply(float eased, int loop) override;

private:
    std::function<Vec2()> _getter;
    std::function<void(Vec2)> _setter;
    Vec2 _origin, _strength;
    int _vibrato = 10;
    float _randomness = 90;
    bool _snapping = false, _fadeOut = true;
    std::vector<Vec2> _points;
};

// Tweens placed on a time line: append runs after everything so far, join runs with the last
// appended, insert places at a time.
class Sequence : public Tween {
public:
    void setupSequence() { _duration = 0; _items.clear(); _lastStart = 0; }
    Sequence& append(Tween& t);
    Sequence& join(Tween& t);
    Sequence& insert(float time, Tween& t);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> f);
    Sequence& insertCallback(float time, std::function<void()> f);
    ~Sequence() override;

protected:
    void apply(float eased, int loop) override;

private:
    friend class Tweens;
    struct Item {
        float start;
        Tween* tween;  // null for a callback
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> _items;
    std::vector<std::unique_ptr<Tween>> _owned;
    float _lastStart = 0;
    int _lastLoop = 0;
};

class Tweens {
public:
    static void setDefaultEase(Ease e) { s_defaultEase = e; }
    static Ease defaultEase() { return s_defaultEase; }

    template <class V>
    static ValueTween<V>& to(std::function<V()> getter, std::function<void(V)> setter, V to, float duration) {
        auto& t = create<ValueTween<V>>();
        t.setup(std::move(getter), std::move(setter), to, duration);
        return t;
    }
    // Helpers on scene objects; each tween is linked to the object and dies with it.
    static ValueTween<Vec2>& move(GameObject& o, Vec2 to, float duration);
    static ValueTween<Vec2>& moveLocal(GameObject& o, Vec2 to, float duration);
    static ValueTween<Vec2>& scale(GameObject& o, Vec2 to, float duration);
    static ValueTween<float>& rotate(GameObject& o, float toDegrees, float duration);
    static JumpTween& jump(GameObject& o, Vec2 offset, float power, int count, float duration);
    static ShakeTween& shakePosition(GameObject& o, float duration, Vec2 strength, int vibrato = 10, float randomness = 90,
                                     bool snapping = false, bool fadeOut = true);
    static JumpTween& jump(std::function<Vec2()> g, std::function<void(Vec2)> s, Vec2 offset, float power, int count, float duration);
    static ShakeTween& shake(std::function<Vec2()> g, std::function<void(Vec2)> s, float duration, Vec2 strength, int vibrato = 10,
                             float randomness = 90, bool snapping = false, bool fadeOut = true);
    static Sequence& sequence();
    // Calls f after `seconds` (a tween with nothing to move).
    static Tween& delayedCall(float seconds, std::function<void()> f);

    // Frame loop: game-time tweens advance by gameDelta, real-time ones by realDelta.
    static void update(float gameDelta, float realDelta);
    static void killAll();
    static size_t activeCount();
    static size_t pooledCount();
    static void seedRandom(uint32_t seed);

    template <class T>
    static T& create() {
        auto& pool = freeList(std::type_index(typeid(T)));
        std::unique_ptr<Tween> t;
        if (!pool.empty()) {
            t = std::move(pool.back());
            pool.pop_back();
        } else {
            t = std::make_unique<T>();
        }
        T& ref = static_cast<T&>(*t);
        activate(std::move(t));
        return ref;
    }

private:
    friend class Tween;
    friend class Sequence;
    static std::vector<std::unique_ptr<Tween>>& freeList(std::type_index type);
    static void activate(std::unique_ptr<Tween> t);
    static void recycle(Tween* t);
    static std::unique_ptr<Tween> takeFromActive(Tween* t);
    static inline Ease s_defaultEase = Ease::Linear;
};

}  // namespace ke
