#pragma once
// The typing sound of the say dialog's writer: short beeps while a line types (never two at
// once, at most one per beep length however fast the text goes), or one looping effect, or a
// voice clip. Everything plays at the sound-effect volume of the settings, read at every call.
#include <memory>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/scene/GameObject.hpp"

class WriterAudioExtension : public ke::Component {
public:
    enum class AudioMode : int { Beeps = 0, SoundEffect = 1 };
    static constexpr float VOLUME_SPEED = 5.0f;  // volume units per second toward the target

    // The writer's settings.
    float volume = 1.0f;  // kept for the writer's own use; the sound-effect volume replaces it
    bool loop = true;
    std::shared_ptr<ke::AudioSource> targetAudioSource;
    AudioMode audioMode = AudioMode::Beeps;
    std::vector<ke::ClipRef> beepSounds;
    ke::ClipRef soundEffect;
    // State while typing.
    float targetVolume = 0.0f;
    bool playBeeps = false;
    bool playingVoiceover = false;
    double nextBeepTime = 0.0;  // real seconds since start-up

    // Creates its own source and takes the "system_text" beep from the sound effects.
    void awake() override;
    void update() override;

    void Play(ke::ClipRef audioClip);
    void Resume();
    void OnGlyph();
    void OnVoiceover(ke::ClipRef voiceOverClip);
    // The line has been typed out (or skipped): no more beeps, a looping effect fades away.
    void OnEnd();

    // The sound-effect volume of the AudioManager; the stored default when it is not there.
    static float SeVolume();
};
