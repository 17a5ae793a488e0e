#include "engine/audio/AudioClip.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace ke {
namespace {

// Reads the file, or only its first `limit` bytes; `fileSize` gets the whole size.
bool readFile(const std::filesystem::path& file, std::vector<unsigned char>& out, size_t* fileSize = nullptr,
              size_t limit = SIZE_MAX) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0) return false;
    if (fileSize) *fileSize = size_t(size);
    out.resize(std::min(size_t(size), limit));
    in.seekg(0);
    return bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size())));
}

// The last `n` bytes of the file (all of it when it is shorter).
bool readTail(const std::filesystem::path& file, size_t n, std::vector<unsigned char>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    if (size < 0) return false;
    out.resize(std::min(size_t(size), n));
    in.seekg(std::streamoff(size_t(size) - out.size()));
    return bool(in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size())));
}

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

struct WavInfo {
    int rate = 0, channels = 0, bits = 0;
    size_t dataOffset = 0, dataSize = 0;
};

// Reads the chunks of a RIFF/WAVE file: PCM 8 or 16 bit, mono or stereo. `d` may be only the start
// of a file of `fileSize` bytes; `incomplete` is set when the chunks run on past it.
bool parseWav(const std::vector<unsigned char>& d, size_t fileSize, WavInfo& w, std::string& why, bool* incomplete = nullptr) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        why = "not a RIFF/WAVE file";
        return false;
    }
    size_t pos = 12;
    bool haveFmt = false;
    while (pos + 8 <= d.size()) {
        uint32_t size = le32(d.data() + pos + 4);
        const unsigned char* body = d.data() + pos + 8;
        size_t avail = d.size() - pos - 8;
        if (std::memcmp(d.data() + pos, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            if (le16(body) != 1) {
                why = "not PCM";
                return false;
            }
            w.channels = le16(body + 2);
            w.rate = int(le32(body + 4));
            w.bits = le16(body + 14);
            haveFmt = true;
        } else if (std::memcmp(d.data() + pos, "data", 4) == 0) {
            w.dataOffset = pos + 8;
            w.dataSize = std::min<size_t>(size, fileSize - pos - 8);
            break;
        }
        pos += 8 + size + (size & 1);
    }
    if (incomplete && w.dataOffset == 0 && d.size() < fileSize && pos + 8 > d.size()) {
        *incomplete = true;
        return false;
    }
    if (!haveFmt || w.dataOffset == 0) {
        why = "missing fmt or data chunk";
        return false;
    }
    if ((w.bits != 8 && w.bits != 16) || w.channels < 1 || w.channels > 2 || w.rate <= 0) {
        why = "unsupported format (PCM 8/16-bit, mono or stereo only)";
        return false;
    }
    return true;
}

// The length of an Ogg Vorbis stream in samples: the granule position of its last page, found by
// looking back from the end of the file (instead of walking every page from the start). -1 when
// no page with a position is found.
int64_t lastGranule(const std::vector<unsigned char>& d) {
    for (size_t i = d.size() >= 27 ? d.size() - 27 : 0; i-- > 0;) {
        if (d[i] != 'O' || std::memcmp(&d[i], "OggS", 4) != 0 || d[i + 4] != 0) continue;
        uint64_t g = 0;
        for (int b = 7; b >= 0; --b) g = g << 8 | d[i + 6 + size_t(b)];
        if (g != ~uint64_t{0}) return int64_t(g);
    }
    return -1;
}

// What the two opening packets of an Ogg Vorbis stream say (the identification and the comment
// header): enough to open a clip without setting up the decoder.
struct VorbisHeader {
    int channels = 0, rate = 0;
    std::vector<std::string> comments;
};

// Reads those packets from `d`, the file's first bytes, joining them across pages; false when they
// are not both there or are not Vorbis headers.
bool readVorbisHeader(const std::vector<unsigned char>& d, VorbisHeader& h) {
    std::string packets[2];
    int done = 0;
    for (size_t page = 0; done < 2;) {
        if (page + 27 > d.size() || std::memcmp(&d[page], "OggS", 4) != 0 || d[page + 4] != 0) return false;
        size_t segments = d[page + 26], body = page + 27 + segments;
        if (body > d.size()) return false;
        for (size_t i = 0; i < segments; ++i) {
            size_t len = d[page + 27 + i];
            if (body + len > d.size()) return false;
            if (done < 2) {
                packets[done].append(reinterpret_cast<const char*>(&d[body]), len);
                if (len < 255) ++done;
            }
            body += len;
        }
        page = body;
    }
    const std::string& id = packets[0];
    const std::string& notes = packets[1];
    auto u8 = [](const std::string& p, size_t at) { return static_cast<unsigned char>(p[at]); };
    auto u32 = [](const std::string& p, size_t at) { return le32(reinterpret_cast<const unsigned char*>(p.data()) + at); };
    if (id.size() < 30 || u8(id, 0) != 1 || id.compare(1, 6, "vorbis") != 0 || u32(id, 7) != 0 || !(u8(id, 29) & 1)) return false;
    h.channels = u8(id, 11);
    h.rate = int(u32(id, 12));
    if (notes.size() < 11 || u8(notes, 0) != 3 || notes.compare(1, 6, "vorbis") != 0) return false;
    size_t at = 7;
    auto skip = [&](size_t n) { return n <= notes.size() - at ? (at += n, true) : false; };
    if (!skip(4) || !skip(u32(notes, 7)) || notes.size() - at < 4) return false;
    uint32_t count = u32(notes, at);
    at += 4;
    for (uint32_t i = 0; i < count; ++i) {
        if (notes.size() - at < 4) return false;
        size_t len = u32(notes, at);
        at += 4;
        if (len > notes.size() - at) return false;
        h.comments.push_back(notes.substr(at, len));
        at += len;
    }
    return h.rate > 0;
}

int64_t commentValue(const std::vector<std::string>& comments, const char* key) {
    size_t n = std::strlen(key);
    for (const auto& c : comments)
        if (c.size() > n && strncasecmp(c.c_str(), key, n) == 0 && c[n] == '=') return std::atoll(c.c_str() + n + 1);
    return -1;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::open(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    // A WAV file's first chunks are enough; an OGG file's first pages and its last (its length is
    // the position on its last page).
    std::vector<unsigned char> data;
    size_t fileSize = 0;
    if (!readFile(file, data, &fileSize, ext == ".wav" ? 4096 : 8192)) {
        Log::error("audio: cannot read " + file.string());
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = file.stem().string();
    clip->_file = file;
    if (ext == ".wav") {
        WavInfo w;
        std::string why;
        bool incomplete = false;
        bool ok = parseWav(data, fileSize, w, why, &incomplete);
        if (incomplete && readFile(file, data, &fileSize)) ok = parseWav(data, fileSize, w, why);
        if (!ok) {
            Log::error("audio: " + file.string() + ": " + why);
            return nullptr;
        }
        clip->_rate = w.rate;
        clip->_channels = w.channels;
        clip->_frames = int64_t(w.dataSize / (size_t(w.bits / 8) * size_t(w.channels)));
        return clip;
    }
    if (ext == ".ogg") {
        clip->_isOgg = true;
        VorbisHeader h;
        std::vector<unsigned char> tail;
        int64_t length = -1;
        if (readVorbisHeader(data, h) && readTail(file, 8192, tail)) length = lastGranule(tail);
        if (length < 0) {
            // Not laid out as expected (long comments, no position at the end): the whole file
            // through the decoder.
            int error = 0;
            stb_vorbis* v = readFile(file, data) ? stb_vorbis_open_memory(data.data(), int(data.size()), &error, nullptr) : nullptr;
            if (!v) {
                Log::error("audio: " + file.string() + ": not a readable OGG Vorbis file");
                return nullptr;
            }
            stb_vorbis_info info = stb_vorbis_get_info(v);
            stb_vorbis_comment c = stb_vorbis_get_comment(v);
            h = VorbisHeader{info.channels, int(info.sample_rate), {c.comment_list, c.comment_list + c.comment_list_length}};
            length = lastGranule(data);
            if (length < 0) length = stb_vorbis_stream_length_in_samples(v);
            stb_vorbis_close(v);
        }
        clip->_rate = h.rate;
        clip->_channels = h.channels;
        clip->_frames = length;
        int64_t start = commentValue(h.comments, "LOOPSTART"), loopLength = commentValue(h.comments, "LOOPLENGTH");
        if (start >= 0 && loopLength > 0 && start + loopLength <= clip->_frames) {
            clip->_loopStart = start;
            clip->_frames = loopLength;
        }
        if (clip->_channels < 1 || clip->_channels > 2) {
            Log::error("audio: " + file.string() + ": only mono and stereo are supported");
            return nullptr;
        }
        return clip;
    }
    Log::error("audio: " + file.string() + ": unknown clip type");
    return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_rate = sampleRate;
    clip->_channels = std::max(1, channels);
    clip->_frames = int64_t(samples.size()) / clip->_channels;
    clip->_samples = std::move(samples);
    clip->_decoded = true;
    return clip;
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!_decoded) {
        _decoded = true;
        if (!decode()) _samples.clear();
    }
    return _samples;
}

void AudioClip::dropSamples() const {
    if (_file.empty()) return;
    _samples.clear();
    _samples.shrink_to_fit();
    _decoded = false;
}

bool AudioClip::decode() const {
    std::vector<unsigned char> data;
    if (!readFile(_file, data)) {
        Log::error("audio: cannot read " + _file.string());
        return false;
    }
    if (!_isOgg) {
        WavInfo w;
        std::string why;
        if (!parseWav(data, data.size(), w, why)) return false;
        size_t count = size_t(_frames) * size_t(_channels);
        _samples.resize(count);
        const unsigned char* p = data.data() + w.dataOffset;
        if (w.bits == 16) {
            for (size_t i = 0; i < count; ++i) _samples[i] = int16_t(le16(p + 2 * i));
        } else {
            for (size_t i = 0; i < count; ++i) _samples[i] = int16_t((int(p[i]) - 128) << 8);
        }
        return true;
    }
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(data.data(), int(data.size()), &error, nullptr);
    if (!v) return false;
    int64_t total = stb_vorbis_stream_length_in_samples(v);
    std::vector<int16_t> all(size_t(total) * size_t(_channels));
    int64_t got = 0;
    while (got < total) {
        int n = stb_vorbis_get_samples_short_interleaved(v, _channels, all.data() + got * _channels,
                                                         int(std::min<int64_t>(total - got, 1 << 20) * _channels));
        if (n <= 0) break;
        got += n;
    }
    stb_vorbis_close(v);
    int64_t start = _loopStart >= 0 ? _loopStart : 0;
    if (got < start + _frames) {
        Log::error("audio: " + _file.string() + ": decoded fewer samples than its header says");
        if (got <= start) return false;
    }
    int64_t n = std::min<int64_t>(_frames, got - start);
    _samples.assign(all.begin() + start * _channels, all.begin() + (start + n) * _channels);
    return true;
}

namespace {
std::vector<std::filesystem::path>& roots() {
    static std::vector<std::filesystem::path> r{KESTRUNE_ASSETS_BUILD, KESTRUNE_ASSETS_SOURCE};
    return r;
}
}  // namespace

void setAudioAssetRoots(std::vector<std::filesystem::path> r) { roots() = std::move(r); }
const std::vector<std::filesystem::path>& audioAssetRoots() { return roots(); }

std::map<std::string, ClipRef> loadAudioFolder(std::string_view folder) {
    std::map<std::string, ClipRef> clips;
    for (const auto& root : roots()) {
        std::error_code ec;
        std::filesystem::path dir = root / std::filesystem::path(folder);
        if (!std::filesystem::is_directory(dir, ec)) continue;
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
            if (entry.is_regular_file() && (ext == ".ogg" || ext == ".wav")) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string name = f.stem().string();
            if (clips.count(name)) continue;
            if (auto clip = AudioClip::open(f)) clips.emplace(name, std::move(clip));
        }
    }
    return clips;
}

ClipRef findAudioClip(std::string_view folder, std::string_view name) {
    for (const auto& root : roots())
        for (const char* ext : {".ogg", ".wav"}) {
            std::error_code ec;
            std::filesystem::path file = root / std::filesystem::path(folder) / (std::string(name) + ext);
            if (std::filesystem::is_regular_file(file, ec)) return AudioClip::open(file);
        }
    return nullptr;
}

}  // namespace ke
