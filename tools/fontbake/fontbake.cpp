// fontbake: turns bitmap fonts into the game's font files, NAME.font: the glyph index, metrics
// and 1-bit atlas laid out as the game uses them in memory (engine/text/BitmapFont.hpp). One size
// per run.
//  - The Shinonome X11 fonts (PCF, gzip-compressed): the full-width half (JIS X 0208) and the
//    half-width halves (ISO 8859-1 for ASCII, JIS X 0201 for half-width katakana) merged.
//  - A TrueType font's embedded bitmaps (Misaki 8 px).
//
//   fontbake --out DIR --name NAME --full K.pcf.gz --latin A.pcf.gz [--kana R.pcf.gz]
//   fontbake --out DIR --name NAME --ttf FONT.ttf
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text/BitmapFont.hpp"

namespace {

// The common form both font readers produce. Pixel (x, y) is bits[y * width + x], with no padding
// between rows. A blank glyph such as a space has width and height 0 and empty bits, but still
// carries its advance.
struct Glyph {
    int width = 0, height = 0;  // bitmap size
    int left = 0;               // left side bearing
    int ascent = 0;             // rows above the baseline
    int advance = 0;
    std::vector<uint8_t> bits;  // one byte per pixel, 0 or 1
};

// readPcf keys the map by the font's own encoding, while readSbitTtf fills the same map with
// Unicode code points, so the caller must know which reader made it.
struct PcfFont {
    int ascent = 0, descent = 0;
    std::map<unsigned, Glyph> byEncoding;  // font encoding (byte1 << 8 | byte2) -> glyph
};

// gzread passes a file that isn't gzip-compressed through unchanged, so a plain PCF file loads
// too. An empty result counts as a failure.
std::vector<uint8_t> readGzip(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> out;
    uint8_t buf[1 << 16];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    // The loop ends on 0 (end of data) and on a negative value (error) alike; the sign of n tells
    // them apart.
    bool bad = n < 0;
    gzclose(f);
    if (bad || out.empty()) throw std::runtime_error("cannot read " + path);
    return out;
}

// A cursor over bytes it doesn't own: the vector must outlive the reader and keep its storage. A
// copy shares the bytes but moves on its own. Reads start out little-endian, and each one checks
// the remaining length before it touches the data.
class Reader {
public:
    Reader(const std::vector<uint8_t>& d, size_t pos) : _d(d), _pos(pos) {}
    void bigEndian(bool b) { _be = b; }
    uint32_t u32() {
        need(4);
        const uint8_t* p = &_d[_pos];
        _pos += 4;
        // Built from single bytes, so the result doesn't depend on the byte order of the machine
        // running the tool.
        return _be ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int16_t i16() {
        need(2);
        const uint8_t* p = &_d[_pos];
        _pos += 2;
        return static_cast<int16_t>(_be ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    }
    uint8_t u8() {
        need(1);
        return _d[_pos++];
    }
    size_t pos() const { return _pos; }
    void skip(size_t n) { need(n), _pos += n; }

private:
    void need(size_t n) {
        if (_pos + n > _d.size()) throw std::runtime_error("PCF file is truncated");
    }
    const std::vector<uint8_t>& _d;
    size_t _pos;
    bool _be = false;
};

// Table types are single bits, used here as keys of the table directory.
constexpr uint32_t PCF_ACCELERATORS = 1 << 1, PCF_METRICS = 1 << 2, PCF_BITMAPS = 1 << 3, PCF_BDF_ENCODINGS = 1 << 5,
                   PCF_BDF_ACCELERATORS = 1 << 8;
// These flags belong to a table's format word, not to its type, which is why PCF_BYTE_MSB may
// share its value with PCF_METRICS.
constexpr uint32_t PCF_COMPRESSED_METRICS = 0x100, PCF_BYTE_MSB = 1 << 2, PCF_BIT_MSB = 1 << 3;

// lsb and rsb are the distances from the origin to the left and right edges of the ink. width is
// the advance, so the bitmap's own width has to be computed as rsb - lsb.
struct Metric {
    int lsb, rsb, width, ascent, descent;
};

// The tables are joined by glyph number: metric i describes bitmap i, and the encoding table maps
// character codes to that same i. Metrics must therefore be read before bitmaps, and both before
// the encodings.
PcfFont readPcf(const std::string& path) {
    std::vector<uint8_t> d = readGzip(path);
    Reader r(d, 0);
    // The reader is still little-endian here, so the file's first bytes are 01 'f' 'c' 'p'.
    if (r.u32() != 0x70636601) throw std::runtime_error(path + ": not a PCF font");
    uint32_t count = r.u32();
    struct Table {
        uint32_t type, format, size, offset;
    };
    std::map<uint32_t, Table> tables;
    for (uint32_t i = 0; i < count; ++i) {
        // Braces make the four reads happen from left to right, in file order; as arguments in a
        // parenthesised call their order would not be guaranteed.
        Table t{r.u32(), r.u32(), r.u32(), r.u32()};
        tables[t.type] = t;
    }
    // Returns a reader placed just after the table's format word and already switched to that
    // table's byte order, together with the format for the caller to test.
    auto open = [&](uint32_t type) {
        auto it = tables.find(type);
        if (it == tables.end()) throw std::runtime_error(path + ": PCF table missing");
        Reader t(d, it->second.offset);
        uint32_t format = t.u32();  // always little-endian
        t.bigEndian(format & PCF_BYTE_MSB);
        return std::pair{t, format};
    };

    PcfFont font;
    {
        auto [t, format] = open(tables.count(PCF_BDF_ACCELERATORS) ? PCF_BDF_ACCELERATORS : PCF_ACCELERATORS);
        (void)format;
        // Steps over eight one-byte fields to reach the font-wide ascent and descent.
        t.skip(8);
        font.ascent = t.i32();
        font.descent = t.i32();
    }
    std::vector<Metric> metrics;
    {
        auto [t, format] = open(PCF_METRICS);
        // The compressed form has a 16-bit count and one byte per value, biased by 0x80: a stored
        // 0x86 means 6 and 0x7F means -1. The cast through uint16_t keeps counts above 32767
        // positive.
        if (format & PCF_COMPRESSED_METRICS) {
            int n = static_cast<uint16_t>(t.i16());
            for (int i = 0; i < n; ++i) {
                Metric m{};
                m.lsb = t.u8() - 0x80, m.rsb = t.u8() - 0x80, m.width = t.u8() - 0x80;
                m.ascent = t.u8() - 0x80, m.descent = t.u8() - 0x80;
                metrics.push_back(m);
            }
        } else {
            int n = t.i32();
            for (int i = 0; i < n; ++i) {
                Metric m{};
                m.lsb = t.i16(), m.rsb = t.i16(), m.width = t.i16(), m.ascent = t.i16(), m.descent = t.i16();
                // The per-glyph attributes are unused but must be read, or the next metric would
                // start two bytes early.
                t.i16();
                metrics.push_back(m);
            }
        }
    }
    std::vector<Glyph> glyphs(metrics.size());
    {
        auto [t, format] = open(PCF_BITMAPS);
        int n = t.i32();
        if (n != static_cast<int>(metrics.size())) throw std::runtime_error(path + ": bitmap count differs from metrics");
        std::vector<uint32_t> offsets(n);
        // Offsets count from the start of the bitmap data, which is known once the size fields
        // below have been passed.
        for (auto& o : offsets) o = t.u32();
        // Four 32-bit totals, one for each possible row padding, stand between the offsets and the
        // bitmap data.
        t.skip(16);
        size_t base = t.pos();
        // The low two bits of the format are the base-2 logarithm of the row padding in bytes: 2
        // means rows are padded to 4 bytes. Bits 4 and 5 give the scan unit in the same way.
        int pad = 1 << (format & 3);
        int unit = 1 << ((format >> 4) & 3);
        bool msbBit = format & PCF_BIT_MSB, msbByte = format & PCF_BYTE_MSB;
        for (int i = 0; i < n; ++i) {
            const Metric& m = metrics[i];
            Glyph& g = glyphs[i];
            g.width = m.rsb - m.lsb;
            g.height = m.ascent + m.descent;
            g.left = m.lsb;
            g.ascent = m.ascent;
            g.advance = m.width;
            // A glyph without ink still gets its entry and its advance. Zeroing both sizes keeps
            // them in step with the empty bits, so the packing loops copy nothing for it.
            if (g.width <= 0 || g.height <= 0) {
                g.width = g.height = 0;
                continue;
            }
            // Bytes needed for the pixels, rounded up to the padding: width 12 needs 2 bytes, and
            // with pad 4 that becomes (2 + 3) / 4 * 4 = 4.
            int rowBytes = ((g.width + 7) / 8 + pad - 1) / pad * pad;
            // Checks the whole bitmap once, because the pixel loop below indexes the file bytes
            // directly.
            if (base + offsets[i] + static_cast<size_t>(rowBytes) * g.height > d.size())
                throw std::runtime_error(path + ": glyph bitmap out of range");
            g.bits.assign(static_cast<size_t>(g.width) * g.height, 0);
            for (int y = 0; y < g.height; ++y) {
                const uint8_t* row = &d[base + offsets[i] + static_cast<size_t>(y) * rowBytes];
                for (int x = 0; x < g.width; ++x) {
                    // Counted from the left edge of the row. When the swap below applies with a
                    // unit of 4, byte 1 becomes byte 2 and byte 4 becomes byte 7.
                    int byte = x / 8;
                    // Bytes inside a scan unit are swapped when byte and bit order differ.
                    if (msbByte != msbBit && unit > 1) byte = (byte / unit) * unit + (unit - 1 - byte % unit);
                    // The leftmost pixel is bit 7 in one bit order and bit 0 in the other.
                    int bit = msbBit ? 7 - x % 8 : x % 8;
                    g.bits[static_cast<size_t>(y) * g.width + x] = (row[byte] >> bit) & 1;
                }
            }
        }
    }
    {
        auto [t, format] = open(PCF_BDF_ENCODINGS);
        (void)format;
        // The file stores the range of the second byte before that of the first. The declarators
        // are evaluated in order, so the reads follow the file.
        int min2 = t.i16(), max2 = t.i16(), min1 = t.i16(), max1 = t.i16();
        t.i16();  // default char
        for (int b1 = min1; b1 <= max1; ++b1)
            for (int b2 = min2; b2 <= max2; ++b2) {
                // Each code in the range has an entry, even one without a glyph, so the read must
                // come before the test. Without the cast 0xFFFF would turn into -1, pass both
                // checks and index before the first glyph.
                int idx = static_cast<uint16_t>(t.i16());
                if (idx != 0xFFFF && idx < static_cast<int>(glyphs.size()))
                    font.byEncoding[static_cast<unsigned>(b1 << 8 | b2)] = glyphs[idx];
            }
    }
    return font;
}

// TrueType fonts with embedded bitmaps (EBLC/EBDT, as in Misaki): the first strike, glyphs by
// Unicode through the cmap. Index formats 1 and 2, image formats 2 and 5 (bit-aligned), which is
// what such fonts use.
PcfFont readSbitTtf(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> d;
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    // Here reads go by absolute file offset rather than through a cursor, and this check is what
    // turns a bad offset into an error.
    auto need = [&](size_t at, size_t len) {
        if (at + len > d.size()) throw std::runtime_error(path + ": truncated");
    };
    // The comma operator runs the check before the byte is touched. The wider readers work the
    // same way and are big-endian, as TrueType files are.
    auto u8 = [&](size_t at) { return need(at, 1), d[at]; };
    auto s8 = [&](size_t at) { return static_cast<int8_t>(u8(at)); };
    auto u16 = [&](size_t at) { return need(at, 2), static_cast<unsigned>(d[at] << 8 | d[at + 1]); };
    auto u32 = [&](size_t at) { return need(at, 4), static_cast<uint32_t>(d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3]); };

    std::map<std::string, size_t> tables;
    for (unsigned i = 0, count = u16(4); i < count; ++i) {
        // The table directory starts at byte 12 with 16 bytes per record: the tag comes first and
        // the table's file offset is at byte 8.
        size_t rec = 12 + 16 * i;
        need(rec, 16);
        tables[std::string(reinterpret_cast<const char*>(&d[rec]), 4)] = u32(rec + 8);
    }
    for (const char* t : {"cmap", "EBLC", "EBDT"})
        if (!tables.count(t)) throw std::runtime_error(path + ": no " + t + " table");

    // cmap: Unicode BMP (format 4) or full (format 12) subtable.
    std::map<unsigned, std::vector<char32_t>> byGlyph;
    size_t cmap = tables["cmap"];
    size_t best = 0;
    unsigned bestFormat = 0;
    for (unsigned i = 0, count = u16(cmap + 2); i < count; ++i) {
        unsigned platform = u16(cmap + 4 + 8 * i), encoding = u16(cmap + 6 + 8 * i);
        size_t sub = cmap + u32(cmap + 8 + 8 * i);
        unsigned format = u16(sub);
        bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        // Format 12 wins over format 4 whichever comes first in the file; between two subtables of
        // the same format the later one is kept.
        if (unicode && (format == 12 || (format == 4 && bestFormat != 12))) best = sub, bestFormat = format;
    }
    if (!bestFormat) throw std::runtime_error(path + ": no Unicode cmap");
    if (bestFormat == 4) {
        // The field holds twice the number of segments.
        unsigned segs = u16(best + 6) / 2;
        // Four parallel arrays of 16-bit values. The extra 2 steps over a padding word between the
        // end codes and the start codes.
        size_t ends = best + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        for (unsigned sgi = 0; sgi < segs; ++sgi) {
            unsigned start = u16(starts + 2 * sgi), end = u16(ends + 2 * sgi), delta = u16(deltas + 2 * sgi);
            unsigned range = u16(ranges + 2 * sgi);
            // 0xFFFF closes the segment list and is not a character to map.
            for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
                // A nonzero range offset is in bytes and counts from its own slot in the ranges
                // array, so that slot's address is part of the sum. With a zero offset the
                // character code itself is the starting value.
                unsigned gid = range ? u16(ranges + 2 * sgi + range + 2 * (c - start)) : c;
                // Zero means no glyph. It has to be caught before the delta is added, which would
                // turn it into some other glyph's number.
                if (range && gid == 0) continue;
                // The delta works modulo 65536: code 0x20 with delta 0xFFE3 gives 0x10003, which
                // is glyph 3.
                gid = (gid + delta) & 0xFFFF;
                // Stored from glyph to characters because the bitmaps are walked by glyph number;
                // several characters may share one glyph, hence the list.
                if (gid) byGlyph[gid].push_back(c);
            }
        }
    } else {
        for (uint32_t g = 0, groups = u32(best + 12); g < groups; ++g) {
            uint32_t start = u32(best + 16 + 12 * g), end = u32(best + 20 + 12 * g), gid = u32(best + 24 + 12 * g);
            // Consecutive codes in a group map to consecutive glyphs. The 0x10FFFF limit also
            // stops c from wrapping round when end is the largest 32-bit value.
            for (uint32_t c = start; c <= end && c <= 0x10FFFF; ++c) byGlyph[gid + (c - start)].push_back(c);
        }
    }

    size_t eblc = tables["EBLC"], ebdt = tables["EBDT"];
    if (u32(eblc + 4) < 1) throw std::runtime_error(path + ": no bitmap strike");
    size_t strike = eblc + 8;
    PcfFont font;
    font.ascent = s8(strike + 16);
    // The descender is stored as a signed height, negative below the baseline, while PcfFont wants
    // a count of rows: -1 becomes 1.
    font.descent = -s8(strike + 17);
    size_t array = eblc + u32(strike);
    // Expects g.width and g.height to be set. The pixels run on from row to row without padding,
    // so a row can start inside a byte: at width 7, the first pixel of the second row is the last
    // bit of the first byte.
    auto bits = [&](Glyph& g, size_t at) {
        g.bits.assign(static_cast<size_t>(g.width) * g.height, 0);
        need(at, (static_cast<size_t>(g.width) * g.height + 7) / 8);
        for (int i = 0; i < g.width * g.height; ++i) g.bits[static_cast<size_t>(i)] = (d[at + i / 8] >> (7 - i % 8)) & 1;
    };
    // Index subtables cover ranges of glyph numbers. Each 8-byte entry gives the first and last
    // glyph and the subtable's offset, counted from the start of this array.
    for (uint32_t k = 0, subs = u32(strike + 8); k < subs; ++k) {
        unsigned first = u16(array + 8 * k), last = u16(array + 8 * k + 2);
        size_t sub = array + u32(array + 8 * k + 4);
        unsigned indexFormat = u16(sub), imageFormat = u16(sub + 2);
        size_t image = ebdt + u32(sub + 4);
        for (unsigned gid = first; gid <= last; ++gid) {
            Glyph g;
            size_t at;
            if (indexFormat == 1 && imageFormat == 2) {
                // There is one more offset than there are glyphs, so the last glyph also has a
                // next one. Equal offsets mean that the glyph has no image.
                size_t off = u32(sub + 8 + 4 * (gid - first)), next = u32(sub + 8 + 4 * (gid - first + 1));
                if (next == off) continue;  // no image
                at = image + off;
                g.height = u8(at), g.width = u8(at + 1), g.left = s8(at + 2), g.ascent = s8(at + 3), g.advance = u8(at + 4);
                // In this image format five bytes of metrics precede the pixels.
                at += 5;
            } else if (indexFormat == 2 && imageFormat == 5) {
                // In this index format all glyphs of the range share one image size and one
                // metrics record, so positions are computed: with size 8 the third glyph's image
                // is 16 bytes in.
                size_t size = u32(sub + 8), m = sub + 12;
                g.height = u8(m), g.width = u8(m + 1), g.left = s8(m + 2), g.ascent = s8(m + 3), g.advance = u8(m + 4);
                at = image + size * (gid - first);
            } else {
                throw std::runtime_error(path + ": bitmap index format " + std::to_string(indexFormat) + "/" +
                                         std::to_string(imageFormat) + " is not supported");
            }
            bits(g, at);
            auto it = byGlyph.find(gid);
            // A glyph no character maps to is left out; one that serves several characters is
            // copied under each of them.
            if (it == byGlyph.end()) continue;
            for (char32_t c : it->second) font.byEncoding[c] = g;
        }
    }
    return font;
}

// JIS X 0208 row/cell -> Unicode through the C library's EUC-JP tables (and the Microsoft
// variant for the few characters Windows-made text writes differently, such as ～ and －).
class JisConverter {
public:
    // A failed iconv_open leaves the object built but unusable, which ok() reports. Naming the
    // byte order in UTF-32LE keeps a byte order mark out of the output.
    explicit JisConverter(const char* charset) : _cd(iconv_open("UTF-32LE", charset)) {}
    ~JisConverter() {
        if (ok()) iconv_close(_cd);
    }
    // The object owns the iconv handle, and a copy would close it a second time.
    JisConverter(const JisConverter&) = delete;
    JisConverter& operator=(const JisConverter&) = delete;
    bool ok() const { return _cd != reinterpret_cast<iconv_t>(-1); }
    char32_t operator()(unsigned jis) const;

private:
    iconv_t _cd;
};

// Returns 0 for a code the charset can't convert, and also when the converter never opened, so the
// optional Microsoft variant needs no separate check by the caller.
char32_t JisConverter::operator()(unsigned jis) const {
    if (!ok()) return 0;
    iconv_t cd = _cd;
    // Returns the handle to its initial state, so an earlier failed conversion can't affect this
    // one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // EUC-JP is the JIS code with the high bit set in both bytes: 0x2422 becomes A4 A2, which
    // converts to U+3042.
    char in[2] = {static_cast<char>((jis >> 8) | 0x80), static_cast<char>((jis & 0xFF) | 0x80)};
    uint8_t out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    size_t rc = iconv(cd, &ip, &il, &op, &ol);
    // Four of the eight output bytes must be left, meaning exactly one character came out.
    if (rc == static_cast<size_t>(-1) || ol != 4) return 0;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// The font file: header, two-level index, glyph table and atlas rows (see BitmapFont.hpp).
void writeFontFile(const std::string& path, ke::FontFileHeader h, const std::map<char32_t, uint16_t>& index,
                   const std::vector<ke::Glyph>& glyphs, const std::vector<uint8_t>& pix) {
    // The high byte of a code point picks an entry in top, which names a block of 256 glyph
    // numbers; the low byte picks within it. U+3042 is entry 0x42 of the block named by top[0x30].
    // Code points must not exceed 0xFFFF, or top would be overrun.
    std::vector<uint16_t> top(256, ke::NO_GLYPH), blocks;
    for (auto& [cp, glyph] : index) {
        uint16_t& b = top[cp >> 8];
        if (b == ke::NO_GLYPH) {
            // The new block's number is taken before the resize that appends it. Pages without
            // characters get no block.
            b = static_cast<uint16_t>(blocks.size() / 256);
            blocks.resize(blocks.size() + 256, ke::NO_GLYPH);
        }
        blocks[size_t{b} * 256 + (cp & 0xFF)] = glyph;
    }
    h.blockCount = static_cast<uint16_t>(blocks.size() / 256);
    h.glyphCount = static_cast<uint32_t>(glyphs.size());
    // Eight pixels to a byte with the leftmost in the top bit: a width of 2048 takes 256 bytes a
    // row.
    const int rowBytes = (h.atlasW + 7) / 8;
    std::vector<uint8_t> atlas(static_cast<size_t>(rowBytes) * h.atlasH, 0);
    for (int y = 0; y < h.atlasH; ++y)
        for (int x = 0; x < h.atlasW; ++x)
            if (pix[static_cast<size_t>(y) * h.atlasW + x]) atlas[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x & 7);

    FILE* f = std::fopen(path.c_str(), "wb");
    // Testing f here lets a failed open end in the same error as a failed write.
    auto put = [&](const void* data, size_t bytes) { return f && std::fwrite(data, 1, bytes, f) == bytes; };
    // The order of these writes is the layout of the file, and the chain stops at the first
    // failure.
    bool ok = put(&h, sizeof h) && put(top.data(), top.size() * 2) && put(blocks.data(), blocks.size() * 2) &&
              put(glyphs.data(), glyphs.size() * sizeof(ke::Glyph)) && put(atlas.data(), atlas.size());
    // Buffered data may not reach the disk until fclose, so its result counts as well. The file is
    // closed even when a write failed.
    if ((f && std::fclose(f) != 0) || !ok) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, name, full, latin, kana, ttf;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--name") name = argv[i + 1];
        else if (a == "--full") full = argv[i + 1];
        else if (a == "--latin") latin = argv[i + 1];
        else if (a == "--kana") kana = argv[i + 1];
        else if (a == "--ttf") ttf = argv[i + 1];
    }
    if (out.empty() || name.empty() || ((full.empty() || latin.empty()) && ttf.empty())) {
        std::fprintf(stderr, "usage: fontbake --out DIR --name NAME --full K.pcf.gz --latin A.pcf.gz [--kana R.pcf.gz]\n"
                             "       fontbake --out DIR --name NAME --ttf EMBEDDED_BITMAPS.ttf\n");
        return 2;
    }
    try {
        // Points into the glyph maps of the fonts declared below, which therefore live outside the
        // branches and must not change once glyphs are chosen.
        std::map<char32_t, const Glyph*> chosen;
        std::map<char32_t, char32_t> aliases;  // extra codepoint -> codepoint drawn with the same glyph
        PcfFont fullFont, latinFont, kanaFont;
        int ascent = 0, descent = 0;
        if (!ttf.empty()) {
            fullFont = readSbitTtf(ttf);
            ascent = fullFont.ascent, descent = fullFont.descent;
            for (auto& [cp, g] : fullFont.byEncoding)
                if (cp >= 0x20) chosen[cp] = &g;
        } else {
            fullFont = readPcf(full), latinFont = readPcf(latin);
            // Taking the larger ascent and descent gives both fonts one common baseline and line
            // height.
            ascent = std::max(fullFont.ascent, latinFont.ascent);
            descent = std::max(fullFont.descent, latinFont.descent);
            // ASCII and Latin-1 from the half-width font.
            for (auto& [enc, g] : latinFont.byEncoding)
                if ((enc >= 0x20 && enc < 0x7F) || (enc >= 0xA0 && enc <= 0xFF)) chosen[enc] = &g;
            JisConverter eucJp("EUC-JP"), eucJpMs("EUC-JP-MS");
            if (!eucJp.ok()) throw std::runtime_error("the C library has no EUC-JP converter");
            // Full-width JIS X 0208 wins over Latin-1 for the symbols both have (× ° ± §...).
            for (auto& [enc, g] : fullFont.byEncoding) {
                char32_t cp = eucJp(enc);
                char32_t ms = eucJpMs(enc);
                if (!cp) cp = ms;
                // Codes that don't convert are skipped, and ASCII stays with the half-width font.
                if (!cp || cp < 0x80) continue;
                chosen[cp] = &g;
                // Where the two tables disagree, the Microsoft code point becomes a second name
                // for the same glyph.
                if (ms && ms != cp) aliases[ms] = cp;
            }
            aliases[0x2014] = 0x2015;  // EM DASH written for the JIS horizontal bar
            // Half-width katakana (JIS X 0201 0xA1..0xDF -> U+FF61..U+FF9F).
            if (!kana.empty()) {
                kanaFont = readPcf(kana);
                // The offset is constant: 0xB1 becomes U+FF71.
                for (auto& [enc, g] : kanaFont.byEncoding)
                    if (enc >= 0xA1 && enc <= 0xDF) chosen[0xFF61 + (enc - 0xA1)] = &g;
            }
        }
        // Must come before the alias pass, which drops aliases whose target is no longer chosen.
        std::erase_if(chosen, [](auto& c) { return c.first > 0xFFFF; });  // the game indexes the BMP only
        // An alias also goes if its own code point already has a glyph. Requiring a chosen target
        // is what lets index.at() succeed later.
        for (auto it = aliases.begin(); it != aliases.end();)
            it = (it->first > 0xFFFF || chosen.count(it->first) || !chosen.count(it->second)) ? aliases.erase(it) : std::next(it);

        // Shelf packing in codepoint order: rows as tall as the font, glyphs side by side.
        const int atlasW = 2048;
        int rowH = ascent + descent;
        // One glyph may be taller than the nominal line, and rows lower than it would overlap in
        // the atlas.
        for (auto& [cp, g] : chosen) rowH = std::max(rowH, g->height);
        struct Placed {
            char32_t cp;
            const Glyph* g;
            int x, y;
        };
        std::vector<Placed> placed;
        int x = 0, y = 0;
        for (auto& [cp, g] : chosen) {
            // Starts a new row when the glyph would cross the right edge: 128 glyphs of width 16
            // fill 2048 exactly, and the next one wraps.
            if (g->width > 0 && x + g->width > atlasW) x = 0, y += rowH;
            placed.push_back({cp, g, x, y});
            x += g->width;
        }
        int atlasH = y + rowH;
        std::vector<uint8_t> pix(static_cast<size_t>(atlasW) * atlasH, 0);
        for (auto& p : placed)
            for (int gy = 0; gy < p.g->height; ++gy)
                for (int gx = 0; gx < p.g->width; ++gx)
                    if (p.g->bits[static_cast<size_t>(gy) * p.g->width + gx])
                        pix[static_cast<size_t>(p.y + gy) * atlasW + p.x + gx] = 1;

        // One glyph entry a placed glyph, in codepoint order; an alias shares its glyph's entry.
        auto fit = [](int v, int lo, int hi) {
            // Fails instead of letting the narrowing casts below silently change a value.
            if (v < lo || v > hi) throw std::runtime_error("a glyph's metrics do not fit the font file");
            return v;
        };
        // The name must leave at least one zero byte after it in the header field. The glyph limit
        // keeps the highest glyph number below the NO_GLYPH marker.
        if (name.size() >= sizeof(ke::FontFileHeader::name) || atlasH > 0xFFFF || placed.size() > ke::NO_GLYPH)
            throw std::runtime_error("too big for a font file");
        std::vector<ke::Glyph> glyphs;
        std::map<char32_t, uint16_t> index;
        for (auto& p : placed) {
            index[p.cp] = static_cast<uint16_t>(glyphs.size());
            // The vertical offset runs from the top of the line to the top of the bitmap: with a
            // font ascent of 14 and a glyph ascent of 10, the glyph starts 4 rows down.
            glyphs.push_back({static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y), static_cast<uint8_t>(fit(p.g->width, 0, 255)),
                              static_cast<uint8_t>(fit(p.g->height, 0, 255)), static_cast<int8_t>(fit(p.g->left, -128, 127)),
                              static_cast<int8_t>(fit(ascent - p.g->ascent, -128, 127)), static_cast<uint8_t>(fit(p.g->advance, 0, 255))});
        }
        for (auto& [from, to] : aliases) index[from] = index.at(to);
        // Zero-initialised, so the unused end of the name is zeros. writeFontFile fills in the
        // block and glyph counts.
        ke::FontFileHeader h{};
        std::memcpy(h.magic, ke::FONT_FILE_MAGIC, sizeof h.magic);
        h.pixelSize = static_cast<uint16_t>(fit(ascent + descent, 1, 0xFFFF));
        h.ascent = static_cast<uint16_t>(fit(ascent, 0, 0xFFFF));
        h.descent = static_cast<uint16_t>(fit(descent, 0, 0xFFFF));
        h.atlasW = static_cast<uint16_t>(atlasW);
        h.atlasH = static_cast<uint16_t>(atlasH);
        std::memcpy(h.name, name.data(), name.size());
        writeFontFile(out + "/" + name + ".font", h, index, glyphs, pix);
        std::printf("fontbake: %s: %d px, %zu glyphs (+%zu aliases), atlas %dx%d\n", name.c_str(), ascent + descent, placed.size(),
                    aliases.size(), atlasW, atlasH);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontbake: %s\n", e.what());
        return 1;
    }
    return 0;
}
