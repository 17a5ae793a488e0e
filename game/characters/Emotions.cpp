#include "game/characters/Emotions.hpp"

#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"

WaitForAnimation::WaitForAnimation(ke::Animator* animator, int layerNo)
    : m_animator(animator), m_alive(animator ? animator->aliveToken() : ke::AliveToken{}), m_layerNo(layerNo) {
    if (m_animator) m_lastStateHash = m_animator->currentStateId();
}

bool WaitForAnimation::keepWaiting() const {
    if (!m_animator || m_alive.expired()) return false;
    return m_animator->currentStateId() == m_lastStateHash && m_animator->normalizedTime() < 1.0f;
}

const char* OnceEmotions::TypeName(Type type) {
    static const char* names[TYPE_COUNT] = {"Bikkuri", "Question", "Find", "Onpu",  "Heart", "Hirameki", "Sleep",
                                            "Human",   "Ase",      "Curse", "Anger", "Dots",  "Sekimen"};
    auto i = static_cast<int>(type);
    return i >= 0 && i < TYPE_COUNT ? names[i] : "";
}

void OnceEmotions::Initialize() {
    _emotions.clear();
    for (auto& child : gameObject().children()) _emotions.push_back(child.get());
}

void OnceEmotions::Show(Type type, bool isSePlay) { startTask(ShowAsync(type, isSePlay)); }

ke::Task OnceEmotions::ShowAsync(Type type, bool isSePlay) {
    auto index = static_cast<size_t>(type);
    if (index >= _emotions.size()) co_return;
    ke::GameObject* balloon = _emotions[index];
    if (isSePlay) PlaySE(type);
    balloon->setActive(true);
    auto* animator = balloon->getComponent<ke::Animator>();
    if (animator && !animator->states().empty()) animator->replay(animator->states().front().name);
    co_await WaitForAnimation(animator, 0).wait();
    balloon->setActive(false);
}

void OnceEmotions::PlaySE(Type type) {
    const char* clip = type == Type::Question ? AUDIO::SE_EMOTION_QUESTION
                       : type == Type::Bikkuri ? AUDIO::SE_EMOTION_SURPRISE
                                               : nullptr;
    if (!clip) return;
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(clip);
}

void RoopEmotions::Initialize() {
    _emotions.clear();
    for (auto& child : gameObject().children()) {
        _emotions.push_back(child.get());
        child->transform().localScale = HIDE_SCALE;
    }
}

void RoopEmotions::Show(Type type) {
    if (_hideSequence.isPlaying()) _hideSequence.kill();
    auto index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(_emotions.size())) return;
    if (_currentShowObject) {
        _currentShowObject->setActive(false);
        _currentShowObject = nullptr;
    }
    ke::GameObject* balloon = _emotions[static_cast<size_t>(index)];
    balloon->transform().localScale = {0, 0};
    balloon->setActive(true);
    _currentShowObject = balloon;
    _isShow = true;
    _showSequence = ke::Tweens::scale(*balloon, SHOW_SCALE, SHOW_DURATION).handle();
}

void RoopEmotions::Hide() {
    if (_showSequence.isPlaying()) _showSequence.kill();
    if (!_currentShowObject) return;
    ke::GameObject* balloon = _currentShowObject;
    balloon->transform().localScale = SHOW_SCALE;
    auto alive = aliveToken();
    _hideSequence = ke::Tweens::scale(*balloon, HIDE_SCALE, HIDE_DURATION)
                        .onComplete([this, alive, balloon] {
                            if (alive.expired()) return;
                            balloon->setActive(false);
                            if (_currentShowObject == balloon) _currentShowObject = nullptr;
                            _isShow = false;
                        })
                        .handle();
}
