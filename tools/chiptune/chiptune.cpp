// chiptune: renders a text score to a WAV or OGG Vorbis file.
//
//   chiptune <score> <out.wav|out.ogg>
//
// A score is a few header lines, instrument definitions and one line per voice in a small MML:
//
//   rate 32000                 sample rate (default 32000)
//   tempo 120                  quarter notes per minute
//   loop                       the score repeats: every voice must last exactly as long; notes that
//                              ring past the end come round into the start, so the loop is seamless
//   gain 0.8 | normalize 0.7   master gain, or scale so the loudest sample reaches this peak
//   echo 0.25 0.3 0.2          delay seconds, feedback, wet mix
//   quality 0.2                Vorbis quality (-0.1 to 1)
//   inst NAME WAVE key=value...   WAVE: square triangle saw sine noise metal
//       duty=0.5  a= d= s= r=  (envelope: attack, decay seconds, sustain level, release seconds)
//       vib=depth,rate,delay   (semitones, Hz, seconds)    slide=semitones per second
//       arp=0,4,7 arprate=60   (a cycle of semitones over the note, steps per second)
//       lp=from[,to,seconds]   (low-pass cutoff in Hz, swept)   trem=depth,rate
//       detune=cents (a second oscillator, for a fuller tone)   gain=   jitter=semitones (random pitch wander)
//       pan=-1..1 (left to right; any instrument off the middle makes the file stereo)
//   macro NAME = mml...        used as $NAME inside voices
//   voice NAME: mml...         several "voice" lines of the same NAME continue one another
//
// MML: c d e f g a b (+ or # sharp, - flat) with a length (1 2 4 8 16 32, dots), r rest, ^len tie,
// oN octave, < > octave down/up, lN default length, vN velocity 0-15, qN gate in eighths,
// kN transpose, @NAME instrument, [ ... ]N repeat, | bar line (ignored), ; comment to end of line.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Instrument {
    std::string wave = "square";
    double duty = 0.5, a = 0.005, d = 0.1, s = 0.7, r = 0.05;
    double vibDepth = 0, vibRate = 5, vibDelay = 0;
    double slide = 0;
    std::vector<double> arp;
    double arpRate = 60;
    double lpFrom = 0, lpTo = 0, lpTime = 0;
    double tremDepth = 0, tremRate = 0;
    double detune = 0, gain = 0.3, jitter = 0;
    double pan = 0;  // -1 left ... 1 right
};

struct Note {
    double start, gate;  // seconds
    double midi;
    double velocity;
    const Instrument* inst;
    uint32_t seed;
};

struct Score {
    int rate = 32000;
    double tempo = 120;
    bool loop = false;
    double gain = 1, normalize = 0;
    double echoTime = 0, echoFeedback = 0, echoMix = 0;
    double quality = 0.2;
    std::map<std::string, Instrument> instruments;
    std::map<std::string, std::string> macros;
    std::vector<std::pair<std::string, std::string>> voices;  // in order of first appearance
};

[[noreturn]] void fail(const std::string& msg) { throw std::runtime_error(msg); }

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<double> numbers(const std::string& v) {
    std::vector<double> out;
    std::stringstream ss(v);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(std::stod(item));
    return out;
}

Instrument parseInstrument(std::istringstream& in) {
    Instrument inst;
    in >> inst.wave;
    static const char* waves[] = {"square", "triangle", "saw", "sine", "noise", "metal"};
    if (std::find_if(std::begin(waves), std::end(waves), [&](const char* w) { return inst.wave == w; }) == std::end(waves))
        fail("unknown wave " + inst.wave);
    std::string kv;
    while (in >> kv) {
        auto eq = kv.find('=');
        if (eq == std::string::npos) fail("instrument setting without '=': " + kv);
        std::string k = kv.substr(0, eq);
        auto n = numbers(kv.substr(eq + 1));
        auto at = [&](size_t i, double def) { return i < n.size() ? n[i] : def; };
        if (k == "duty") inst.duty = at(0, 0.5);
        else if (k == "a") inst.a = at(0, 0);
        else if (k == "d") inst.d = at(0, 0);
        else if (k == "s") inst.s = at(0, 0);
        else if (k == "r") inst.r = at(0, 0);
        else if (k == "vib") inst.vibDepth = at(0, 0), inst.vibRate = at(1, 5), inst.vibDelay = at(2, 0);
        else if (k == "slide") inst.slide = at(0, 0);
        else if (k == "arp") inst.arp = n;
        else if (k == "arprate") inst.arpRate = at(0, 60);
        else if (k == "lp") inst.lpFrom = at(0, 0), inst.lpTo = at(1, at(0, 0)), inst.lpTime = at(2, 1);
        else if (k == "trem") inst.tremDepth = at(0, 0), inst.tremRate = at(1, 6);
        else if (k == "detune") inst.detune = at(0, 0);
        else if (k == "gain") inst.gain = at(0, 0.3);
        else if (k == "jitter") inst.jitter = at(0, 0);
        else if (k == "pan") inst.pan = std::clamp(at(0, 0), -1.0, 1.0);
        else fail("unknown instrument setting " + k);
    }
    return inst;
}

Score parseScore(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    Score sc;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto h = line.find('#'); h != std::string::npos) line = line.substr(0, h);
        line = trim(line);
        if (line.empty()) continue;
        std::istringstream ls(line);
        std::string cmd;
        ls >> cmd;
        try {
            if (cmd == "rate") ls >> sc.rate;
            else if (cmd == "tempo") ls >> sc.tempo;
            else if (cmd == "loop") sc.loop = true;
            else if (cmd == "gain") ls >> sc.gain;
            else if (cmd == "normalize") ls >> sc.normalize;
            else if (cmd == "echo") ls >> sc.echoTime >> sc.echoFeedback >> sc.echoMix;
            else if (cmd == "quality") ls >> sc.quality;
            else if (cmd == "inst") {
                std::string name;
                ls >> name;
                sc.instruments[name] = parseInstrument(ls);
            } else if (cmd == "macro") {
                auto eq = line.find('=');
                if (eq == std::string::npos) fail("macro without '='");
                sc.macros[trim(line.substr(5, eq - 5))] = line.substr(eq + 1);
            } else if (cmd == "voice") {
                auto colon = line.find(':');
                if (colon == std::string::npos) fail("voice without ':'");
                std::string name = trim(line.substr(5, colon - 5));
                std::string body = line.substr(colon + 1) + " ";
                auto it = std::find_if(sc.voices.begin(), sc.voices.end(), [&](auto& v) { return v.first == name; });
                if (it == sc.voices.end()) sc.voices.emplace_back(name, body);
                else it->second += body;
            } else fail("unknown line " + cmd);
        } catch (const std::invalid_argument&) {
            fail(path + ":" + std::to_string(lineNo) + ": bad number");
        } catch (const std::runtime_error& e) {
            fail(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
    return sc;
}

std::string expandMacros(const Score& sc, std::string s, int depth = 0) {
    if (depth > 8) fail("macros nest too deep");
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ';') {  // comment to the end (voices are one line each)
            break;
        }
        if (s[i] != '$') {
            out += s[i];
            continue;
        }
        size_t j = i + 1;
        while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
        std::string name = s.substr(i + 1, j - i - 1);
        auto it = sc.macros.find(name);
        if (it == sc.macros.end()) fail("unknown macro $" + name);
        out += " " + expandMacros(sc, it->second, depth + 1) + " ";
        i = j - 1;
    }
    return out;
}

// Parses one voice into notes; returns its length in beats.
double parseVoice(const Score& sc, const std::string& name, const std::string& src, std::vector<Note>& notes) {
    std::string s = expandMacros(sc, src);
    size_t i = 0;
    double beat = 0;  // in quarter notes
    int octave = 4, transpose = 0;
    double defLen = 1, velocity = 12, gate = 7.0 / 8.0;
    const Instrument* inst = nullptr;
    struct Repeat { size_t pos; int left; bool started; };
    std::vector<size_t> repStack;
    std::map<size_t, int> repCount;  // position of '[' -> remaining passes
    double spb = 60.0 / sc.tempo;
    Note* last = nullptr;
    auto readInt = [&](int def) {
        size_t j = i;
        bool neg = j < s.size() && s[j] == '-' && j + 1 < s.size() && std::isdigit((unsigned char)s[j + 1]);
        if (neg) ++j;
        if (j >= s.size() || !std::isdigit((unsigned char)s[j])) return def;
        int v = 0;
        while (j < s.size() && std::isdigit((unsigned char)s[j])) v = v * 10 + (s[j++] - '0');
        i = j;
        return neg ? -v : v;
    };
    auto readLength = [&]() {
        int n = readInt(0);
        double len = n > 0 ? 4.0 / n : defLen;
        double add = len / 2;
        while (i < s.size() && s[i] == '.') len += add, add /= 2, ++i;
        return len;
    };
    while (i < s.size()) {
        char c = char(std::tolower((unsigned char)s[i]));
        if (std::isspace((unsigned char)c) || c == '|') { ++i; continue; }
        ++i;
        static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
        if (c >= 'a' && c <= 'g') {
            int semi = semis[c - 'a'];
            while (i < s.size() && (s[i] == '+' || s[i] == '#' || s[i] == '-')) semi += (s[i++] == '-') ? -1 : 1;
            double len = readLength();
            if (!inst) fail("voice " + name + ": a note before any @instrument");
            double midi = 12 * (octave + 1) + semi + transpose;
            static uint32_t seed = 12345;
            seed = seed * 1664525u + 1013904223u;
            notes.push_back({beat * spb, len * spb * gate, midi, velocity / 15.0, inst, seed});
            last = &notes.back();
            beat += len;
        } else if (c == 'r') {
            beat += readLength();
            last = nullptr;
        } else if (c == '^' || c == '&') {
            double len = readLength();
            if (last) last->gate += len * spb;
            beat += len;
        } else if (c == 'o') octave = readInt(4);
        else if (c == '<') --octave;
        else if (c == '>') ++octave;
        else if (c == 'l') { defLen = 4.0 / std::max(1, readInt(4)); double add = defLen / 2; while (i < s.size() && s[i] == '.') defLen += add, add /= 2, ++i; }
        else if (c == 'v') velocity = std::clamp(readInt(12), 0, 15);
        else if (c == 'q') gate = std::clamp(readInt(7), 1, 8) / 8.0;
        else if (c == 'k') transpose = readInt(0);
        else if (c == '@') {
            size_t j = i;
            while (j < s.size() && (std::isalnum((unsigned char)s[j]) || s[j] == '_')) ++j;
            std::string in = s.substr(i, j - i);
            auto it = sc.instruments.find(in);
            if (it == sc.instruments.end()) fail("voice " + name + ": unknown instrument @" + in);
            inst = &it->second;
            i = j;
        } else if (c == '[') {
            repStack.push_back(i);
        } else if (c == ']') {
            if (repStack.empty()) fail("voice " + name + ": ']' without '['");
            int n = readInt(2);
            size_t open = repStack.back();
            auto it = repCount.find(open);
            if (it == repCount.end()) it = repCount.emplace(open, n - 1).first;
            if (it->second > 0) {
                --it->second;
                i = open;
                last = nullptr;
            } else {
                repCount.erase(it);
                repStack.pop_back();
            }
        } else {
            fail("voice " + name + ": unexpected '" + std::string(1, c) + "'");
        }
        // Pointers into `notes` stay valid only until the next push; the tie uses `last` at once.
        if (!notes.empty() && last) last = &notes.back();
    }
    if (!repStack.empty()) fail("voice " + name + ": '[' without ']'");
    return beat;
}

double polyBlep(double t, double dt) {
    if (t < dt) { t /= dt; return t + t - t * t - 1; }
    if (t > 1 - dt) { t = (t - 1) / dt; return t * t + t + t + 1; }
    return 0;
}

// Renders one note (with its release) into `out` starting at sample `offset` (may wrap into a
// longer buffer; the caller places copies).
void renderNote(const Note& n, int rate, std::vector<float>& out, int64_t offset) {
    const Instrument& in = *n.inst;
    double total = n.gate + in.r;
    int64_t count = int64_t(total * rate) + 1;
    std::mt19937 rng(n.seed);
    std::uniform_real_distribution<double> uni(-1, 1);
    double phase[2] = {0, 0.37};
    double noiseVal = uni(rng), noiseAcc = 0;
    uint32_t lfsr = 0x7fff ^ (n.seed & 0xff);
    double lp = 0;
    double jitterNow = 0, jitterTarget = 0;
    double relLevel = -1;
    double lastMidi = -1000, freq = 440;
    for (int64_t k = 0; k < count; ++k) {
        int64_t idx = offset + k;
        if (idx < 0) continue;
        if (idx >= int64_t(out.size())) break;
        double t = double(k) / rate;
        // envelope
        double env;
        if (t < n.gate) {
            if (t < in.a) env = in.a > 0 ? t / in.a : 1;
            else if (t < in.a + in.d) env = 1 - (1 - in.s) * (in.d > 0 ? (t - in.a) / in.d : 1);
            else env = in.s;
        } else {
            if (relLevel < 0) {
                double tg = n.gate;
                relLevel = tg < in.a ? (in.a > 0 ? tg / in.a : 1)
                         : tg < in.a + in.d ? 1 - (1 - in.s) * (in.d > 0 ? (tg - in.a) / in.d : 1) : in.s;
            }
            env = in.r > 0 ? relLevel * std::max(0.0, 1 - (t - n.gate) / in.r) : 0;
        }
        if (env <= 0 && t >= n.gate) continue;
        // pitch
        double midi = n.midi + in.slide * t;
        if (in.vibDepth > 0 && t > in.vibDelay)
            midi += in.vibDepth * std::sin(2 * M_PI * in.vibRate * (t - in.vibDelay)) * std::min(1.0, (t - in.vibDelay) * 4);
        if (!in.arp.empty()) midi += in.arp[size_t(t * in.arpRate) % in.arp.size()];
        if (in.jitter > 0) {
            if (k % (rate / 40) == 0) jitterTarget = uni(rng) * in.jitter;
            jitterNow += (jitterTarget - jitterNow) * 0.002;
            midi += jitterNow;
        }
        if (midi != lastMidi) {
            lastMidi = midi;
            freq = std::clamp(440.0 * std::pow(2.0, (midi - 69) / 12.0), 10.0, rate * 0.45);
        }
        double sample = 0;
        int oscs = in.detune != 0 ? 2 : 1;
        for (int o = 0; o < oscs; ++o) {
            double f = o ? freq * std::pow(2.0, in.detune / 1200.0) : freq;
            double dt = f / rate;
            double p = phase[o];
            double v = 0;
            if (in.wave == "square") {
                // centred on zero whatever the duty, so narrow pulses carry no offset
                v = (p < in.duty ? 1 : -1) - (2 * in.duty - 1);
                v += polyBlep(p, dt);
                double q = std::fmod(p + 1 - in.duty, 1.0);
                v -= polyBlep(q, dt);
            } else if (in.wave == "saw") {
                v = 2 * p - 1 - polyBlep(p, dt);
            } else if (in.wave == "triangle") {
                // the stepped triangle of old sound chips: 16 levels
                double tri = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
                v = std::round(tri * 7.5) / 7.5;
            } else if (in.wave == "sine") {
                v = std::sin(2 * M_PI * p);
            } else if (in.wave == "noise" || in.wave == "metal") {
                noiseAcc += f * 8 / rate;
                while (noiseAcc >= 1) {
                    noiseAcc -= 1;
                    if (in.wave == "noise") {
                        noiseVal = uni(rng);
                    } else {  // short-period shift register: a metallic, pitched buzz
                        uint32_t bit = ((lfsr >> 0) ^ (lfsr >> 6)) & 1;
                        lfsr = (lfsr >> 1) | (bit << 14);
                        noiseVal = (lfsr & 1) ? 1 : -1;
                    }
                }
                v = noiseVal;
            }
            phase[o] = std::fmod(p + dt, 1.0);
            sample += v / oscs;
        }
        if (in.lpFrom > 0) {
            double cut = in.lpTime > 0 ? in.lpFrom + (in.lpTo - in.lpFrom) * std::min(1.0, t / in.lpTime) : in.lpFrom;
            double alpha = 1 - std::exp(-2 * M_PI * std::max(cut, 20.0) / rate);
            lp += alpha * (sample - lp);
            sample = lp;
        }
        if (in.tremDepth > 0) sample *= 1 - in.tremDepth * 0.5 * (1 + std::sin(2 * M_PI * in.tremRate * t));
        // a few samples of fade at the very start and end so no note clicks
        double edge = std::min({1.0, k / 32.0, double(count - k) / 32.0});
        out[size_t(idx)] += float(sample * env * in.gain * n.velocity * edge);
    }
}

void applyEcho(std::vector<float>& buf, const Score& sc) {
    if (sc.echoTime <= 0 || sc.echoMix <= 0) return;
    size_t d = size_t(sc.echoTime * sc.rate);
    if (d == 0 || d >= buf.size()) return;
    // wet = the signal delayed, plus its own repeats fading by the feedback
    std::vector<float> wet(buf.size(), 0.0f);
    for (size_t i = d; i < buf.size(); ++i) wet[i] = float(buf[i - d] + wet[i - d] * sc.echoFeedback);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] += float(wet[i] * sc.echoMix);
}

// A gentle high-pass (about 8 Hz) that takes out what offset is left (noise, echoes of narrow
// pulses): a clip should swing around zero, or it clicks when it starts and stops.
void removeOffset(std::vector<float>& buf, int rate) {
    double r = 1 - 2 * M_PI * 8.0 / rate, x1 = 0, y1 = 0;
    for (float& v : buf) {
        double y = v - x1 + r * y1;
        x1 = v, y1 = y;
        v = float(y);
    }
}

void writeWav(const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    auto p32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto p16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = uint32_t(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f); p32(36 + bytes); std::fwrite("WAVEfmt ", 1, 8, f);
    p32(16); p16(1); p16(uint16_t(channels)); p32(uint32_t(rate)); p32(uint32_t(rate * channels) * 2);
    p16(uint16_t(2 * channels)); p16(16);
    std::fwrite("data", 1, 4, f); p32(bytes);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    std::fclose(f);
}

void writeOgg(const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate, double quality,
              int64_t loopStart, int64_t loopLength) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, float(quality)) != 0) fail("the Vorbis encoder refused the settings");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "kestrune chiptune");
    if (loopLength > 0) {
        vorbis_comment_add_tag(&vc, "LOOPSTART", std::to_string(loopStart).c_str());
        vorbis_comment_add_tag(&vc, "LOOPLENGTH", std::to_string(loopLength).c_str());
    }
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4b325354);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) fail("cannot write " + path);
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&os, &h1);
    ogg_stream_packetin(&os, &h2);
    ogg_stream_packetin(&os, &h3);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) {
        std::fwrite(og.header, 1, size_t(og.header_len), f);
        std::fwrite(og.body, 1, size_t(og.body_len), f);
    }
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t n = std::min<size_t>(4096, pcm.size() / size_t(channels) - pos);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buf = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = pcm[(pos + i) * size_t(channels) + size_t(c)] / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    std::fwrite(og.header, 1, size_t(og.header_len), f);
                    std::fwrite(og.body, 1, size_t(og.body_len), f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    std::fclose(f);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
}

int run(const std::string& scorePath, const std::string& outPath) {
    Score sc = parseScore(scorePath);
    if (sc.voices.empty()) fail(scorePath + ": no voices");
    std::vector<Note> notes;
    double beats = -1;
    std::string firstVoice;
    for (auto& [name, body] : sc.voices) {
        double b = parseVoice(sc, name, body, notes);
        if (sc.loop && beats >= 0 && std::abs(b - beats) > 1e-9)
            fail(scorePath + ": voice " + name + " lasts " + std::to_string(b) + " beats but " + firstVoice +
                 " lasts " + std::to_string(beats) + "; a loop needs every voice the same length");
        if (beats < 0) beats = b, firstVoice = name;
        beats = std::max(beats, b);
    }
    double spb = 60.0 / sc.tempo;
    // Notes are rendered per pan position and mixed into the two sides; a score whose instruments
    // all stand in the middle stays mono.
    std::map<double, std::vector<float>> byPan;
    size_t len = 0;
    int64_t loopLen = 0, pre = 0;
    if (sc.loop) {
        // Three passes back to back; the middle one has the tails of the pass before it, so it joins
        // itself. Keep it with a little on either side, so the decoder's edges fall outside the loop.
        loopLen = int64_t(std::llround(beats * spb * sc.rate));
        pre = std::min<int64_t>(4096, loopLen / 2);
        len = size_t(loopLen * 3);
    } else {
        double end = 0;
        for (const Note& n : notes) end = std::max(end, n.start + n.gate + n.inst->r);
        end += sc.echoTime > 0 ? sc.echoTime * 6 : 0;
        len = size_t(end * sc.rate) + 1;
    }
    for (const Note& n : notes) {
        auto& buf = byPan[n.inst->pan];
        if (buf.empty()) buf.assign(len, 0.0f);
        int64_t at = int64_t(std::llround(n.start * sc.rate));
        for (int pass = 0; pass < (sc.loop ? 3 : 1); ++pass) renderNote(n, sc.rate, buf, pass * loopLen + at);
    }
    bool stereo = byPan.size() > 1 || (!byPan.empty() && byPan.begin()->first != 0);
    std::vector<std::vector<float>> sides(stereo ? 2 : 1, std::vector<float>(len, 0.0f));
    for (auto& [pan, buf] : byPan) {
        // balance: the middle at full level on both sides, a hard pan on one side only
        float gain[2] = {float(std::min(1.0, 1 - pan)), float(std::min(1.0, 1 + pan))};
        for (size_t c = 0; c < sides.size(); ++c)
            for (size_t k = 0; k < len; ++k) sides[c][k] += buf[k] * (stereo ? gain[c] : 1.0f);
        buf.clear();
        buf.shrink_to_fit();
    }
    for (auto& mix : sides) {
        applyEcho(mix, sc);
        removeOffset(mix, sc.rate);  // for a loop, settled by the middle pass: the loop still joins itself
        if (sc.loop) mix = std::vector<float>(mix.begin() + (loopLen - pre), mix.begin() + (2 * loopLen + pre));
    }
    if (!sc.loop) {
        // drop a silent tail and fade the last few milliseconds
        size_t last = len;
        auto silent = [&](size_t k) { return std::all_of(sides.begin(), sides.end(), [k](auto& m) { return std::abs(m[k]) < 1e-4f; }); };
        while (last > 0 && silent(last - 1)) --last;
        for (auto& mix : sides) {
            mix.resize(std::max<size_t>(last, 1));
            size_t fade = std::min<size_t>(mix.size(), size_t(sc.rate / 200));
            for (size_t k = 0; k < fade; ++k) mix[mix.size() - 1 - k] *= float(k) / float(fade);
        }
    }
    double peak = 0;
    for (auto& mix : sides)
        for (float v : mix) peak = std::max(peak, double(std::abs(v)));
    double g = sc.normalize > 0 && peak > 0 ? sc.normalize / peak : sc.gain;
    const size_t frames = sides[0].size(), ch = sides.size();
    std::vector<int16_t> pcm(frames * ch);
    int clipped = 0;
    for (size_t k = 0; k < frames; ++k)
        for (size_t c = 0; c < ch; ++c) {
            double v = sides[c][k] * g;
            if (std::abs(v) > 1) ++clipped, v = std::clamp(v, -1.0, 1.0);
            pcm[k * ch + c] = int16_t(std::lrint(v * 32767));
        }
    if (clipped) std::fprintf(stderr, "chiptune: %s: %d samples clipped\n", scorePath.c_str(), clipped);
    if (outPath.size() > 4 && outPath.substr(outPath.size() - 4) == ".ogg")
        writeOgg(outPath, pcm, int(ch), sc.rate, sc.quality, pre, loopLen);
    else
        writeWav(outPath, pcm, int(ch), sc.rate);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: chiptune <score> <out.wav|out.ogg>\n");
        return 2;
    }
    try {
        return run(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chiptune: %s\n", e.what());
        return 1;
    }
}
