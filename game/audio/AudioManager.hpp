#pragma once
// All music and sound effects. Music plays on one of two looping sources and changes by a
// one-second cross-fade; effects play once on a pool of five sources (a sixth at the same time is
// dropped). Clips are found by name in "Audio/BGM" and "Audio/SE". Lives in the Master scene.
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Task.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/core/SingletonBehaviour.hpp"

class AudioManager : public SingletonBehaviour<AudioManager> {
public:
    static constexpr float TIME_TO_FADE = 1.0f;
    static constexpr const char* BGM_PATH = "Audio/BGM";
    static constexpr const char* SE_PATH = "Audio/SE";
    static constexpr int SE_SOURCE_NUM = 5;
    static constexpr float BGM_DEFAULT_PITCH = 1.0f;
    static constexpr float BGM_FAST_PITCH = 1.15f;
    static constexpr float BGM_SLOW_PITCH = 0.85f;

    bool IsMutedBgm = false;
    bool IsMutedSe = false;
    float BgmVolume = 1.0f;
    float SeVolume = 1.0f;
    float CrossFadeRatio = 1.0f;
    ke::AudioSource* CurrentAudioSource = nullptr;

    // Runs once (the game manager calls it at start-up, after the settings were loaded).
    void Initialize();
    void InitializeVolumeSetting();
    // Starts reading the clip folders' headers on a worker thread (the game calls it first thing);
    // Initialize takes them over, or starts the reading itself.
    static void PrefetchClips();

    void PlaySE(const std::string& seName, float delay = 0.0f);
    bool IsPlaySE() const;
    // A footstep: on a source of its own, so steps never take a place an effect needs, never
    // count among the effects a scene waits for, and a new step cuts the last one short.
    void PlayFootstep(const std::string& seName, float volume, float pitch);
    void StopAllSE();

    // Cross-fades to the music: the old one fades out and the new one in over `timeToFade` seconds.
    void PlayBGM(const std::string& bgmName, float timeToFade = TIME_TO_FADE);
    void StopBGM(float timeToFade = 1.0f);
    void StopImmediatelyBGM();
    void MuteBGM();
    void UnmuteBGM();
    void MuteSe() { IsMutedSe = true; }
    void UnmuteSe() { IsMutedSe = false; }
    void ToNormalPitchBGM() { SetPitch(BGM_DEFAULT_PITCH); }
    void ToFastPitchBGM() { SetPitch(BGM_FAST_PITCH); }
    void ToSlowPitchBGM() { SetPitch(BGM_SLOW_PITCH); }
    void ChangeBgmVolume(float value);
    void ChangeSeVolume(float value);
    void SaveAudioVolume();

    // For tests and the automation driver's dump.
    const std::vector<std::shared_ptr<ke::AudioSource>>& BgmAudioSources() const { return bgmAudioSources; }
    const std::vector<std::shared_ptr<ke::AudioSource>>& SeAudioSources() const { return seAudioSources; }
    bool HasBgm(const std::string& name) const { return Clips().bgm.count(name) > 0; }
    bool HasSe(const std::string& name) const { return Clips().se.count(name) > 0; }
    bool IsFading() const { return fadeOutCoroutine || fadeInCoroutine; }
    struct StartedSe {
        std::string name;
        double time;
        float volume;
    };
    // Effects that started within the last `seconds` of game time.
    std::vector<StartedSe> RecentSe(double seconds = 1.0) const;

protected:
    void Init() override { Initialize(); }

private:
    // A running fade: cancelled by setting the flag, which the sequence checks every step.
    using FadeHandle = std::shared_ptr<bool>;
    ke::Task FadeIn(ke::AudioSource* source, float duration, float from, float to, float delay, FadeHandle handle);
    ke::Task FadeOut(ke::AudioSource* source, float duration, float from, float to, FadeHandle handle);
    ke::Task PlaySEAfter(ke::ClipRef clip, float delay);
    void StartFadeOut(ke::AudioSource* source, float duration);
    void StartFadeIn(ke::AudioSource* source, float from, float delay, float duration = TIME_TO_FADE);
    static void Cancel(FadeHandle& handle);
    FadeHandle NewFade(ke::AudioSource* source);
    void SetPitch(float pitch);

    bool _initialized = false;
    bool _volumesLoaded = false;
    std::vector<std::shared_ptr<ke::AudioSource>> bgmAudioSources;
    std::vector<std::shared_ptr<ke::AudioSource>> seAudioSources;
    std::shared_ptr<ke::AudioSource> _stepSource;
    // The clips of the two folders. Their headers are read on a worker thread from Initialize on
    // (the title is on screen sooner); the first use waits for it.
    struct ClipFolders {
        std::map<std::string, ke::ClipRef> bgm, se;
        ke::Log::Deferred log;
    };
    const ClipFolders& Clips() const;
    static std::future<ClipFolders>& PendingClips();  // started before the manager exists
    mutable std::future<ClipFolders> _loadingClips;
    mutable ClipFolders _clips;
    FadeHandle fadeOutCoroutine, fadeInCoroutine;
    ke::AudioSource* _fadeOutSource = nullptr;  // the source the tracked fade-out works on
    FadeHandle _sourceFade[2];                   // the fade running on each music source
    std::deque<StartedSe> _recentSe;
};

// Puts the audio manager into the Master scene, initialises it first among the start-up services,
// updates the audio back end after every frame and adds "audio" to the state dump.
void RegisterAudio();
