#pragma once
// An animation player: named states, each a list of frames with a frame time, its own playback
// speed and looping or playing once, plus events on frames. It shows its current frame on the
// SpriteRenderer of the same object.
//
// Normalised time counts passes through the state: 0 at the start, 1 when a state has played
// through once (a looping state goes on to 2, 3, ...; a state played once stays at its last frame
// and its normalised time stops at 1). Playing the state that already plays leaves it running.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/gfx/Atlas.hpp"
#include "engine/scene/GameObject.hpp"

namespace ke {

class SpriteRenderer;

class Animator : public Component {
public:
    using StateId = uint32_t;
    static StateId idOf(const std::string& stateName);  // stable hash of the name (never 0)

    struct State {
        std::string name;
        StateId id = 0;
        std::vector<const SpriteFrame*> frames;
        float frameTime = 0.15f;
        bool loop = true;
        float speed = 1.0f;  // this state's own playback speed
        struct Event {
            int frame;
            std::function<void()> action;
        };
        std::vector<Event> events;
        float length() const { return frameTime * static_cast<float>(frames.size()); }
    };

    // Adds (or replaces) a state. Frames may be null in tests that do not draw.
    State& addState(const std::string& name, std::vector<const SpriteFrame*> frames, float frameTime, bool loop);
    // Adds every state of an atlas sprite; the first one becomes the default state.
    void addStates(const SpriteSet& sprite);
    // Adds the states of the sprite found on any standard sheet; false (and an error log) if absent.
    bool addStates(const std::string& spriteName);
    bool hasState(const std::string& name) const { return find(name) != nullptr; }
    State* state(const std::string& name) { return find(name); }
    const std::vector<State>& states() const { return _states; }

    // Plays a state from its start, unless it is already the current state (then nothing changes).
    // An unknown name logs an error and keeps the current state.
    void play(const std::string& name);
    // Restarts a state even when it is current.
    void replay(const std::string& name);
    // The state played when the animator starts (the first state added unless set).
    void setDefaultState(const std::string& name) { _defaultState = name; }

    // Playback speed of one state, or of all states; and a factor over everything (run time).
    void setStateSpeed(const std::string& name, float speed);
    void setAllStateSpeeds(float speed);
    float speed = 1.0f;
    bool useUnscaledTime = false;
    bool paused = false;
    // Like a freshly shown object: when the animator comes back after frames without updates (its
    // object was hidden or it was disabled), it starts over from its default state.
    bool restartWhenShown = true;

    // An action run when playback enters a frame of a state (each time, every loop).
    void addEvent(const std::string& stateName, int frameIndex, std::function<void()> action);

    // What a wait on the animation reads.
    const State* current() const { return _current < 0 ? nullptr : &_states[static_cast<size_t>(_current)]; }
    StateId currentStateId() const { return current() ? current()->id : 0; }
    const std::string& currentStateName() const;
    float normalizedTime() const;
    int frameIndex() const { return _frameIndex; }
    bool finished() const;  // a once state that has reached its end
    const SpriteFrame* currentFrame() const;

    // Advances by dt seconds of animation (before the speeds); update() calls it with the frame time.
    void advance(float dt);

    void start() override;
    void update() override;

private:
    State* find(const std::string& name);
    const State* find(const std::string& name) const;
    void begin(int index);
    void enterFrame(int frame);
    void apply();

    std::vector<State> _states;
    std::string _defaultState;
    int _current = -1;
    float _time = 0;  // seconds into the current state (at speed), not wrapped
    int _frameIndex = 0;
    long _lastFrameTick = -1;  // absolute frame number (loops included) whose events have fired
    long long _lastUpdate = -1;  // Time::frameCount() of the last update
    SpriteRenderer* _renderer = nullptr;
};

}  // namespace ke
