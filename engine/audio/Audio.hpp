#pragma once
// Audio output: sources that play clips, over one of three back ends.
//
//   ke::Audio::open({});                       // OpenAL Soft; without a device the null back end
//   auto src = ke::Audio::backend().createSource();
//   src->setClip(clip); src->setLoop(true); src->setVolume(0.5f); src->play();
//   ...each frame: ke::Audio::update(ke::Time::realDeltaTime());
//
// Back ends:
//  - OpenAL Soft: the real output.
//  - Null: silent. Sources keep their state and their play position runs with update(), so a
//    one-shot stops playing after its length, as on a device. Used when no device opens (the game
//    never stops for audio; one line is logged) or when asked for (headless runs).
//  - Recording: the null back end that also logs every start and stop with the clip, source,
//    volume, pitch and game time, for tests.
// Capture: open({.captureWav = "run.wav"}) renders the OpenAL Soft mix through a loopback device (no
// sound card needed) and writes it to a WAV file, frame by frame, in step with update().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.hpp"

namespace ke {

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Changing the clip stops the source. A null clip leaves it silent.
    virtual void setClip(ClipRef clip) = 0;
    virtual const ClipRef& clip() const = 0;
    virtual void setVolume(float volume) = 0;  // 0..1
    virtual float volume() const = 0;
    virtual void setPitch(float pitch) = 0;  // 1 = as recorded; also changes the speed
    virtual float pitch() const = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool loop() const = 0;
    virtual void play() = 0;  // from the start (also when already playing); nothing without a clip
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual double time() const = 0;  // play position in seconds of the clip
    int id() const { return _id; }    // 1, 2, ... in order of creation

protected:
    int _id = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual std::shared_ptr<AudioSource> createSource() = 0;
    virtual void update(double realSeconds) = 0;
    // While the app is away everything holds where it is and goes on from there on return.
    virtual void setPaused(bool paused) = 0;
};

// What the recording back end saw.
struct AudioEvent {
    enum class Kind { Play, Stop };
    Kind kind;
    double time;  // game time
    int source;
    std::string clip;
    float volume;
    float pitch;
    bool loop;
};

class RecordingBackend;

class Audio {
public:
    enum class Backend { Auto, OpenAL, Null, Recording };
    struct Settings {
        Backend backend = Backend::Auto;  // Auto: OpenAL, else null
        std::string captureWav;           // non-empty: write the mix to this WAV file
        int captureRate = 44100;
    };

    // Replaces the current back end (sources of the old one become silent). Never fails.
    static void open(const Settings& settings);
    // Installs a back end made elsewhere (tests).
    static void use(std::unique_ptr<AudioBackend> backend);
    static void close();  // finishes a capture file; back to a fresh null back end
    // The current back end; a null back end when none was opened.
    static AudioBackend& backend();
    // The recording back end when it is the current one, else null.
    static RecordingBackend* recording();
    // Once per frame with the real seconds that passed.
    static void update(double realSeconds);
    static bool capturing();
    // For the app going to the background and coming back (the clips hold their place).
    static void setPaused(bool paused);
};

// Silent back end; the base of the recording one.
std::unique_ptr<AudioBackend> makeNullBackend();

class RecordingBackend : public AudioBackend {
public:
    RecordingBackend();
    ~RecordingBackend() override;
    const char* name() const override { return "recording"; }
    std::shared_ptr<AudioSource> createSource() override;
    void update(double realSeconds) override;
    void setPaused(bool paused) override;

    const std::vector<AudioEvent>& events() const { return *_events; }
    void clearEvents() { _events->clear(); }
    // Started clips, in order ("Castle", "UI_Select", ...).
    std::vector<std::string> startedClips() const;
    

private:
    std::unique_ptr<AudioBackend> _inner;
    std::shared_ptr<std::vector<AudioEvent>> _events;
};

}  // namespace ke
