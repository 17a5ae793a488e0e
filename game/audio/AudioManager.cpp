#include "game/audio/AudioManager.hpp"

#include "engine/core/Time.hpp"
#include "engine/core/Worker.hpp"
#include "engine/platform/App.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"
#include "game/save/SaveDataManager.hpp"

void AudioManager::Initialize() {
    if (_initialized) {
        // Reached before the settings were loaded (someone asked for the manager that early):
        // take the stored volumes now.
        if (!_volumesLoaded) {
            InitializeVolumeSetting();
            for (auto& s : seAudioSources) s->setVolume(SeVolume);
        }
        return;
    }
    _initialized = true;
    InitializeVolumeSetting();
    auto& backend = ke::Audio::backend();
    for (int i = 0; i < 2; ++i) {
        auto s = backend.createSource();
        s->setVolume(0.0f);
        s->setLoop(true);
        bgmAudioSources.push_back(std::move(s));
    }
    for (int i = 0; i < SE_SOURCE_NUM; ++i) {
        auto s = backend.createSource();
        s->setVolume(SeVolume);
        s->setLoop(false);
        seAudioSources.push_back(std::move(s));
    }
    _stepSource = backend.createSource();
    _stepSource->setLoop(false);
    PrefetchClips();
    _loadingClips = std::move(PendingClips());
    // The back end always has its one listener at the origin; every source is heard as it is.
}

std::future<AudioManager::ClipFolders>& AudioManager::PendingClips() {
    static std::future<ClipFolders> pending;
    return pending;
}

void AudioManager::PrefetchClips() {
    // The asset roots first: made before the pending reading, they outlive it at exit, when its
    // destructor waits for a reading nobody took over.
    ke::audioAssetRoots();
    if (PendingClips().valid()) return;
    PendingClips() = std::async(ke::AHEAD_LAUNCH, [] {
        ClipFolders folders;
        ke::Log::deferOnThisThread(&folders.log);
        folders.bgm = ke::loadAudioFolder(BGM_PATH);
        folders.se = ke::loadAudioFolder(SE_PATH);
        ke::Log::deferOnThisThread(nullptr);
        return folders;
    });
}

const AudioManager::ClipFolders& AudioManager::Clips() const {
    if (_loadingClips.valid()) {
        _clips = _loadingClips.get();
        ke::Log::writeDeferred(_clips.log);
        _clips.log.clear();
    }
    return _clips;
}

void AudioManager::InitializeVolumeSetting() {
    auto* save = SaveDataManager::InstanceIfPresent();
    _volumesLoaded = save && save->IsReady();
    if (_volumesLoaded) {
        BgmVolume = save->ConfigData().BgmVolume;
        SeVolume = save->ConfigData().SeVolume;
    } else {
        BgmVolume = ConfigData::DEFAULT_BGM_VOLUME_VALUE;
        SeVolume = ConfigData::DEFAULT_SE_VOLUME_VALUE;
    }
}

// --- effects ----------------------------------------------------------------------------------

void AudioManager::PlaySE(const std::string& seName, float delay) {
    if (IsMutedSe) return;
    auto& se = Clips().se;
    auto it = se.find(seName);
    if (it == se.end()) return;
    // Even with no delay the sound starts on the next step of the sequences, never inside this call.
    startTask(PlaySEAfter(it->second, delay));
}

ke::Task AudioManager::PlaySEAfter(ke::ClipRef clip, float delay) {
    co_await ke::wait(delay);
    for (auto& s : seAudioSources) {
        if (s->isPlaying()) continue;
        s->setClip(clip);
        s->play();
        _recentSe.push_back({clip->name(), ke::Time::gameTime(), s->volume()});
        while (_recentSe.size() > 64) _recentSe.pop_front();
        co_return;
    }
    // all five busy: this one is dropped
}

void AudioManager::PlayFootstep(const std::string& seName, float volume, float pitch) {
    if (IsMutedSe || !_stepSource) return;
    auto& se = Clips().se;
    auto it = se.find(seName);
    if (it == se.end()) return;
    _stepSource->setClip(it->second);
    _stepSource->setVolume(SeVolume * volume);
    _stepSource->setPitch(pitch);
    _stepSource->play();
}

bool AudioManager::IsPlaySE() const {
    for (auto& s : seAudioSources)
        if (s->isPlaying()) return true;
    return false;
}

void AudioManager::StopAllSE() {
    if (IsMutedSe) return;
    for (auto& s : seAudioSources) s->stop();
}

std::vector<AudioManager::StartedSe> AudioManager::RecentSe(double seconds) const {
    std::vector<StartedSe> out;
    double now = ke::Time::gameTime();
    for (const auto& e : _recentSe)
        if (now - e.time <= seconds) out.push_back(e);
    return out;
}

// --- music ------------------------------------------------------------------------------------

void AudioManager::Cancel(FadeHandle& handle) {
    if (handle) *handle = true;
    handle.reset();
}

void AudioManager::PlayBGM(const std::string& bgmName, float timeToFade) {
    if (IsMutedBgm) return;
    auto& bgm = Clips().bgm;
    auto it = bgm.find(bgmName);
    if (it == bgm.end()) return;
    const ke::ClipRef& clip = it->second;
    if (CurrentAudioSource && CurrentAudioSource->clip() == clip) {
        // The same music goes on. Were it fading out, bring it back instead of letting it die away
        // under a room that asked for it.
        if (fadeOutCoroutine && _fadeOutSource == CurrentAudioSource) {
            Cancel(fadeOutCoroutine);
            Cancel(fadeInCoroutine);
            StartFadeIn(CurrentAudioSource, CurrentAudioSource->volume(), 0.0f);
        }
        return;
    }
    Cancel(fadeOutCoroutine);
    Cancel(fadeInCoroutine);
    StopBGM(timeToFade);
    ke::AudioSource* next = bgmAudioSources[0].get();
    if (CurrentAudioSource == next) next = bgmAudioSources[1].get();
    CurrentAudioSource = next;
    next->setClip(clip);
    StartFadeIn(next, next->volume(), 1.0f - CrossFadeRatio, timeToFade);
}

void AudioManager::StopBGM(float timeToFade) {
    if (!CurrentAudioSource) return;
    // The current music fades from where it is now (a fade still running on it is replaced).
    StartFadeOut(CurrentAudioSource, timeToFade);
}

void AudioManager::StopImmediatelyBGM() {
    Cancel(fadeOutCoroutine);
    Cancel(fadeInCoroutine);
    for (auto& h : _sourceFade) Cancel(h);
    _fadeOutSource = nullptr;
    for (auto& s : bgmAudioSources) {
        s->stop();
        s->setClip(nullptr);
    }
}

AudioManager::FadeHandle AudioManager::NewFade(ke::AudioSource* source) {
    // One fade per source: a new one replaces the fade still running on that source.
    auto handle = std::make_shared<bool>(false);
    for (size_t i = 0; i < bgmAudioSources.size(); ++i) {
        if (bgmAudioSources[i].get() != source) continue;
        if (_sourceFade[i] == fadeInCoroutine) fadeInCoroutine.reset();
        if (_sourceFade[i] == fadeOutCoroutine) fadeOutCoroutine.reset(), _fadeOutSource = nullptr;
        Cancel(_sourceFade[i]);
        _sourceFade[i] = handle;
    }
    return handle;
}

void AudioManager::StartFadeOut(ke::AudioSource* source, float duration) {
    fadeOutCoroutine = NewFade(source);
    _fadeOutSource = source;
    startTask(FadeOut(source, duration, source->volume(), 0.0f, fadeOutCoroutine));
}

void AudioManager::StartFadeIn(ke::AudioSource* source, float from, float delay, float duration) {
    fadeInCoroutine = NewFade(source);
    startTask(FadeIn(source, duration, from, BgmVolume, delay, fadeInCoroutine));
}

ke::Task AudioManager::FadeIn(ke::AudioSource* source, float duration, float from, float to, float delay,
                              FadeHandle handle) {
    if (delay > 0) {
        co_await ke::wait(delay);
        if (*handle) co_return;
    }
    double start = ke::Time::gameTime();
    source->play();
    for (;;) {
        double elapsed = ke::Time::gameTime() - start;
        // While the music is muted it keeps running, silent.
        float v = elapsed > duration ? to : from + (to - from) * float(elapsed / duration);
        source->setVolume(IsMutedBgm && source == CurrentAudioSource ? 0.0f : v);
        if (elapsed > duration) {
            if (fadeInCoroutine == handle) fadeInCoroutine.reset();
            co_return;
        }
        co_await ke::nextFrame();
        if (*handle) co_return;
    }
}

ke::Task AudioManager::FadeOut(ke::AudioSource* source, float duration, float from, float to, FadeHandle handle) {
    double start = ke::Time::gameTime();
    for (;;) {
        double elapsed = ke::Time::gameTime() - start;
        if (elapsed > duration) {
            source->setVolume(to);
            source->stop();
            if (fadeOutCoroutine == handle) {
                fadeOutCoroutine.reset();
                _fadeOutSource = nullptr;
            }
            source->setClip(nullptr);
            co_return;
        }
        source->setVolume(from + (to - from) * float(elapsed / duration));
        co_await ke::nextFrame();
        if (*handle) co_return;
    }
}

void AudioManager::MuteBGM() {
    IsMutedBgm = true;
    if (CurrentAudioSource) CurrentAudioSource->setVolume(0.0f);
}

void AudioManager::UnmuteBGM() {
    IsMutedBgm = false;
    if (CurrentAudioSource) CurrentAudioSource->setVolume(BgmVolume);
}

void AudioManager::SetPitch(float pitch) {
    if (CurrentAudioSource) CurrentAudioSource->setPitch(pitch);
}

void AudioManager::ChangeBgmVolume(float value) {
    BgmVolume = value;
    // A muted music stays silent; unmuting brings it back at the new volume.
    if (CurrentAudioSource && !IsMutedBgm) CurrentAudioSource->setVolume(value);
}

void AudioManager::ChangeSeVolume(float value) {
    SeVolume = value;
    for (auto& s : seAudioSources) s->setVolume(value);
}

void AudioManager::SaveAudioVolume() {
    auto* save = SaveDataManager::Instance();
    if (!save || !save->IsReady()) return;
    save->ConfigData().SetBgmVolume(BgmVolume);
    save->ConfigData().SetSeVolume(SeVolume);
}

// --- wiring -----------------------------------------------------------------------------------

void RegisterAudio() {
    static bool registered = false;  // once per process, whoever asks first
    if (registered) return;
    registered = true;
    SceneRegistry::Get().masterExtras.push_back(
        [](ke::Scene& scene) { scene.createObject("AudioManager").addComponent<AudioManager>(); });
    auto& services = GameHooks::Get().startUpServices;
    services.insert(services.begin(), [] {
        if (auto* am = AudioManager::Instance()) am->Initialize();
    });
    ke::App::instance().postUpdateHooks.push_back([] { ke::Audio::update(ke::Time::realDeltaTime()); });
    StateDump::Get().Add("audio", [] {
        nlohmann::json j = nlohmann::json::object();
        auto* am = AudioManager::InstanceIfPresent();
        j["backend"] = ke::Audio::backend().name();
        if (!am) return j;
        nlohmann::json music = nlohmann::json::array();
        int current = -1, index = 0;
        for (auto& s : am->BgmAudioSources()) {
            if (s.get() == am->CurrentAudioSource) current = index;
            music.push_back({{"clip", s->clip() ? nlohmann::json(s->clip()->name()) : nlohmann::json(nullptr)},
                             {"volume", s->volume()},
                             {"pitch", s->pitch()},
                             {"playing", s->isPlaying()}});
            ++index;
        }
        j["bgm"] = music;
        j["current"] = current;
        j["isMutedBgm"] = am->IsMutedBgm;
        j["isMutedSe"] = am->IsMutedSe;
        j["bgmVolume"] = am->BgmVolume;
        j["seVolume"] = am->SeVolume;
        nlohmann::json se = nlohmann::json::array();
        for (auto& e : am->RecentSe()) se.push_back({{"clip", e.name}, {"time", e.time}, {"volume", e.volume}});
        j["se"] = se;
        return j;
    });
}
