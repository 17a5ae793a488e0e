#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/text/BitmapFont.hpp"
#include "engine/text/Utf8.hpp"
#include "TextTestSupport.hpp"

using namespace ke;
namespace fs = std::filesystem;

TEST(BakedFont, HasJapaneseAndAsciiAtEverySize) {
    for (int px : {12, 14, 16}) {
        const BitmapFont& f = bakedFont(px);
        EXPECT_EQ(f.pixelSize(), px);
        // JIS X 0208 is 6879 characters; with ASCII and half-width kana the font has over 7000.
        EXPECT_GT(f.glyphCount(), 7000) << px;
        for (char32_t c = 0x20; c < 0x7F; ++c) {
            ASSERT_TRUE(f.has(c)) << px << " px lacks ASCII " << static_cast<int>(c);
            EXPECT_EQ(f.advance(c), px / 2);
        }
        for (char32_t c : std::u32string(U"ぁあんァアンヴヶ一丁亜腕熙々〆ー、。「」『』（）！？０９ＡＺａｚ…―〜～－￥　ｱﾝ"))
            EXPECT_TRUE(f.has(c)) << px << " px lacks U+" << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(f.advance(U'あ'), px);
        EXPECT_EQ(f.advance(U'ｱ'), px / 2);
        EXPECT_FALSE(f.has(U'😀'));
    }
}

TEST(BakedFont, MisakiEightPixelsOnRequestOnly) {
    bakedFont(16);
    const BitmapFont* m = TextSystem::instance().font(8);
    ASSERT_NE(m, nullptr) << "no misaki8 font baked";
    EXPECT_GT(m->glyphCount(), 7000);
    for (char32_t c : std::u32string(U"あ見「」！１A"))
        EXPECT_TRUE(m->has(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(m->advance(U'あ'), 8);
    EXPECT_EQ(m->advance(U'A'), 4);
    // 32 window px is 8 x 4 as well as 16 x 2: by size the Shinonome font is taken.
    EXPECT_EQ(TextSystem::instance().pickScale(64, 0.5f).font->pixelSize(), 16);
    TextScale forced = TextSystem::instance().pickScale(64, 0.5f, 8);
    EXPECT_EQ(forced.font, m);
    EXPECT_EQ(forced.multiple, 4);
}

TEST(BakedFont, GlyphBitmapsAreUpright) {
    // "一" is one horizontal stroke: its inked pixels sit on one or two rows near the middle.
    // "｜" (full-width vertical line) is the same turned: one or two columns.
    const BitmapFont& f = bakedFont(16);
    auto inkRowsAndCols = [&](char32_t c) {
        const Glyph* g = f.find(c);
        std::set<int> rows, cols;
        for (int y = 0; y < g->h; ++y)
            for (int x = 0; x < g->w; ++x)
                if (f.inked(g->x + x, g->y + y)) rows.insert(y), cols.insert(x);
        return std::pair{rows, cols};
    };
    auto [r1, c1] = inkRowsAndCols(U'一');
    EXPECT_LE(r1.size(), 2u);
    EXPECT_GE(c1.size(), 12u);
    EXPECT_GT(*r1.begin(), 3);
    EXPECT_LT(*r1.rbegin(), 12);
    auto [r2, c2] = inkRowsAndCols(U'｜');
    EXPECT_LE(c2.size(), 2u);
    EXPECT_GE(r2.size(), 12u);
    auto [rs, cs] = inkRowsAndCols(U' ');
    EXPECT_TRUE(rs.empty());
}

namespace {

// Every character of the text files the game shows: dialogue scripts and speaker names, master
// data (hints), and
// the string literals of the game's code (UI labels). Maps each missing character to a file.
void collect(const fs::path& file, std::map<char32_t, std::string>& seen, bool literalsOnly) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    if (literalsOnly) {
        // The contents of "..." on each line (comments and identifiers are not drawn).
        std::string lit;
        bool inside = false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\n') inside = false;
            else if (c == '\\' && inside && i + 1 < text.size()) ++i;
            else if (c == '"') inside = !inside;
            else if (inside) lit.push_back(c);
        }
        text = lit;
    }
    for (char32_t c : utf8::decode(text))
        if (c >= 0x20 && c != 0x7F && !seen.count(c)) seen[c] = file.filename().string();
}

}  // namespace

TEST(BakedFont, HasEveryGlyphTheGameShows) {
    const fs::path assets = KESTRUNE_ASSETS_SOURCE;
    const fs::path game = fs::path(KESTRUNE_REPO_ROOT) / "game";
    std::map<char32_t, std::string> seen;
    int files = 0;
    auto scan = [&](const fs::path& dir, std::initializer_list<const char*> exts, bool literals) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return;
        for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
            if (!e.is_regular_file()) continue;
            for (const char* x : exts)
                if (e.path().extension() == x) {
                    collect(e.path(), seen, literals);
                    ++files;
                }
        }
    };
    scan(assets / "dialogue", {".yarn", ".json"}, false);  // scripts and the speakers' names
    scan(assets / "master", {".json"}, false);
    scan(game, {".cpp", ".hpp"}, true);
    // The lines the say dialog is known to show, whatever has been written so far.
    for (const char* s : {"見張りの兵士に見つかってしまった", "「牢屋のカギ」を手に入れた！", "１回目"})
        for (char32_t c : utf8::decode(s)) seen.emplace(c, "(sample)");

    for (int px : {12, 14, 16}) {
        const BitmapFont& f = bakedFont(px);
        std::string missing;
        for (auto& [c, where] : seen)
            if (!f.has(c)) {
                char buf[24];
                std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
                std::string ch;
                utf8::append(ch, c);
                missing += buf + ch + " (" + where + ")\n";
            }
        EXPECT_TRUE(missing.empty()) << "the " << px << " px font lacks, in " << files << " files scanned:\n" << missing;
    }
    RecordProperty("files_scanned", files);
    RecordProperty("distinct_characters", static_cast<int>(seen.size()));
}

TEST(TextScale, PicksTheClosestWholeMultiple) {
    bakedFont(16);
    struct Case {
        float size, scale;
        int force;
        int font, multiple;
    } cases[] = {
        {64, 0.5f, 0, 16, 2},      // 640 x 960 window: 32 window px
        {64, 1.0f, 0, 16, 4},      // 1280 x 1920
        {64, 0.84375f, 0, 14, 4},  // 1080 x 1620: 54 px, 14 x 4 = 56 is closest
        {48, 0.5f, 0, 12, 2},
        {56, 0.84375f, 0, 16, 3},  // 47.25 px: 12 x 4 and 16 x 3 tie, the bigger font wins
        {32, 0.5f, 0, 16, 1},
        {8, 0.5f, 0, 12, 1},       // never below one window pixel per font pixel
        {64, 0.5f, 12, 12, 3},     // a forced font still gets the closest multiple
    };
    for (const Case& c : cases) {
        TextScale s = TextSystem::instance().pickScale(c.size, c.scale, c.force);
        ASSERT_NE(s.font, nullptr);
        EXPECT_EQ(s.font->pixelSize(), c.font) << c.size << " at " << c.scale;
        EXPECT_EQ(s.multiple, c.multiple) << c.size << " at " << c.scale;
        EXPECT_FLOAT_EQ(s.referencePixel, c.multiple / c.scale);
    }
}

TEST(TextMeasure, SizesInReferencePixels) {
    bakedFont(16);
    // The renderer is not open: its reference scale is that of a 640 x 960 window (0.5), so a
    // 64 reference-pixel line is the 16 px font at 2 window pixels = 4 reference pixels a font pixel.
    const Renderer& r = Renderer::instance();
    ASSERT_FLOAT_EQ(r.referenceScale(), 0.5f);
    TextStyle style;
    style.size = 64;
    style.lineSpacing = 0.25f;  // 4 font pixels
    EXPECT_EQ(measureText(r, "あいう", style).x, 3 * 16 * 4);
    EXPECT_EQ(measureText(r, "あいう", style).y, 16 * 4);
    EXPECT_EQ(measureText(r, "ab\nあいう", style).y, (16 + 4 + 16) * 4);
    // Wrapped at 200 reference pixels = 50 font pixels: three full-width characters a line.
    Vec2 wrapped = measureText(r, "あいうえおかき", style, 200);
    EXPECT_EQ(wrapped.x, 3 * 16 * 4);
    EXPECT_EQ(wrapped.y, (3 * 16 + 2 * 4) * 4);
    EXPECT_EQ(TextSystem::instance().layout("あいうえおかき", style, 200, r).lineTexts(),
              (std::vector<std::string>{"あいう", "えおか", "き"}));
}

TEST(TextMeasure, CaretPositionsFollowTheDrawnLayout) {
    bakedFont(16);
    const Renderer& r = Renderer::instance();
    TextSystem& t = TextSystem::instance();
    TextStyle style;
    style.size = 64;  // 4 reference px a font pixel; lines 16 + 4 font px apart
    struct Case {
        const char* text;
        Rect box;
        TextAlign align;
        int index;
        Vec2 at;
    } cases[] = {
        {"あい", {100, 100, 0, 0}, TextAlign::Left, 0, {100, 100}},
        {"あい", {100, 100, 0, 0}, TextAlign::Left, 2, {228, 100}},       // after the last glyph
        {"あい", {0, 100, 1280, 0}, TextAlign::Center, 0, {576, 100}},
        {"あい", {0, 100, 1280, 0}, TextAlign::Center, 2, {704, 100}},
        {"あいうえおかき", {100, 100, 200, 0}, TextAlign::Left, 3, {100, 180}},  // first of line 2
        {"あいうえおかき", {100, 100, 200, 0}, TextAlign::Left, 7, {164, 260}},  // end of line 3
        {"あいうえおかき", {100, 100, 200, 0}, TextAlign::Left, 99, {164, 260}},
    };
    for (const Case& c : cases) {
        style.align = c.align;
        Vec2 p = t.caretPosition(r, c.text, c.box, style, c.index);
        EXPECT_FLOAT_EQ(p.x, c.at.x) << c.text << " #" << c.index;
        EXPECT_FLOAT_EQ(p.y, c.at.y) << c.text << " #" << c.index;
    }
}

// Font files: found by their headers, mapped and checked when first used.
// A folder of its own per test and process: CTest runs tests side by side.
static fs::path scratchFolder(const char* test) {
    return fs::temp_directory_path() / ("kestrune_font_" + std::string(test) + "_" + std::to_string(::getpid()));
}

static std::vector<uint8_t> bakedFile(const char* name) {
    std::ifstream in(fs::path(KESTRUNE_ASSETS_BUILD) / "fonts" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

static void writeFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(FontFiles, ADamagedFontFileIsRefusedWithOneErrorNamingIt) {
    const std::vector<uint8_t> good = bakedFile("shinonome12.font");
    FontFileHeader h;
    ASSERT_GE(good.size(), sizeof h);
    std::memcpy(&h, good.data(), sizeof h);
    const size_t blocksAt = sizeof h + 512, glyphsAt = blocksAt + h.blockCount * 512u;
    auto u16At = [](std::vector<uint8_t>& d, size_t at) -> uint16_t& { return *reinterpret_cast<uint16_t*>(&d[at]); };
    // Where the entries of あ (U+3042) lie: its block number, its glyph number, its glyph.
    auto blockOfA = [&](std::vector<uint8_t>& d) -> uint16_t& { return u16At(d, sizeof h + 2 * 0x30); };
    auto glyphNumberOfA = [&](std::vector<uint8_t>& d) -> uint16_t& { return u16At(d, blocksAt + blockOfA(d) * 512u + 2 * 0x42); };
    auto glyphOfA = [&](std::vector<uint8_t>& d) { return reinterpret_cast<Glyph*>(&d[glyphsAt + glyphNumberOfA(d) * sizeof(Glyph)]); };

    struct Case {
        const char* damage;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* complaint;  // part of the error; null: the file is sound
    } cases[] = {
        {"none", [](auto&) {}, nullptr},
        {"truncated header", [](auto& d) { d.resize(40); }, "too short"},
        {"another version", [](auto& d) { d[7] ^= 1; }, "not a font file of this version"},
        {"pixel size", [&](auto& d) { ++u16At(d, offsetof(FontFileHeader, pixelSize)); }, "pixel size"},
        {"truncated atlas", [](auto& d) { d.pop_back(); }, "bytes where its counts make"},
        {"block past the blocks", [&](auto& d) { blockOfA(d) = h.blockCount; }, "names block"},
        {"glyph past the glyphs", [&](auto& d) { glyphNumberOfA(d) = static_cast<uint16_t>(h.glyphCount); }, "names glyph"},
        {"glyph right of the atlas", [&](auto& d) { glyphOfA(d)->x = static_cast<uint16_t>(h.atlasW - glyphOfA(d)->w + 1); }, "outside the atlas"},
        {"glyph below the atlas", [&](auto& d) { glyphOfA(d)->y = static_cast<uint16_t>(h.atlasH - glyphOfA(d)->h + 1); }, "outside the atlas"},
        {"more glyphs than an index numbers",
         [](auto& d) {
             uint32_t n = 0x10000;
             std::memcpy(&d[offsetof(FontFileHeader, glyphCount)], &n, sizeof n);
         },
         "more glyphs"},
    };
    fs::path dir = scratchFolder("damaged");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "shinonome12.font").string();
    std::vector<std::string> errors;
    Log::setQuiet(true);
    Log::setListener([&](const std::string& text, bool isError) {
        if (isError) errors.push_back(text);
    });
    struct Unlisten {
        ~Unlisten() { Log::setListener(nullptr); }
    } unlisten;  // also when an assertion ends the test early
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.apply(bytes);
        writeFile(path, bytes);
        errors.clear();
        auto font = BitmapFont::load(path);
        if (!c.complaint) {
            ASSERT_NE(font, nullptr) << "the undamaged copy";
            EXPECT_TRUE(font->has(U'あ'));
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_EQ(font, nullptr) << c.damage;
        ASSERT_EQ(errors.size(), 1u) << c.damage;
        EXPECT_NE(errors[0].find(path), std::string::npos) << c.damage << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.complaint), std::string::npos) << c.damage << ": " << errors[0];
    }
    fs::remove_all(dir);
}

TEST(FontFiles, AFontThatCannotBeReadIsPassedOverWhenFirstNeeded) {
    fs::path dir = scratchFolder("unreadable");
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(KESTRUNE_ASSETS_BUILD) / "fonts/shinonome12.font", dir / "shinonome12.font");
    std::vector<uint8_t> cut = bakedFile("shinonome16.font");
    cut.resize(cut.size() / 2);  // its header says 16 px, its atlas is cut short
    writeFile(dir / "shinonome16.font", cut);
    std::ofstream(dir / "notes.font") << "no header here\n";
    Log::setQuiet(true);
    int errors = Log::errorCount();
    TextSystem& t = TextSystem::instance();
    ASSERT_TRUE(t.loadFonts(dir.string()));
    EXPECT_EQ(Log::errorCount(), errors + 1) << "the file without a header";
    EXPECT_EQ(t.fontSizes(), (std::vector<int>{12, 16})) << "found by their headers alone";
    // 32 window pixels: 16 x 2 would be exact, but that font cannot be read; 12 x 3 is next best.
    TextScale s = t.pickScale(64, 0.5f);
    ASSERT_NE(s.font, nullptr);
    EXPECT_EQ(s.font->pixelSize(), 12);
    EXPECT_EQ(s.multiple, 3);
    EXPECT_EQ(Log::errorCount(), errors + 2) << "the cut font, once";
    EXPECT_EQ(t.fontSizes(), (std::vector<int>{12}));
    EXPECT_EQ(t.font(16), nullptr);
    EXPECT_EQ(Log::errorCount(), errors + 2);
    ASSERT_TRUE(t.loadFonts(KESTRUNE_ASSETS_BUILD "/fonts"));  // the other tests' fonts again
    fs::remove_all(dir);
}
