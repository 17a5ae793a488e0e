#include "engine/audio/Audio.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <SDL_loadso.h>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace ke {
namespace {

// --- OpenAL Soft, opened when a device is first wanted ----------------------------------------
// Not linked: the library sets itself up as it loads (its configuration files, its back ends),
// milliseconds a run without sound never needs. These pointers, named as the functions, are what
// the code below calls (they hide the declarations of the headers).
#define KE_OPENAL_FUNCTIONS(X)                                                                                  \
    X(LPALCOPENDEVICE, alcOpenDevice) X(LPALCCLOSEDEVICE, alcCloseDevice) X(LPALCCREATECONTEXT, alcCreateContext)  \
    X(LPALCDESTROYCONTEXT, alcDestroyContext) X(LPALCMAKECONTEXTCURRENT, alcMakeContextCurrent)                   \
    X(LPALCGETPROCADDRESS, alcGetProcAddress) X(LPALCISEXTENSIONPRESENT, alcIsExtensionPresent)                   \
    X(LPALGETERROR, alGetError) X(LPALGENBUFFERS, alGenBuffers) X(LPALDELETEBUFFERS, alDeleteBuffers)             \
    X(LPALBUFFERDATA, alBufferData) X(LPALGENSOURCES, alGenSources) X(LPALDELETESOURCES, alDeleteSources)         \
    X(LPALSOURCEI, alSourcei) X(LPALSOURCEF, alSourcef) X(LPALSOURCE3F, alSource3f) X(LPALGETSOURCEI, alGetSourcei) \
    X(LPALGETSOURCEF, alGetSourcef) X(LPALSOURCEPLAY, alSourcePlay) X(LPALSOURCESTOP, alSourceStop)               \
    X(LPALLISTENERF, alListenerf) X(LPALLISTENER3F, alListener3f)
#define KE_DECLARE_OPENAL(type, name) type name = nullptr;
KE_OPENAL_FUNCTIONS(KE_DECLARE_OPENAL)
#undef KE_DECLARE_OPENAL

#if defined(_WIN32)
constexpr const char* OPENAL_LIBRARY = "OpenAL32.dll";
#elif defined(__APPLE__)
constexpr const char* OPENAL_LIBRARY = "libopenal.1.dylib";
#elif defined(__ANDROID__)
constexpr const char* OPENAL_LIBRARY = "libopenal.so";
#else
constexpr const char* OPENAL_LIBRARY = "libopenal.so.1";
#endif

// True once the library and every function above are there (tried once; what is missing is logged).
bool openalLoaded() {
    static const bool loaded = [] {
#ifdef __EMSCRIPTEN__
        // The page's OpenAL is Emscripten's own, linked in.
#define KE_LINK_OPENAL(type, name) name = &::name;
        KE_OPENAL_FUNCTIONS(KE_LINK_OPENAL)
#undef KE_LINK_OPENAL
        return true;
#endif
        void* lib = SDL_LoadObject(OPENAL_LIBRARY);
        if (!lib) {
            Log::line(std::string("audio: OpenAL Soft is not there (") + SDL_GetError() + ")");
            return false;
        }
#define KE_LOAD_OPENAL(type, name)                                                     \
    name = reinterpret_cast<type>(SDL_LoadFunction(lib, #name));                       \
    if (!name) {                                                                       \
        Log::line(std::string("audio: ") + OPENAL_LIBRARY + " has no " #name);       \
        return false;                                                                  \
    }
        KE_OPENAL_FUNCTIONS(KE_LOAD_OPENAL)
#undef KE_LOAD_OPENAL
        return true;  // kept loaded for the life of the process
    }();
    return loaded;
}

// --- the silent back end (and the recording one on top of it) -------------------------------

class SimulatedSource : public AudioSource {
public:
    SimulatedSource(int id, std::weak_ptr<std::vector<AudioEvent>> log) : _log(std::move(log)) { _id = id; }
    void setClip(ClipRef clip) override {
        if (clip == _clip) return;
        stop();
        _clip = std::move(clip);
        _pos = 0;
    }
    const ClipRef& clip() const override { return _clip; }
    void setVolume(float v) override { _volume = std::clamp(v, 0.0f, 1.0f); }
    float volume() const override { return _volume; }
    void setPitch(float p) override { _pitch = std::max(p, 0.01f); }
    float pitch() const override { return _pitch; }
    void setLoop(bool l) override { _loop = l; }
    bool loop() const override { return _loop; }
    void play() override {
        if (!_clip) return;
        _playing = true;
        _pos = 0;
        record(AudioEvent::Kind::Play);
    }
    void stop() override {
        if (_playing) record(AudioEvent::Kind::Stop);
        _playing = false;
        _pos = 0;
    }
    bool isPlaying() const override { return _playing; }
    double time() const override { return _pos; }

    void advance(double seconds) {
        if (!_playing || !_clip) return;
        double length = _clip->length();
        _pos += seconds * _pitch;
        if (_pos < length) return;
        if (_loop && length > 0) {
            _pos = std::fmod(_pos, length);
        } else {
            _playing = false;  // a one-shot ends by itself; not an explicit stop
            _pos = 0;
        }
    }

private:
    void record(AudioEvent::Kind kind) {
        if (auto log = _log.lock())
            log->push_back({kind, Time::gameTime(), _id, _clip ? _clip->name() : "", _volume, _pitch, _loop});
    }
    std::weak_ptr<std::vector<AudioEvent>> _log;
    ClipRef _clip;
    float _volume = 1, _pitch = 1;
    bool _loop = false, _playing = false;
    double _pos = 0;
};

class NullBackend : public AudioBackend {
public:
    explicit NullBackend(std::weak_ptr<std::vector<AudioEvent>> log = {}) : _log(std::move(log)) {}
    const char* name() const override { return "null"; }
    std::shared_ptr<AudioSource> createSource() override {
        auto s = std::make_shared<SimulatedSource>(++_nextId, _log);
        _sources.push_back(s);
        return s;
    }
    void update(double seconds) override {
        std::erase_if(_sources, [](const auto& w) { return w.expired(); });
        if (_paused) return;
        for (auto& w : _sources)
            if (auto s = w.lock()) s->advance(seconds);
    }
    void setPaused(bool paused) override { _paused = paused; }

private:
    bool _paused = false;
    std::weak_ptr<std::vector<AudioEvent>> _log;
    std::vector<std::weak_ptr<SimulatedSource>> _sources;
    int _nextId = 0;
};

// --- OpenAL Soft --------------------------------------------------------------------------------

struct ALState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::unordered_map<const AudioClip*, std::pair<ClipRef, ALuint>> buffers;

    // Music is large: past this many bytes of buffers, long clips no source holds are let go.
    static constexpr size_t BUDGET = 16u << 20;
    static constexpr size_t LONG_CLIP = 1u << 20;
    size_t bytes = 0;

    static size_t sizeOf(const AudioClip& c) { return size_t(c.frames()) * size_t(c.channels()) * 2; }

    ALuint bufferFor(const ClipRef& clip) {
        auto it = buffers.find(clip.get());
        if (it != buffers.end()) return it->second.second;
        if (bytes + sizeOf(*clip) > BUDGET) evictUnused();
        const auto& pcm = clip->samples();
        if (pcm.empty()) return 0;
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     ALsizei(pcm.size() * sizeof(int16_t)), clip->sampleRate());
        clip->dropSamples();  // OpenAL keeps its own copy
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b);
            Log::error("audio: OpenAL refused the clip " + clip->name());
            return 0;
        }
        bytes += sizeOf(*clip);
        buffers.emplace(clip.get(), std::make_pair(clip, b));
        return b;
    }
    void evictUnused() {
        alGetError();
        for (auto it = buffers.begin(); it != buffers.end();) {
            size_t size = sizeOf(*it->second.first);
            if (size < LONG_CLIP) {
                ++it;
                continue;
            }
            alDeleteBuffers(1, &it->second.second);  // refused while a source holds it
            if (alGetError() == AL_NO_ERROR) {
                bytes -= size;
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
    }
    ~ALState() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [k, v] : buffers) alDeleteBuffers(1, &v.second);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

class ALSource : public AudioSource {
public:
    ALSource(int id, std::shared_ptr<ALState> state) : _state(state) {
        _id = id;
        alGenSources(1, &_src);
        alSourcei(_src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(_src, AL_POSITION, 0, 0, 0);
        alSourcef(_src, AL_ROLLOFF_FACTOR, 0);
    }
    ~ALSource() override {
        if (live()) alDeleteSources(1, &_src);
    }
    void setClip(ClipRef clip) override {
        if (clip == _clip) return;
        stop();
        _clip = std::move(clip);
        if (!live()) return;
        ALuint b = _clip ? _state.lock()->bufferFor(_clip) : 0;
        alSourcei(_src, AL_BUFFER, ALint(b));
    }
    const ClipRef& clip() const override { return _clip; }
    void setVolume(float v) override {
        _volume = std::clamp(v, 0.0f, 1.0f);
        if (live()) alSourcef(_src, AL_GAIN, _volume);
    }
    float volume() const override { return _volume; }
    void setPitch(float p) override {
        _pitch = std::max(p, 0.01f);
        if (live()) alSourcef(_src, AL_PITCH, _pitch);
    }
    float pitch() const override { return _pitch; }
    void setLoop(bool l) override {
        _loop = l;
        if (live()) alSourcei(_src, AL_LOOPING, l ? AL_TRUE : AL_FALSE);
    }
    bool loop() const override { return _loop; }
    void play() override {
        if (_clip && live()) alSourcePlay(_src);
    }
    void stop() override {
        if (live()) alSourceStop(_src);
    }
    bool isPlaying() const override {
        if (!live()) return false;
        ALint st = 0;
        alGetSourcei(_src, AL_SOURCE_STATE, &st);
        return st == AL_PLAYING;
    }
    double time() const override {
        if (!live()) return 0;
        ALfloat t = 0;
        alGetSourcef(_src, AL_SEC_OFFSET, &t);
        return t;
    }

private:
    bool live() const { return !_state.expired(); }
    std::weak_ptr<ALState> _state;
    ALuint _src = 0;
    ClipRef _clip;
    float _volume = 1, _pitch = 1;
    bool _loop = false;
};

class OpenALBackend : public AudioBackend {
public:
    // Opens the default device, or a loopback device that renders into memory for a capture.
    static std::unique_ptr<OpenALBackend> create(const std::string& captureWav, int rate) {
        if (!openalLoaded()) return nullptr;
        auto st = std::make_shared<ALState>();
        std::vector<ALCint> attrs;
        if (!captureWav.empty()) {
            if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
                Log::line("audio: OpenAL has no loopback device; no capture");
                return nullptr;
            }
            auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            st->renderSamples =
                reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            st->device = openLoopback ? openLoopback(nullptr) : nullptr;
            st->loopback = true;
            attrs = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                     ALC_FREQUENCY, rate, 0};
        } else {
            st->device = alcOpenDevice(nullptr);
        }
        if (!st->device) return nullptr;
        st->context = alcCreateContext(st->device, attrs.empty() ? nullptr : attrs.data());
        if (!st->context || !alcMakeContextCurrent(st->context)) return nullptr;
        alListener3f(AL_POSITION, 0, 0, 0);
        alListenerf(AL_GAIN, 1.0f);
        auto b = std::unique_ptr<OpenALBackend>(new OpenALBackend(st));
        if (!captureWav.empty() && !b->startCapture(captureWav, rate)) return nullptr;
        return b;
    }
    ~OpenALBackend() override {
        finishCapture();
    }
    const char* name() const override { return _state->loopback ? "openal-loopback" : "openal"; }
    std::shared_ptr<AudioSource> createSource() override { return std::make_shared<ALSource>(++_nextId, _state); }
    void setPaused(bool paused) override {
        _paused = paused;
        if (_state->loopback) return;  // a capture simply renders nothing while paused
        auto pause = reinterpret_cast<void(ALC_APIENTRY*)(ALCdevice*)>(
            alcGetProcAddress(_state->device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
        if (alcIsExtensionPresent(_state->device, "ALC_SOFT_pause_device") && pause) pause(_state->device);
    }
    void update(double seconds) override {
        if (!_wav || !_state->renderSamples || _paused) return;
        _owed += seconds * _rate;
        auto frames = int64_t(std::floor(_owed));
        _owed -= double(frames);
        std::vector<int16_t> buf;
        while (frames > 0) {
            int n = int(std::min<int64_t>(frames, 4096));
            buf.resize(size_t(n) * 2);
            _state->renderSamples(_state->device, buf.data(), n);
            std::fwrite(buf.data(), sizeof(int16_t), buf.size(), _wav);
            _written += uint64_t(n) * 4;
            frames -= n;
        }
    }
    bool capturing() const { return _wav != nullptr; }

private:
    explicit OpenALBackend(std::shared_ptr<ALState> st) : _state(std::move(st)) {}
    static void header(std::FILE* f, int rate, uint32_t dataBytes) {
        auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        std::fwrite("RIFF", 1, 4, f);
        put32(36 + dataBytes);
        std::fwrite("WAVEfmt ", 1, 8, f);
        put32(16);
        put16(1);
        put16(2);
        put32(uint32_t(rate));
        put32(uint32_t(rate) * 4);
        put16(4);
        put16(16);
        std::fwrite("data", 1, 4, f);
        put32(dataBytes);
    }
    bool startCapture(const std::string& path, int rate) {
        _wav = std::fopen(path.c_str(), "wb");
        if (!_wav) {
            Log::error("audio: cannot write " + path);
            return false;
        }
        _rate = rate;
        header(_wav, rate, 0);
        return true;
    }
    void finishCapture() {
        if (!_wav) return;
        std::fseek(_wav, 0, SEEK_SET);
        header(_wav, _rate, uint32_t(_written));
        std::fclose(_wav);
        _wav = nullptr;
    }
    std::shared_ptr<ALState> _state;
    int _nextId = 0;
    bool _paused = false;
    std::FILE* _wav = nullptr;
    int _rate = 44100;
    double _owed = 0;
    uint64_t _written = 0;
};

std::unique_ptr<AudioBackend>& current() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}

}  // namespace

std::unique_ptr<AudioBackend> makeNullBackend() { return std::make_unique<NullBackend>(); }

RecordingBackend::RecordingBackend() : _events(std::make_shared<std::vector<AudioEvent>>()) {
    _inner = std::make_unique<NullBackend>(_events);
}
RecordingBackend::~RecordingBackend() = default;
std::shared_ptr<AudioSource> RecordingBackend::createSource() { return _inner->createSource(); }
void RecordingBackend::update(double s) { _inner->update(s); }
void RecordingBackend::setPaused(bool p) { _inner->setPaused(p); }
std::vector<std::string> RecordingBackend::startedClips() const {
    std::vector<std::string> out;
    for (const auto& e : *_events)
        if (e.kind == AudioEvent::Kind::Play) out.push_back(e.clip);
    return out;
}

void Audio::open(const Settings& s) {
    current().reset();
    switch (s.backend) {
        case Backend::Null: current() = makeNullBackend(); break;
        case Backend::Recording: current() = std::make_unique<RecordingBackend>(); break;
        case Backend::Auto:
        case Backend::OpenAL:
            if (auto al = OpenALBackend::create(s.captureWav, s.captureRate)) {
                Log::line(std::string("audio: ") + al->name() +
                          (s.captureWav.empty() ? "" : " (capturing to " + s.captureWav + ")"));
                current() = std::move(al);
            } else {
                Log::line(s.captureWav.empty() ? "audio: no audio device could be opened; running without sound"
                                               : "audio: cannot capture to " + s.captureWav + "; running without sound");
                current() = makeNullBackend();
            }
            break;
    }
}

void Audio::use(std::unique_ptr<AudioBackend> b) { current() = std::move(b); }
void Audio::close() { current() = makeNullBackend(); }

AudioBackend& Audio::backend() {
    if (!current()) current() = makeNullBackend();
    return *current();
}

RecordingBackend* Audio::recording() { return dynamic_cast<RecordingBackend*>(current().get()); }

void Audio::update(double realSeconds) { backend().update(realSeconds); }
void Audio::setPaused(bool paused) { backend().setPaused(paused); }

bool Audio::capturing() {
    auto* al = dynamic_cast<OpenALBackend*>(current().get());
    return al && al->capturing();
}

}  // namespace ke
