#include "engine/tween/Tween.hpp"

#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.hpp"

namespace ke {
namespace {
struct TweenState {
    std::vector<std::unique_ptr<Tween>> active;
    std::vector<std::unique_ptr<Tween>> pending;  // created since the last update
    std::unordered_map<std::type_index, std::vector<std::unique_ptr<Tween>>> pools;
    uint32_t random = 0x2545F491u;
};
TweenState& state() {
    static TweenState s;
    return s;
}
float nextRandom01() {
    uint32_t& x = state().random;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0x1000000);
}
// Callbacks never take the tween system down: an exception is logged and the tween goes on.
void safeCall(const std::function<void()>& f) {
    if (!f) return;
    try {
        f();
    } catch (const std::exception& e) {
        Log::error(std::string("tween callback failed: ") + e.what());
    }
}
}  // namespace

// --- handle -------------------------------------------------------------------------------------

bool TweenHandle::isActive() const { return _tween && _tween->_generation == _generation && _tween->_alive; }
bool TweenHandle::isPlaying() const { return isActive() && _tween->isPlaying(); }
void TweenHandle::kill(bool complete) {
    if (isActive()) _tween->kill(complete);
}
void TweenHandle::complete() {
    if (isActive()) _tween->completeNow();
}
void TweenHandle::pause() {
    if (isActive()) _tween->pause();
}
void TweenHandle::play() {
    if (isActive()) _tween->play();
}
float TweenHandle::elapsed() const { return isActive() ? _tween->_elapsed : 0.0f; }

// --- tween --------------------------------------------------------------------------------------

void Tween::resetState() {
    _ease = Tweens::defaultEase();
    _delay = 0;
    _loops = 1;
    _loopType = LoopType::Restart;
    _link.reset();
    _linked = false;
    _realtime = false;
    _started = _complete = _paused = _inSequence = false;
    _alive = true;
    _completedLoops = 0;
    _elapsed = 0;
    _duration = 0;
    _onComplete = _onStepComplete = _onUpdate = _onKill = nullptr;
}

bool Tween::gotoTime(float el) {
    if (_complete) return true;
    _elapsed = el;
    float t = el - _delay;
    if (t < 0) return false;
    if (!_started) {
        _started = true;
        onStart();
    }
    int loops = _loops == 0 ? 1 : _loops;
    bool finished = false;
    int loopIndex = 0;
    float local = 1;
    if (_duration <= 0) {
        loopIndex = loops < 0 ? 0 : loops - 1;
        finished = loops > 0;
    } else {
        // Frame times summed in floats fall a hair short of round numbers: 60 steps of 1/60 s
        // must end a one-second tween.
        t += 1e-5f;
        loopIndex = static_cast<int>(std::floor(t / _duration));
        if (loops > 0 && loopIndex >= loops) {
            finished = true;
            loopIndex = loops - 1;
            local = 1;
        } else {
            local = std::min(1.0f, std::max(0.0f, (t - 1e-5f - loopIndex * _duration) / _duration));
        }
    }
    // Per-loop callbacks for every loop passed since the last step.
    while (_completedLoops < loopIndex) {
        ++_completedLoops;
        safeCall(_onStepComplete);
    }
    float shown = (_loopType == LoopType::Yoyo && (loopIndex % 2) == 1) ? 1 - local : local;
    apply(evaluateEase(_ease, shown), loopIndex);
    safeCall(_onUpdate);
    if (finished) {
        _complete = true;
        safeCall(_onStepComplete);
        safeCall(_onComplete);
    }
    return finished;
}

void Tween::kill(bool complete) {
    if (!_alive) return;
    if (complete) {
        completeNow();
        return;
    }
    _alive = false;
    safeCall(_onKill);
}

void Tween::completeNow() {
    if (!_alive) return;
    if (_loops >= 0 && !_complete) gotoTime(totalDuration());
    _alive = false;
    safeCall(_onKill);
}

// --- jump and shake -----------------------------------------------------------------------------

void JumpTween::setup(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 offset, float power, int count,
                      float duration) {
    _getter = std::move(getter);
    _setter = std::move(setter);
    _offset = offset;
    _power = power;
    _count = std::max(1, count);
    _duration = duration;
}

void JumpTween::apply(float eased, int) {
    // Each jump is a parabola of height `power`; the move along the offset is spread over all.
    float f = eased * static_cast<float>(_count);
    f -= std::floor(f);
    if (eased >= 1) f = 0;
    float height = _power * 4 * f * (1 - f);
    Vec2 p = _start + _offset * eased;
    _setter({p.x, p.y + height});
}

void ShakeTween::setup(std::function<Vec2()> getter, std::function<void(Vec2)> setter, float duration, Vec2 strength,
                       int vibrato, float randomness, bool snapping, bool fadeOut) {
    _getter = std::move(getter);
    _setter = std::move(setter);
    _duration = duration;
    _strength = strength;
    _vibrato = std::max(1, vibrato);
    _randomness = std::clamp(randomness, 0.0f, 180.0f);
    _snapping = snapping;
    _fadeOut = fadeOut;
}

void ShakeTween::onStart() {
    _origin = _getter();
    int n = std::max(2, static_cast<int>(std::lround(_vibrato * _duration)));
    _points.assign(static_cast<size_t>(n) + 1, Vec2{});
    float angle = nextRandom01() * 360.0f;
    for (int k = 0; k < n; ++k) {
        float fade = _fadeOut ? 1.0f - static_cast<float>(k) / static_cast<float>(n) : 1.0f;
        // Each shake turns roughly to the other side, give or take the randomness.
        angle += 180.0f + (nextRandom01() * 2 - 1) * _randomness;
        float rad = angle * 3.14159265f / 180.0f;
        _points[static_cast<size_t>(k)] = {std::cos(rad) * _strength.x * fade, std::sin(rad) * _strength.y * fade};
    }
    _points[static_cast<size_t>(n)] = {0, 0};  // ends exactly where it began
}

void ShakeTween::apply(float eased, int) {
    if (_points.empty()) return;
    float pos = eased * static_cast<float>(_points.size() - 1);
    size_t i = std::min(static_cast<size_t>(pos), _points.size() - 1);
    Vec2 a = i == 0 ? Vec2{} : _points[i - 1];
    Vec2 b = _points[i];
    Vec2 off = eased >= 1 ? Vec2{} : lerp(a, b, pos - static_cast<float>(i));
    if (_snapping) off = {std::round(off.x), std::round(off.y)};
    _setter(_origin + off);
}

// --- sequence -----------------------------------------------------------------------------------

Sequence::~Sequence() = default;

Sequence& Sequence::insert(float time, Tween& t) {
    auto owned = Tweens::takeFromActive(&t);
    if (!owned) return *this;  // not a fresh tween
    t._inSequence = true;
    _items.push_back({time, &t, nullptr});
    _owned.push_back(std::move(owned));
    _duration = std::max(_duration, time + t.totalDuration());
    return *this;
}

Sequence& Sequence::append(Tween& t) {
    _lastStart = _duration;
    return insert(_lastStart, t);
}

Sequence& Sequence::join(Tween& t) { return insert(_lastStart, t); }

Sequence& Sequence::appendInterval(float seconds) {
    _duration += seconds;
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> f) { return insertCallback(_duration, std::move(f)); }

Sequence& Sequence::insertCallback(float time, std::function<void()> f) {
    _items.push_back({time, nullptr, std::move(f)});
    _duration = std::max(_duration, time);
    return *this;
}

void Sequence::apply(float eased, int loop) {
    float time = eased * _duration;
    if (loop != _lastLoop) {
        // A new loop starts over: children run again from their captured start values.
        for (auto& it : _items) {
            it.fired = false;
            if (it.tween) {
                it.tween->_complete = false;
                it.tween->_completedLoops = 0;
            }
        }
        _lastLoop = loop;
    }
    for (auto& it : _items) {
        if (it.tween) {
            if (!it.tween->_alive || it.tween->linkExpired()) continue;
            float local = time - it.start;
            if (local >= 0 || it.tween->_started) it.tween->gotoTime(std::clamp(local, 0.0f, it.tween->totalDuration()));
        } else if (!it.fired && time >= it.start) {
            it.fired = true;
            safeCall(it.callback);
        }
    }
}

// --- manager ------------------------------------------------------------------------------------

std::vector<std::unique_ptr<Tween>>& Tweens::freeList(std::type_index type) { return state().pools[type]; }

void Tweens::activate(std::unique_ptr<Tween> t) {
    t->resetState();
    if (auto* seq = dynamic_cast<Sequence*>(t.get())) seq->setupSequence();
    state().pending.push_back(std::move(t));
}

std::unique_ptr<Tween> Tweens::takeFromActive(Tween* t) {
    for (auto* list : {&state().pending, &state().active})
        for (auto& p : *list)
            if (p.get() == t) {
                auto out = std::move(p);
                std::erase_if(*list, [](auto& q) { return !q; });
                return out;
            }
    return nullptr;
}

void Tweens::recycle(Tween* t) {
    ++t->_generation;
    t->_alive = false;
    t->_onComplete = t->_onStepComplete = t->_onUpdate = t->_onKill = nullptr;
    if (auto* seq = dynamic_cast<Sequence*>(t)) {
        for (auto& child : seq->_owned) {
            recycle(child.get());
            const Tween& kind = *child;
            state().pools[std::type_index(typeid(kind))].push_back(std::move(child));
        }
        seq->_owned.clear();
        seq->_items.clear();
    }
}

void Tweens::update(float gameDelta, float realDelta) {
    auto& s = state();
    for (auto& p : s.pending) s.active.push_back(std::move(p));
    s.pending.clear();
    size_t count = s.active.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = s.active[i].get();
        if (!t || !t->_alive) continue;
        if (t->linkExpired()) {
            t->kill(false);
            continue;
        }
        if (t->_paused) continue;
        float dt = t->_realtime ? realDelta : gameDelta;
        if (t->gotoTime(t->_elapsed + dt)) t->_alive = false;
    }
    for (auto& p : s.active) {
        if (p && !p->_alive) {
            recycle(p.get());
            const Tween& kind = *p;
            auto type = std::type_index(typeid(kind));
            s.pools[type].push_back(std::move(p));
        }
    }
    std::erase_if(s.active, [](auto& p) { return !p; });
}

void Tweens::killAll() {
    auto& s = state();
    for (auto* list : {&s.active, &s.pending})
        for (auto& p : *list)
            if (p) p->kill(false);
    update(0, 0);
    // Pending ones were moved into active and swept by the update above.
}

size_t Tweens::activeCount() { return state().active.size() + state().pending.size(); }
size_t Tweens::pooledCount() {
    size_t n = 0;
    for (auto& [k, v] : state().pools) n += v.size();
    return n;
}
void Tweens::seedRandom(uint32_t seed) { state().random = seed ? seed : 0x2545F491u; }

ValueTween<Vec2>& Tweens::move(GameObject& o, Vec2 target, float duration) {
    GameObject* p = &o;
    auto& t = to<Vec2>([p] { return p->position(); }, [p](Vec2 v) { p->setPosition(v); }, target, duration);
    t.setLink(o.aliveToken());
    return t;
}
ValueTween<Vec2>& Tweens::moveLocal(GameObject& o, Vec2 target, float duration) {
    GameObject* p = &o;
    auto& t = to<Vec2>([p] { return p->localPosition(); }, [p](Vec2 v) { p->setLocalPosition(v); }, target, duration);
    t.setLink(o.aliveToken());
    return t;
}
ValueTween<Vec2>& Tweens::scale(GameObject& o, Vec2 target, float duration) {
    GameObject* p = &o;
    auto& t = to<Vec2>([p] { return p->transform().localScale; }, [p](Vec2 v) { p->transform().localScale = v; }, target, duration);
    t.setLink(o.aliveToken());
    return t;
}
ValueTween<float>& Tweens::rotate(GameObject& o, float target, float duration) {
    GameObject* p = &o;
    auto& t = to<float>([p] { return p->transform().localRotation; }, [p](float v) { p->transform().localRotation = v; }, target, duration);
    t.setLink(o.aliveToken());
    return t;
}
JumpTween& Tweens::jump(std::function<Vec2()> g, std::function<void(Vec2)> st, Vec2 offset, float power, int count, float duration) {
    auto& t = create<JumpTween>();
    t.setup(std::move(g), std::move(st), offset, power, count, duration);
    return t;
}
JumpTween& Tweens::jump(GameObject& o, Vec2 offset, float power, int count, float duration) {
    GameObject* p = &o;
    auto& t = jump([p] { return p->position(); }, [p](Vec2 v) { p->setPosition(v); }, offset, power, count, duration);
    t.setLink(o.aliveToken());
    return t;
}
ShakeTween& Tweens::shake(std::function<Vec2()> g, std::function<void(Vec2)> st, float duration, Vec2 strength, int vibrato,
                          float randomness, bool snapping, bool fadeOut) {
    auto& t = create<ShakeTween>();
    t.setup(std::move(g), std::move(st), duration, strength, vibrato, randomness, snapping, fadeOut);
    return t;
}
ShakeTween& Tweens::shakePosition(GameObject& o, float duration, Vec2 strength, int vibrato, float randomness, bool snapping,
                                  bool fadeOut) {
    GameObject* p = &o;
    auto& t = shake([p] { return p->localPosition(); }, [p](Vec2 v) { p->setLocalPosition(v); }, duration, strength, vibrato,
                    randomness, snapping, fadeOut);
    t.setLink(o.aliveToken());
    return t;
}
Sequence& Tweens::sequence() { return create<Sequence>(); }
Tween& Tweens::delayedCall(float seconds, std::function<void()> f) {
    auto& t = create<ValueTween<float>>();
    t.setup([] { return 0.0f; }, [](float) {}, 0.0f, 0.0f);
    t.setDelay(seconds).onComplete(std::move(f));
    return t;
}

}  // namespace ke
