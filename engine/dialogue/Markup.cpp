/*
 * Turns a line with [markers] into plain text plus attributes that cover ranges of it, counted in
 * code points. parseMarkup runs a one-use MarkupParser, whose loop copies ordinary characters to
 * the output and hands the inside of each bracket pair to marker, which opens or closes an
 * attribute or puts chosen text in its place. Inline values arrive as three-byte placeholders and
 * are filled in on the way, so brackets inside a value are never read as markup. An error does not
 * end the parse: the first message is kept and the text still comes out. The other functions
 * choose plural forms, move attributes onto a shortened text and format values.
 */
#include "engine/dialogue/Markup.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ke::dialogue {

namespace {

// Markers in one text past which the rest is taken as plain text (keeps a hostile line linear).
constexpr int kMaxMarkers = 1000;

bool isSpaceChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// UTF-8 continuation bytes have the form 10xxxxxx. Counting the bytes that are not of this form
// counts code points.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The placeholder index at s[i], or -1. Placeholders are three bytes: EE 80 80 .. EF A3 BF.
int placeholderAt(std::string_view s, size_t i) {
    if (i + 2 >= s.size()) return -1;
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 != 0xEE && b0 != 0xEF) return -1;
    auto b1 = static_cast<unsigned char>(s[i + 1]), b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return -1;
    // Joins 4, 6 and 6 payload bits: EE 80 81 gives 0xE000 + 0 + 1 = U+E001, which is index 1.
    char32_t cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) | (b2 & 0x3F);
    if (cp < kPlaceholderBase || cp >= kPlaceholderBase + kMaxPlaceholders) return -1;
    return static_cast<int>(cp - kPlaceholderBase);
}

bool isNameByte(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Reads the whole of s as a number or gives nothing: "12px", ".5", "inf" and a value out of
// double's range are all refused and stay text for the caller.
std::optional<double> readNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::string_view digits = s;
    if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || !(digits.front() >= '0' && digits.front() <= '9')) return std::nullopt;
    double v = 0;
    // from_chars does not accept a leading '+'. The digit test above comes first so that "+-5" is
    // not read as -5 once the '+' is gone.
    if (s.front() == '+') s.remove_prefix(1);
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return Value::roundNumber(v);
}

// Keeps a view of the text and a reference to the options, so both must outlive it. run() moves
// the results out, so an instance serves for one text.
class MarkupParser {
public:
    MarkupParser(std::string_view s, const MarkupOptions& o) : _s(s), _o(o) {}

    MarkupResult run() {
        size_t i = 0;
        while (i < _s.size()) {
            char c = _s[i];
            // Inside [nomarkup] just the exact text "[/nomarkup]" counts. Other brackets, "[/]"
            // and backslashes are copied as they stand, while placeholders still become their
            // values.
            if (_noMarkup) {
                static constexpr std::string_view close = "[/nomarkup]";
                if (_s.substr(i, close.size()) == close) {
                    closeNamed("nomarkup");
                    _noMarkup = false;
                    i += close.size();
                    continue;
                }
                i = copyChar(i);
                continue;
            }
            // Only \[ and \] are escapes here; a backslash before anything else is copied as text.
            // An escaped '[' does not count towards the marker limit.
            if (c == '\\' && i + 1 < _s.size() && (_s[i + 1] == '[' || _s[i + 1] == ']')) {
                emit(std::string_view(&_s[i + 1], 1));
                i += 2;
                continue;
            }
            // Every '[' that gets here counts, even one that turns out to be unclosed, because
            // markerEnd may scan to the end of the text for each. The 1001st ends the parse.
            if (c == '[' && ++_markers > kMaxMarkers) {
                fail("more than " + std::to_string(kMaxMarkers) + " markers in one line");
                emit(_s.substr(i));
                break;
            }
            if (c == '[') {
                size_t end = markerEnd(i);
                if (end == std::string_view::npos) {
                    fail("'[' is not closed with ']'");
                    // Just the bracket itself becomes text and parsing goes on behind it, so in
                    // "[a [b]" the marker [b] still works.
                    i = copyChar(i);
                    continue;
                }
                marker(_s.substr(i + 1, end - i - 1));
                i = end + 1;
                // Set by a self-closing marker that had white space or nothing before it. One
                // white space character is dropped at most.
                if (_trimNext) {
                    _trimNext = false;
                    if (i < _s.size() && isSpaceChar(_s[i])) ++i;
                }
                continue;
            }
            if (c == ']') {
                fail("']' without '['");
                i = copyChar(i);
                continue;
            }
            i = copyChar(i);
        }
        if (_noMarkup) fail("[nomarkup] is not closed with [/nomarkup]");
        // Attributes still open at the end run to the end of the text, but "[注意]" meant as a label
        // would vanish without a word: the script is told.
        for (auto& a : _open)
            if (a.first.name != "nomarkup")
                fail("[" + a.first.name + "] is not closed with [/" + a.first.name + "] (write \\[ for a bracket)");
        for (auto& a : _open) {
            a.first.length = _cp - a.first.position;
            _done.push_back(std::move(a));
        }
        _open.clear();
        // _done is in closing order. The number given at opening restores the order of the script:
        // in "[a]x[b]y[/b][/a]" b closes first, yet a is listed first.
        std::stable_sort(_done.begin(), _done.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        MarkupResult r;
        r.marked.text = std::move(_out);
        for (auto& [a, order] : _done) r.marked.attributes.push_back(std::move(a));
        r.error = std::move(_error);
        return r;
    }

private:
    void fail(std::string message) {
        // Later errors are often consequences of the first, so the first message is the one that
        // stays.
        if (_error.empty()) _error = std::move(message);
    }

    // The one place where _out and _cp grow. Adding to _out by another way would put the positions
    // of all later attributes out of step. "兵士" adds six bytes but 2 to _cp.
    void emit(std::string_view text) {
        for (char c : text)
            if (!isContinuation(c)) ++_cp;
        _out += text;
    }

    // Copies one character (a placeholder becomes its value's text); returns the next index.
    size_t copyChar(size_t i) {
        // Without a value for its index the placeholder stays in the text, where it counts as one
        // code point.
        int k = placeholderAt(_s, i);
        if (k >= 0) {
            if (!_o.values.empty() && static_cast<size_t>(k) < _o.values.size())
                emit(_o.values[static_cast<size_t>(k)].toString());
            else
                emit(_s.substr(i, 3));
            return i + 3;
        }
        // Moves on by at least one byte even when s[i] is a stray continuation byte, so malformed
        // UTF-8 cannot stall the loop in run.
        size_t j = i + 1;
        while (j < _s.size() && isContinuation(_s[j])) ++j;
        emit(_s.substr(i, j - i));
        return j;
    }

    // Finds the ']' that ends the marker, passing over any inside a quoted string. An unfinished
    // string gives npos, just as a missing ']' does.
    size_t markerEnd(size_t open) const {
        bool inString = false;
        for (size_t j = open + 1; j < _s.size(); ++j) {
            char c = _s[j];
            if (inString) {
                if (c == '\\') ++j;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            else if (c == '[') return std::string_view::npos;  // "[a [b]": the first is not a marker
            else if (c == ']') return j;
        }
        return std::string_view::npos;
    }

    void closeNamed(std::string_view name) {
        // Searches from the newest so that the innermost attribute of that name closes. Others may
        // stay open across it: in "[a]x[b]y[/a]z[/b]" a covers "xy" and b covers "yz".
        for (size_t k = _open.size(); k-- > 0;) {
            if (_open[k].first.name != name) continue;
            auto a = std::move(_open[k]);
            _open.erase(_open.begin() + static_cast<long>(k));
            a.first.length = _cp - a.first.position;
            _done.push_back(std::move(a));
            return;
        }
        fail("[/" + std::string(name) + "] closes nothing");
    }

    // A placeholder at s[i] goes into `out` as its value's text (left as it is, and `known`
    // cleared, without values); false when there is none at i.
    bool substitute(std::string_view s, size_t& i, std::string& out, bool& known) const {
        int k = placeholderAt(s, i);
        if (k < 0) return false;
        if (static_cast<size_t>(k) < _o.values.size()) {
            out += _o.values[static_cast<size_t>(k)].toString();
        } else {
            // Tells the caller that the text is not final, so that no type or form is chosen from
            // it.
            known = false;
            out += s.substr(i, 3);
        }
        i += 3;
        return true;
    }

    // Reads a property value at inner[i]; the value text ends at white space or the end.
    Value readValue(std::string_view inner, size_t& i, bool& known) {
        known = true;
        if (inner[i] == '"') {
            std::string out;
            ++i;
            while (i < inner.size() && inner[i] != '"') {
                // Other backslashes stay in the value: replacement still needs to see \% in a
                // form.
                if (inner[i] == '\\' && i + 1 < inner.size() && (inner[i + 1] == '"' || inner[i + 1] == '\\')) {
                    out += inner[i + 1];
                    i += 2;
                    continue;
                }
                if (!substitute(inner, i, out, known)) out += inner[i++];
            }
            if (i < inner.size()) ++i;
            // A quoted value stays a string whatever it holds: "12" is no number and "false" no
            // boolean.
            return Value(std::move(out));
        }
        size_t start = i;
        while (i < inner.size() && !isSpaceChar(inner[i])) ++i;
        std::string_view word = inner.substr(start, i - start);
        // A value that is one inline expression keeps the expression's type.
        if (word.size() == 3) {
            // The length test is enough to know that nothing stands beside the placeholder. Mixed
            // with other characters, the value goes through text below.
            int k = placeholderAt(word, 0);
            if (k >= 0) {
                if (static_cast<size_t>(k) < _o.values.size()) return _o.values[static_cast<size_t>(k)];
                known = false;
                return Value(std::string(word));
            }
        }
        std::string text;
        for (size_t j = 0; j < word.size();)
            if (!substitute(word, j, text, known)) text += word[j++];
        // The type is judged after the values are filled in, so a 1 followed by a placeholder for
        // the text "2" becomes the number 12. With a value absent it stays a string.
        if (!known) return Value(std::move(text));
        if (text == "true" || text == "True") return Value(true);
        if (text == "false" || text == "False") return Value(false);
        if (auto n = readNumber(text)) return Value(*n);
        return Value(std::move(text));
    }

    // Handles the text between the brackets. A malformed marker is reported and adds nothing to
    // the output, since run continues after its ']' in any case.
    void marker(std::string_view inner) {
        // Trim.
        while (!inner.empty() && isSpaceChar(inner.front())) inner.remove_prefix(1);
        while (!inner.empty() && isSpaceChar(inner.back())) inner.remove_suffix(1);
        // [/] closes everything that is open at the current position. The attributes keep their
        // opening numbers, so their order in the result does not change.
        if (inner == "/") {
            for (auto& a : _open) {
                a.first.length = _cp - a.first.position;
                _done.push_back(std::move(a));
            }
            _open.clear();
            return;
        }
        if (!inner.empty() && inner.front() == '/') {
            std::string_view name = inner.substr(1);
            while (!name.empty() && isSpaceChar(name.front())) name.remove_prefix(1);
            if (name.empty()) return fail("a closing marker without a name");
            closeNamed(name);
            return;
        }
        bool selfClosing = false;
        // The '/' is taken before the properties are read, so an unquoted value cannot end in one:
        // [a=b/] is a self-closing a with the value b.
        if (!inner.empty() && inner.back() == '/') {
            // A '/' at the end outside a string closes the marker itself.
            bool inString = false;
            for (size_t j = 0; j + 1 < inner.size(); ++j) {
                if (inString && inner[j] == '\\') { ++j; continue; }
                if (inner[j] == '"') inString = !inString;
            }
            if (!inString) {
                selfClosing = true;
                inner.remove_suffix(1);
                while (!inner.empty() && isSpaceChar(inner.back())) inner.remove_suffix(1);
            }
        }
        size_t i = 0;
        while (i < inner.size() && isNameByte(inner[i])) ++i;
        if (i == 0) return fail("a marker without a name: [" + std::string(inner) + "]");
        MarkupAttribute a;
        a.name = std::string(inner.substr(0, i));
        a.position = _cp;
        bool allKnown = true;
        // The short form [a=5] is stored as a property with the marker's own name, which is where
        // replacement looks when there is no value= property.
        if (i < inner.size() && inner[i] == '=') {
            ++i;
            if (i >= inner.size() || isSpaceChar(inner[i])) return fail("[" + a.name + "=]: a value after =");
            bool known = true;
            Value v = readValue(inner, i, known);
            allKnown = allKnown && known;
            a.properties.push_back({a.name, std::move(v)});
        }
        while (i < inner.size()) {
            // readValue stops right after a closing quote, so [a x="1"y=2] is refused here.
            if (!isSpaceChar(inner[i])) return fail("[" + a.name + "]: expected a space before '" + std::string(inner.substr(i, 1)) + "'");
            while (i < inner.size() && isSpaceChar(inner[i])) ++i;
            if (i >= inner.size()) break;
            size_t n = i;
            while (i < inner.size() && isNameByte(inner[i])) ++i;
            if (n == i) return fail("[" + a.name + "]: expected a property name");
            std::string prop(inner.substr(n, i - n));
            if (i >= inner.size() || inner[i] != '=') return fail("[" + a.name + "]: property " + prop + " needs =value");
            ++i;
            if (i >= inner.size() || isSpaceChar(inner[i])) return fail("[" + a.name + "]: property " + prop + " needs a value after =");
            bool known = true;
            Value v = readValue(inner, i, known);
            // Only the value that picks the form can put off the choice. A form that holds an
            // unfilled placeholder does not.
            if (prop == "value") allKnown = allKnown && known;
            a.properties.push_back({std::move(prop), std::move(v)});
        }
        // These three leave text and no attribute, and a closing '/' makes no difference to them.
        if (a.name == "select" || a.name == "plural" || a.name == "ordinal") return replacement(a, allKnown);
        // The attribute also goes into _open below, where closeNamed finds it when run meets the
        // end marker.
        if (a.name == "nomarkup" && !selfClosing) _noMarkup = true;
        if (selfClosing) {
            const Value* trim = a.property("trimwhitespace");
            bool before = _out.empty() || isSpaceChar(_out.back());
            // Trimming keeps a removed marker from leaving two spaces: "a [x/] b" becomes "a b"
            // with x at position 2. trimwhitespace=false turns it off, but the quoted "false" is a
            // string and does not.
            _trimNext = before && !(trim && trim->isBool() && !trim->boolean());
            _done.emplace_back(std::move(a), _order++);
            return;
        }
        _open.emplace_back(std::move(a), _order++);
    }

    // select, plural and ordinal put the chosen text in place of the marker.
    void replacement(const MarkupAttribute& a, bool known) {
        const Value* value = a.property("value");
        if (!value) value = a.property(a.name);
        if (!value) return fail("[" + a.name + "] needs a value: [" + a.name + " value={$x} ...]");
        bool numeric = a.name != "select";
        if (numeric && !a.property("other")) return fail("[" + a.name + "] needs an other=\"...\" form");
        // The structural errors above are reported even when values are not there yet; the choice
        // itself has to wait for them.
        if (_o.check || !known) return;
        std::string key;
        if (numeric) {
            bool ok = true;
            double n = value->toNumber(&ok);
            if (!ok) {
                fail("[" + a.name + "]: '" + value->toString() + "' is not a number");
                // The line still shows the value, so a wrong type costs the form but not the
                // content.
                emit(value->toString());
                return;
            }
            key = std::string(pluralCategory(n, _o.locale, a.name == "ordinal"));
        } else {
            key = value->toString();
        }
        const Value* chosen = nullptr;
        // The marker's own value is no form, even if its text happens to be "value" or the
        // marker's name. Of two forms with the same name the last wins, unlike in property, which
        // returns the first.
        for (const auto& p : a.properties)
            if (p.name == key && p.name != "value" && p.name != a.name) chosen = &p.value;
        if (!chosen) chosen = a.property("other");
        // Only select gets here, as plural and ordinal were refused above without an other= form.
        if (!chosen) {
            fail("[select]: no form for '" + key + "' and no other=");
            emit(value->toString());
            return;
        }
        std::string form = chosen->toString(), out, shown = value->toString();
        // Every % becomes the value and \% a plain percent sign: with the value 3, "% apples"
        // gives "3 apples". The inserted value is not scanned again, so a % within it stays.
        for (size_t j = 0; j < form.size(); ++j) {
            if (form[j] == '\\' && j + 1 < form.size() && form[j + 1] == '%') {
                out += '%';
                ++j;
            } else if (form[j] == '%') {
                out += shown;
            } else {
                out += form[j];
            }
        }
        emit(out);
    }

    std::string_view _s;
    const MarkupOptions& _o;
    std::string _out;
    // Code points written to _out so far, the unit of every position and length.
    int _cp = 0;
    // Each attribute is paired with its opening number. _open runs from oldest to newest, and
    // closing moves an entry to _done.
    std::vector<std::pair<MarkupAttribute, int>> _open, _done;
    int _order = 0;
    int _markers = 0;
    bool _noMarkup = false;
    bool _trimNext = false;
    std::string _error;
};

}  // namespace

// Gives the first property of that name, or nullptr. The pointer leads into this attribute's own
// vector and lasts only as long as that is unchanged.
const Value* MarkupAttribute::property(std::string_view name) const {
    for (const auto& p : properties)
        if (p.name == name) return &p.value;
    return nullptr;
}

const MarkupAttribute* MarkedText::find(std::string_view name) const {
    for (const auto& a : attributes)
        if (a.name == name) return &a;
    return nullptr;
}

// The inverse of placeholderAt. The index wraps at kMaxPlaceholders, so a caller must stay below
// it for the placeholders to be distinct.
std::string placeholder(size_t index) {
    char32_t cp = kPlaceholderBase + static_cast<char32_t>(index % kMaxPlaceholders);
    std::string s(3, '\0');
    s[0] = static_cast<char>(0xE0 | (cp >> 12));
    s[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

MarkupResult parseMarkup(std::string_view text, const MarkupOptions& options) {
    return MarkupParser(text, options).run();
}

// Looks at the first two letters of the locale only, so "en-US" follows the English rules.
// Infinity and NaN are not whole and give "other".
std::string_view pluralCategory(double n, std::string_view locale, bool ordinal) {
    if (locale.substr(0, 2) != "en") return "other";
    bool whole = std::isfinite(n) && std::floor(n) == n;
    if (!ordinal) return whole && n == 1 ? "one" : "other";
    if (!whole) return "other";
    // The sign matters for a count, where -1 is "other", but not for an ordinal.
    double a = std::fabs(n);
    // The remainder is taken before the cast, so a number too large for int is no problem.
    auto mod10 = static_cast<int>(std::fmod(a, 10.0)), mod100 = static_cast<int>(std::fmod(a, 100.0));
    // The teens are the exception: 21 gives "one" (21st), but 11 gives "other" (11th), and so does
    // 112 because its mod100 is 12.
    if (mod10 == 1 && mod100 != 11) return "one";
    if (mod10 == 2 && mod100 != 12) return "two";
    if (mod10 == 3 && mod100 != 13) return "few";
    return "other";
}

// Carries attributes over to the text that is left once the first `offset` code points are cut
// off.
std::vector<MarkupAttribute> shiftAttributes(const std::vector<MarkupAttribute>& attributes, int offset) {
    std::vector<MarkupAttribute> out;
    for (const auto& a : attributes) {
        if (a.name == "character") continue;
        int end = a.position + a.length;
        // A zero-length attribute exactly at the cut is kept and lands at position 0.
        if (end < offset || (a.length > 0 && end == offset)) continue;  // wholly inside the name
        MarkupAttribute b = a;
        b.position = std::max(0, a.position - offset);
        // Measured from the end, so an attribute across the cut loses just its front: with offset
        // 4, position 2 and length 5 become position 0 and length 3.
        b.length = end - offset - b.position;
        out.push_back(std::move(b));
    }
    return out;
}

// Fills {0} and {0:spec} in the format with the value. Any error gives nullopt, dropping what was
// built so far, and the message goes to `error` unless that is null.
std::optional<std::string> formatValue(std::string_view format, const Value& value, std::string* error) {
    auto bad = [&](std::string message) -> std::optional<std::string> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') { out += '}'; ++i; continue; }
            return bad("'}' without '{' (write }} for a brace)");
        }
        if (c != '{') { out += c; continue; }
        if (i + 1 < format.size() && format[i + 1] == '{') { out += '{'; ++i; continue; }
        size_t end = format.find('}', i);
        if (end == std::string_view::npos) return bad("'{' is not closed with '}'");
        std::string_view item = format.substr(i + 1, end - i - 1);
        // The loop's ++i then steps past the '}'.
        i = end;
        std::string_view spec;
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        if (item != "0") return bad("{" + std::string(item) + "}: format takes one value, {0}");
        if (spec.empty()) { out += value.toString(); continue; }
        char kind = static_cast<char>(spec[0] & ~0x20);  // upper case
        // -1 means that no digit count was given, which F and N read as two places and D as no
        // padding.
        int digits = -1;
        if (spec.size() > 1) {
            int d = 0;
            auto r = std::from_chars(spec.data() + 1, spec.data() + spec.size(), d);
            if (r.ec != std::errc() || r.ptr != spec.data() + spec.size() || d < 0 || d > 20)
                return bad("{0:" + std::string(spec) + "}: not a format this reads (F2, N0, D3)");
            digits = d;
        }
        bool ok = true;
        double n = value.toNumber(&ok);
        if (!ok) return bad("{0:" + std::string(spec) + "}: '" + value.toString() + "' is not a number");
        if (!std::isfinite(n)) { out += value.toString(); continue; }
        char buf[96];
        if (kind == 'F' || kind == 'N') {
            int places = digits < 0 ? 2 : digits;
            // Halves round away from zero, as players expect of money ("1,235" for 1234.5).
            double scale = std::pow(10.0, places);
            // to_chars alone would round the half in 2.5 to the even 2 for F0; std::round gives 3.
            // From 9.0e15 on, near the limit of exact whole doubles, the scaling is left out.
            double rounded = std::fabs(n) * scale < 9.0e15 ? std::round(n * scale) / scale : n;
            auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, places);
            std::string s(buf, r.ptr);
            if (kind == 'N') {
                size_t start = s[0] == '-' ? 1 : 0;
                size_t dot = s.find('.');
                if (dot == std::string::npos) dot = s.size();
                // Goes from right to left so that an inserted comma does not shift the places
                // still to come: 1234567.89 becomes 1234,567.89, then 1,234,567.89. Starting
                // behind the sign avoids "-,123".
                for (size_t k = dot; k > start + 3; k -= 3) s.insert(k - 3, ",");
            }
            out += s;
        } else if (kind == 'D') {
            // The bound also keeps the cast to long long and the negation below within range.
            if (std::floor(n) != n || std::fabs(n) > 9.0e15) return bad("{0:D}: '" + value.toString() + "' is not a whole number");
            auto whole = static_cast<long long>(n);
            auto r = std::to_chars(buf, buf + sizeof buf, whole < 0 ? -whole : whole);
            std::string s(buf, r.ptr);
            // The sign is put on afterwards, so padding counts digits only: -7 with D3 gives -007.
            if (digits > 0 && static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
            out += (whole < 0 ? "-" : "") + s;
        } else {
            return bad("{0:" + std::string(spec) + "}: not a format this reads (F2, N0, D3)");
        }
    }
    return out;
}

}  // namespace ke::dialogue
