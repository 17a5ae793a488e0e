#include "engine/gfx/Animator.hpp"

#include <cmath>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/gfx/SpriteRenderer.hpp"

namespace ke {

Animator::StateId Animator::idOf(const std::string& name) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h == 0 ? 1 : h;
}

Animator::State* Animator::find(const std::string& name) {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}
const Animator::State* Animator::find(const std::string& name) const {
    for (auto& s : _states)
        if (s.name == name) return &s;
    return nullptr;
}

Animator::State& Animator::addState(const std::string& name, std::vector<const SpriteFrame*> frames, float frameTime,
                                    bool loop) {
    State* s = find(name);
    if (!s) {
        _states.push_back({});
        s = &_states.back();
        s->name = name;
        s->id = idOf(name);
    }
    s->frames = std::move(frames);
    if (s->frames.empty()) s->frames.push_back(nullptr);
    s->frameTime = frameTime > 0 ? frameTime : 0.15f;
    s->loop = loop;
    if (_defaultState.empty()) _defaultState = name;
    return *s;
}

void Animator::addStates(const SpriteSet& sprite) {
    for (auto& clip : sprite.states) addState(clip.name, clip.frames, clip.frameTime, clip.loop);
    if (!sprite.states.empty() && _current < 0) _defaultState = sprite.states.front().name;
}

bool Animator::addStates(const std::string& spriteName) {
    const SpriteSet* s = Atlases::findSprite(spriteName);
    if (!s) {
        Log::error("sprite not found: " + spriteName);
        return false;
    }
    addStates(*s);
    return true;
}

void Animator::begin(int index) {
    _current = index;
    _time = 0;
    _frameIndex = 0;
    _lastFrameTick = -1;
    enterFrame(0);
    apply();
}

void Animator::play(const std::string& name) {
    State* s = find(name);
    if (!s) {
        Log::error("animator on " + gameObject().name() + " has no state " + name);
        return;
    }
    int index = static_cast<int>(s - _states.data());
    if (index == _current) return;
    begin(index);
}

void Animator::replay(const std::string& name) {
    State* s = find(name);
    if (!s) {
        Log::error("animator on " + gameObject().name() + " has no state " + name);
        return;
    }
    begin(static_cast<int>(s - _states.data()));
}

void Animator::setStateSpeed(const std::string& name, float v) {
    if (State* s = find(name)) s->speed = v;
}
void Animator::setAllStateSpeeds(float v) {
    for (auto& s : _states) s.speed = v;
}

void Animator::addEvent(const std::string& stateName, int frameIndex, std::function<void()> action) {
    State* s = find(stateName);
    if (!s) {
        Log::error("animator event on unknown state " + stateName);
        return;
    }
    s->events.push_back({frameIndex, std::move(action)});
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current() ? current()->name : none;
}

float Animator::normalizedTime() const {
    const State* s = current();
    if (!s) return 0;
    float n = _time / s->length();
    return s->loop ? n : std::min(n, 1.0f);
}

bool Animator::finished() const {
    const State* s = current();
    return s && !s->loop && _time >= s->length();
}

const SpriteFrame* Animator::currentFrame() const {
    const State* s = current();
    return s ? s->frames[static_cast<size_t>(_frameIndex)] : nullptr;
}

void Animator::enterFrame(int tick) {
    // `tick` counts frames from the state's start over all loops; events fire once per tick.
    if (tick <= _lastFrameTick) return;
    _lastFrameTick = tick;
    const int current = _current;
    // Copy: an event may play another state (which replaces this state's bookkeeping).
    auto events = _states[static_cast<size_t>(current)].events;
    const int n = static_cast<int>(_states[static_cast<size_t>(current)].frames.size());
    for (auto& e : events) {
        if (e.frame == tick % n && e.action) e.action();
        if (_current != current) return;
    }
}

void Animator::advance(float dt) {
    if (_current < 0 || paused) return;
    State* s = &_states[static_cast<size_t>(_current)];
    const float step = dt * speed * s->speed;
    if (step <= 0) return;
    const int n = static_cast<int>(s->frames.size());
    const float len = s->length();
    const int startState = _current;
    _time += step;
    if (!s->loop && _time > len) _time = len;
    long lastTick = static_cast<long>(std::floor(_time / s->frameTime));
    if (!s->loop) lastTick = std::min<long>(lastTick, n - 1);
    // Fire every frame entered since the last update (a long frame may skip frames).
    for (long t = _lastFrameTick + 1; t <= lastTick; ++t) {
        enterFrame(static_cast<int>(t));
        if (_current != startState) return;  // an event switched state
    }
    _frameIndex = static_cast<int>(lastTick % n);
    apply();
}

void Animator::apply() {
    if (!_renderer) _renderer = gameObject().getComponent<SpriteRenderer>();
    if (_renderer && current()) {
        const SpriteFrame* f = currentFrame();
        if (f) _renderer->frame = f;
    }
}

void Animator::start() {
    if (_current < 0 && !_defaultState.empty()) play(_defaultState);
}

void Animator::update() {
    const long long now = static_cast<long long>(Time::frameCount());
    const bool cameBack = _lastUpdate >= 0 && now > _lastUpdate + 1;
    _lastUpdate = now;
    if (cameBack && restartWhenShown && !_defaultState.empty()) {
        replay(_defaultState);
        return;
    }
    advance(useUnscaledTime ? Time::realDeltaTime() : Time::deltaTime());
}

}  // namespace ke
