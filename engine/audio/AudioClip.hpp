#pragma once
// A sound clip: 16-bit PCM, mono or stereo, read from a WAV file or decoded from an OGG Vorbis file.
//
// Opening a clip reads only its header (rate, channels, length), so a folder of music opens in
// milliseconds; the samples are decoded on first use (the first time a real back end plays it).
// An OGG file may carry the comments LOOPSTART and LOOPLENGTH (in samples): the clip is then just
// that part of the file. Our music is stored with a little of its own end before the loop and of
// its start after it, so the cut-out loop joins end to start without a click.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ke {

class AudioClip {
public:
    // Opens a WAV or OGG file. Returns null (and logs the reason) when it cannot be read.
    static std::shared_ptr<AudioClip> open(const std::filesystem::path& file);
    // A clip made in memory (tests, generated sounds).
    static std::shared_ptr<AudioClip> fromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples);

    const std::string& name() const { return _name; }
    int sampleRate() const { return _rate; }
    int channels() const { return _channels; }
    int64_t frames() const { return _frames; }  // samples per channel
    double length() const { return _rate > 0 ? double(_frames) / _rate : 0.0; }
    const std::filesystem::path& file() const { return _file; }

    // Interleaved samples; decodes on first call. Empty when decoding failed.
    const std::vector<int16_t>& samples() const;
    bool decoded() const { return _decoded; }
    // Frees the decoded samples of a clip read from a file (a back end that copied them away);
    // they are decoded again if asked for.
    void dropSamples() const;

private:
    AudioClip() = default;
    bool decode() const;

    std::string _name;
    std::filesystem::path _file;
    int _rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
    int64_t _loopStart = -1;  // OGG loop cut, in frames
    bool _isOgg = false;
    mutable bool _decoded = false;
    mutable std::vector<int16_t> _samples;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// The folders that hold the game's assets, searched in order (built assets first, then the
// source tree). Defaults to the build's two asset folders.
void setAudioAssetRoots(std::vector<std::filesystem::path> roots);
const std::vector<std::filesystem::path>& audioAssetRoots();

// Every clip (.ogg, .wav) in `folder` (such as "Audio/SE") under the asset roots, keyed by the file
// name without extension. A name found in an earlier root wins.
std::map<std::string, ClipRef> loadAudioFolder(std::string_view folder);
// The one clip `name` (.ogg or .wav) in `folder` under the asset roots, found the same way; null
// when no root has it.
ClipRef findAudioClip(std::string_view folder, std::string_view name);

}  // namespace ke
