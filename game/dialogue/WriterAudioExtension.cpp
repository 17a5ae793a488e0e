#include "game/dialogue/WriterAudioExtension.hpp"

#include <algorithm>
#include <random>

#include "engine/audio/AudioClip.hpp"
#include "engine/core/Time.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/save/ConfigData.hpp"

namespace {
std::mt19937& rng() {
    static std::mt19937 r(0x7A1C);
    return r;
}
}  // namespace

float WriterAudioExtension::SeVolume() {
    if (auto* am = AudioManager::InstanceIfPresent()) return am->SeVolume;
    return ConfigData::DEFAULT_SE_VOLUME_VALUE;
}

void WriterAudioExtension::awake() {
    if (!targetAudioSource) {
        targetAudioSource = ke::Audio::backend().createSource();
        targetAudioSource->setVolume(0.0f);
        targetAudioSource->setLoop(false);
    }
    if (beepSounds.empty()) {
        if (auto beep = ke::findAudioClip(AudioManager::SE_PATH, AUDIO::SE_SYSTEM_TEXT)) beepSounds.push_back(std::move(beep));
    }
}

void WriterAudioExtension::update() {
    if (!targetAudioSource) return;
    float v = targetAudioSource->volume();
    float step = VOLUME_SPEED * ke::Time::realDeltaTime();
    if (v < targetVolume) v = std::min(targetVolume, v + step);
    else if (v > targetVolume) v = std::max(targetVolume, v - step);
    targetAudioSource->setVolume(v);
}

void WriterAudioExtension::Play(ke::ClipRef audioClip) {
    if (!targetAudioSource) return;
    if (audioMode == AudioMode::SoundEffect && !soundEffect && !audioClip) return;
    if (audioMode == AudioMode::Beeps && beepSounds.empty()) return;
    playingVoiceover = false;
    targetAudioSource->setVolume(0.0f);
    targetVolume = SeVolume();
    if (audioClip) {
        targetAudioSource->setClip(audioClip);
        targetAudioSource->setLoop(loop);
        targetAudioSource->play();
    } else if (audioMode == AudioMode::SoundEffect) {
        targetAudioSource->setClip(soundEffect);
        targetAudioSource->setLoop(loop);
        targetAudioSource->play();
    } else {
        targetAudioSource->setClip(nullptr);
        targetAudioSource->setLoop(false);
        playBeeps = true;
    }
}

void WriterAudioExtension::Resume() {
    if (!targetAudioSource) return;
    targetVolume = SeVolume();
}

void WriterAudioExtension::OnGlyph() {
    if (playingVoiceover || !playBeeps || beepSounds.empty() || !targetAudioSource) return;
    if (targetAudioSource->isPlaying()) return;
    double now = ke::Time::realTime();
    if (!(nextBeepTime < now)) return;
    std::uniform_int_distribution<size_t> pick(0, beepSounds.size() - 1);
    ke::ClipRef clip = beepSounds[pick(rng())];
    targetAudioSource->setClip(clip);
    if (!clip) return;
    targetAudioSource->setLoop(false);
    targetVolume = SeVolume();
    targetAudioSource->play();
    nextBeepTime = now + clip->length();
}

void WriterAudioExtension::OnVoiceover(ke::ClipRef voiceOverClip) {
    if (!targetAudioSource) return;
    playingVoiceover = true;
    float v = SeVolume();
    targetAudioSource->setVolume(v);
    targetVolume = v;
    targetAudioSource->setLoop(false);
    targetAudioSource->setClip(std::move(voiceOverClip));
    targetAudioSource->play();
}

void WriterAudioExtension::OnEnd() {
    playBeeps = false;
    if (!targetAudioSource || playingVoiceover) return;
    // A looping effect would go on for ever: let it fade out; a beep under way ends by itself.
    if (targetAudioSource->loop()) targetVolume = 0.0f;
}
