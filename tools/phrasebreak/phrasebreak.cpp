// phrasebreak: the phrase table of the game's written text, made at build time.
//
//   phrasebreak texts --out FILE [--master DATA.json]... [--map ROOM.tmj]... SCRIPT.yarn...
//       every paragraph the player reads in the scripts' lines and options (speaker names and
//       markup taken off, as the say dialog shows them), in the texts of the master data's
//       entries (the hints' titles and contents, the items' names and descriptions) and in the
//       lines the maps give their closed ways, one a line, sorted, each once. Lines that put values into their text are left out: their
//       text is known only when they are said.
//   phrasebreak phrases --texts FILE --tokens FILE --out FILE
//       reads MeCab's analysis of the texts file (its default output: a word a line, "surface TAB
//       features", EOS after each input line) and writes each paragraph cut into phrases: a word
//       with the particles, endings and dependent words that follow it; tabs between phrases.
//
// The segmenter runs only while the game is built; nothing of it is linked into the game.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/dialogue/Functions.hpp"
#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Program.hpp"
#include "engine/text/TextLayout.hpp"
#include "engine/text/Utf8.hpp"

namespace dlg = ke::dialogue;

namespace {

int usage(const std::string& why) {
    std::cerr << "phrasebreak: " << why << "\n"
              << "usage: phrasebreak texts --out FILE [--master DATA.json]... [--map ROOM.tmj]... SCRIPT.yarn...\n"
              << "       phrasebreak phrases --texts FILE --tokens FILE --out FILE\n";
    return 2;
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(s);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Paragraphs worth cutting: not empty, no tab (the table's separator), some Japanese in them.
void addParagraphs(std::set<std::string>& out, const std::string& text) {
    for (const std::string& p : splitLines(text)) {
        if (p.empty() || p.find('\t') != std::string::npos) continue;
        bool japanese = false;
        for (char32_t c : ke::utf8::decode(p)) japanese = japanese || c >= 0x3000;
        if (japanese) out.insert(p);
    }
}

// What the say dialog shows of a line: its plain text without the speaker's "Name: ".
std::string shownText(const dlg::Text& text) {
    auto marked = dlg::parseMarkup(text.staticText()).marked;
    for (const auto& a : marked.attributes)
        if (a.name == "character" && a.property("name")) {
            // The written-out form names where the body starts.
            std::u32string u = ke::utf8::decode(marked.text);
            size_t at = std::min(u.size(), static_cast<size_t>(a.position + a.length));
            return ke::utf8::encode(u.substr(at));
        }
    return dlg::splitSpeaker(marked.text).body;
}

// Parses a script. The game adds functions of its own to the language (story tests such as
// has_item); only the text matters here, so each function the parser does not know is declared
// for the next try, a truth value of as many arguments as the script gives it.
dlg::ParseResult parseScript(const std::string& path) {
    std::map<std::string, size_t> arity;
    dlg::FunctionLibrary library;
    for (int attempt = 0;; ++attempt) {
        dlg::ParseOptions options;
        options.functions = &library;
        dlg::ParseResult result = dlg::parseFile(path, options);
        if (result || attempt == 4) return result;
        bool learned = false;
        for (const dlg::Error& e : result.errors) {
            static const std::regex unknown("^unknown function ([^ (]+)\\(\\)$"), takes("^([^ (]+)\\(\\) takes [0-9]+ arguments?, not ([0-9]+)$");
            std::smatch m;
            if (std::regex_match(e.message, m, unknown) && !arity.count(m[1])) arity[m[1]] = 1, learned = true;
            else if (std::regex_match(e.message, m, takes) && arity.count(m[1])) arity[m[1]] = std::stoul(m[2]), learned = true;
        }
        if (!learned) return result;
        library = dlg::FunctionLibrary{};
        for (const auto& [name, n] : arity)
            library.add(name, dlg::Type::Bool, std::vector<dlg::Type>(n, dlg::Type::Unknown), [](const auto&) { return dlg::Value(false); });
    }
}

// The lines a map's objects say (the ClosedLine of a way not open yet), wherever they are nested.
void addMapLines(std::set<std::string>& out, const nlohmann::json& j) {
    if (j.is_object()) {
        if (j.value("name", "") == "ClosedLine" && j.contains("value") && j["value"].is_string())
            addParagraphs(out, j["value"].get<std::string>());
        for (const auto& [key, value] : j.items()) addMapLines(out, value);
    } else if (j.is_array()) {
        for (const auto& value : j) addMapLines(out, value);
    }
}

int collectTexts(int argc, char** argv) {
    std::string out;
    std::vector<std::string> scripts, master, maps;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--master" && i + 1 < argc) master.push_back(argv[++i]);
        else if (a == "--map" && i + 1 < argc) maps.push_back(argv[++i]);
        else if (a.rfind("--", 0) == 0) return usage("unknown option " + a);
        else scripts.push_back(a);
    }
    if (out.empty()) return usage("texts needs --out");
    std::set<std::string> paragraphs;
    int failed = 0;
    for (const std::string& path : scripts) {
        auto result = parseScript(path);
        if (!result) {
            std::cerr << "phrasebreak: " << path << " does not parse:\n" << result.errorText();
            ++failed;
            continue;
        }
        for (const dlg::Node& node : result.program->nodes())
            for (const dlg::Instr& in : node.code) {
                if (in.kind == dlg::Instr::Kind::Line && in.text.isStatic()) addParagraphs(paragraphs, shownText(in.text));
                if (in.kind == dlg::Instr::Kind::Options)
                    for (const dlg::OptionItem& o : in.options)
                        if (o.text.isStatic()) addParagraphs(paragraphs, shownText(o.text));
            }
    }
    for (const std::string& path : master) {
        std::string s;
        if (!readFile(path, s)) {
            std::cerr << "phrasebreak: cannot read " << path << "\n";
            return 1;
        }
        auto j = nlohmann::json::parse(s, nullptr, false);
        if (j.is_discarded() || !j.contains("Entities") || !j["Entities"].is_array()) {
            std::cerr << "phrasebreak: " << path << " has no list of entries\n";
            return 1;
        }
        for (const auto& entry : j["Entities"])
            if (entry.is_object())
                for (const auto& [field, value] : entry.items())
                    if (value.is_string()) addParagraphs(paragraphs, value.get<std::string>());
    }
    for (const std::string& path : maps) {
        std::string s;
        nlohmann::json j;
        if (readFile(path, s)) j = nlohmann::json::parse(s, nullptr, false);
        if (j.is_null() || j.is_discarded()) {
            std::cerr << "phrasebreak: cannot read the map " << path << "\n";
            return 1;
        }
        addMapLines(paragraphs, j);
    }
    if (failed) return 1;
    std::ofstream o(out, std::ios::binary);
    for (const std::string& p : paragraphs) o << p << '\n';
    return o ? 0 : 1;
}

// --- phrases ------------------------------------------------------------------------------------

struct Word {
    std::string surface;
    std::vector<std::string> features;  // part of speech, its three subclasses, conjugation, form, base...
    const std::string& feature(size_t i) const {
        static const std::string none = "*";
        return i < features.size() ? features[i] : none;
    }
    const std::string& pos() const { return feature(0); }
    const std::string& sub() const { return feature(1); }
};

std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        size_t c = s.find(',', from);
        out.push_back(s.substr(from, c == std::string::npos ? std::string::npos : c - from));
        if (c == std::string::npos) return out;
        from = c + 1;
    }
}

bool isHiragana(char32_t c) { return c >= 0x3041 && c <= 0x309F; }
bool allHiragana(const std::string& s) {
    std::u32string u = ke::utf8::decode(s);
    return !u.empty() && std::all_of(u.begin(), u.end(), isHiragana);
}
bool endsInHiragana(const std::string& s) {
    std::u32string u = ke::utf8::decode(s);
    return !u.empty() && isHiragana(u.back());
}

// Does `w` belong to the phrase `prev` ends (rather than start a phrase of its own)?
bool joinsPhrase(const Word* before, const Word& prev, const Word& w) {
    // Where the dictionary reads a run of colloquial kana wrongly it finds words it does not know
    // (no reading: "びておっただけとはのう"), fillers and interjections ("くれたまえ" as
    // た|ま|え), single kana or a kana noun straight after a verb ("食べておる|かのう"): such a
    // run stays whole, as the rules keep it.
    const bool kanaRun = endsInHiragana(prev.surface) && isHiragana(ke::utf8::decode(w.surface).front());
    auto loneKana = [](const Word& x) { return x.pos() != "助詞" && ke::utf8::decode(x.surface).size() == 1; };
    if (kanaRun && (w.features.size() < 9 || loneKana(w) || loneKana(prev) || prev.pos() == "感動詞" || prev.pos() == "フィラー"))
        return true;  // 飲んじ|ま|いやがった stays 飲んじまいやがった
    if (w.pos() == "フィラー" && prev.pos() != "記号") return true;
    if (kanaRun && w.pos() == "接続詞") return true;  // 遊んで|んじゃ|ねえ: a conjunction needs a pause before it
    // A particle goes with the word before it, or with the punctuation ending it ("」を", "……って");
    // after a space, a full stop or a comma it is a misread word's first kana (で？　は|はっ).
    if (w.pos() == "助詞" && prev.pos() == "記号" && (prev.sub() == "空白" || prev.sub() == "句点" || prev.sub() == "読点"))
        return false;
    if (kanaRun && w.pos() == "名詞" && allHiragana(w.surface) &&
        (prev.pos() == "動詞" || prev.pos() == "助動詞" || prev.pos() == "形容詞"))
        return true;
    if (kanaRun && w.pos() == "名詞" && w.sub() == "一般" && allHiragana(w.surface) && ke::utf8::decode(w.surface).size() <= 2 &&
        prev.pos() == "副詞")
        return true;  // 見張り|ごく|ろう|さま
    // A particle that ends sentences or lists straight after another particle, before more kana,
    // is a misread too (背中が|ぞ|くっと, 見て|や|がれ).
    static const std::set<std::string> enders = {"ぞ", "や", "よ", "ね", "な", "さ", "わ"};
    if (kanaRun && before && before->pos() == "助詞" && prev.pos() == "助詞" && enders.count(prev.surface)) return true;
    if (prev.pos() == "接頭詞") return true;                             // お|茶 stays 「お茶」
    if (prev.pos() == "記号" && prev.sub() == "括弧開") return true;   // 「|牢屋
    if (w.pos() == "助詞" || w.pos() == "助動詞") return true;          // 兵士|に, 見つかっ|た
    if (w.pos() == "記号") return w.sub() != "括弧開";                  // punctuation, closing brackets, …, ！
    if (w.sub() == "接尾") return true;                                 // ２|階, レイン|さん
    if (w.pos() == "名詞" && w.sub() == "非自立") return true;          // そんな|こと
    if ((w.pos() == "動詞" || w.pos() == "形容詞") && w.sub() == "非自立")
        // 見つかって|しまった, 読み|やすい; but 看守は|いるか starts anew
        return (prev.pos() == "助詞" && prev.sub() == "接続助詞") || prev.pos() == "動詞" || prev.pos() == "形容詞" ||
               prev.pos() == "助動詞";
    if (w.pos() == "名詞" && prev.pos() == "名詞") return true;        // compound nouns: 城下町|いち
    if (w.pos() == "動詞" && w.feature(6) == "する" && prev.pos() == "名詞" && prev.sub() == "サ変接続") return true;  // 報告|する
    if (w.pos() == "動詞" && prev.pos() == "動詞" && prev.feature(5) == "連用形") return true;  // 差し|出す
    return false;
}

bool isKana(char32_t c) { return (c >= 0x3041 && c <= 0x30FF); }

// A paragraph cut into phrases by its words; empty when the words do not spell the paragraph.
std::vector<std::u32string> cutPhrases(const std::u32string& text, const std::vector<Word>& words) {
    std::vector<size_t> starts;  // code point offsets where phrases begin (after the first)
    size_t at = 0;
    const Word *prev = nullptr, *before = nullptr;
    for (const Word& w : words) {
        std::u32string s = ke::utf8::decode(w.surface);
        // MeCab leaves out half-width spaces: they stay with the phrase before them.
        while (at < text.size() && (text[at] == U' ' || text[at] == U'\t') && text.compare(at, s.size(), s) != 0) ++at;
        if (s.empty() || text.compare(at, s.size(), s) != 0) return {};
        // A new phrase after a space whatever the word is (Latin words, names); never where a
        // line may not break (before a small kana or "ー", after an opening bracket).
        const bool mayBreak = at > 0 && !ke::cannotStartLine(text[at]) && !ke::cannotEndLine(text[at - 1]);
        if (prev && mayBreak && (!joinsPhrase(before, *prev, w) || text[at - 1] == U' ')) starts.push_back(at);
        at += s.size();
        before = prev;
        prev = &w;
    }
    while (at < text.size() && text[at] == U' ') ++at;
    if (at != text.size()) return {};
    std::vector<std::u32string> phrases;
    size_t from = 0;
    for (size_t k = 0; k <= starts.size(); ++k) {
        size_t to = k < starts.size() ? starts[k] : text.size();
        phrases.push_back(text.substr(from, to - from));
        from = to;
    }
    // A lone kana is rarely a phrase of its own (the segmenter reading colloquial kana wrongly:
    // く|そっ): it goes with the phrase after it.
    for (size_t k = 0; k + 1 < phrases.size();) {
        if (phrases[k].size() == 1 && isKana(phrases[k][0])) {
            phrases[k] += phrases[k + 1];
            phrases.erase(phrases.begin() + static_cast<std::ptrdiff_t>(k) + 1);
        } else {
            ++k;
        }
    }
    return phrases;
}

int writePhrases(int argc, char** argv) {
    std::string textsPath, tokensPath, out;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--texts" && i + 1 < argc) textsPath = argv[++i];
        else if (a == "--tokens" && i + 1 < argc) tokensPath = argv[++i];
        else if (a == "--out" && i + 1 < argc) out = argv[++i];
        else return usage("unknown option " + a);
    }
    if (textsPath.empty() || tokensPath.empty() || out.empty()) return usage("phrases needs --texts, --tokens and --out");
    std::string texts, tokens;
    if (!readFile(textsPath, texts) || !readFile(tokensPath, tokens)) {
        std::cerr << "phrasebreak: cannot read " << textsPath << " or " << tokensPath << "\n";
        return 1;
    }
    std::vector<std::string> paragraphs = splitLines(texts);
    std::vector<std::vector<Word>> analysed(1);
    for (const std::string& line : splitLines(tokens)) {
        if (line == "EOS") {
            analysed.emplace_back();
            continue;
        }
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        analysed.back().push_back(Word{line.substr(0, tab), splitCommas(line.substr(tab + 1))});
    }
    analysed.pop_back();  // after the last EOS
    if (analysed.size() != paragraphs.size()) {
        std::cerr << "phrasebreak: " << paragraphs.size() << " texts but " << analysed.size() << " analysed\n";
        return 1;
    }
    std::ofstream o(out, std::ios::binary);
    int unmatched = 0;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        std::vector<std::u32string> phrases = cutPhrases(ke::utf8::decode(paragraphs[i]), analysed[i]);
        if (phrases.empty()) {
            // Left to the character rules at run time.
            std::cerr << "phrasebreak: the analysis does not spell \"" << paragraphs[i] << "\"; left out\n";
            ++unmatched;
            continue;
        }
        for (size_t k = 0; k < phrases.size(); ++k) o << (k ? "\t" : "") << ke::utf8::encode(phrases[k]);
        o << '\n';
    }
    return o ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("no command");
    std::string command = argv[1];
    if (command == "texts") return collectTexts(argc, argv);
    if (command == "phrases") return writePhrases(argc, argv);
    return usage("unknown command " + command);
}
