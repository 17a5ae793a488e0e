#pragma once
// Markup in lines and options: "[wave]hello[/wave]" gives the plain text "hello" and an attribute
// "wave" over it. The say dialog reads the attributes (emphasis, pauses); everything else sees
// plain text.
//
//   [b]text[/b]              an attribute over a range; ranges may overlap and close in any order
//   [pause=500/]             self-closing (length 0); shorthand: a property named as the attribute
//   [wave size=2 speed=0.5]  properties: numbers, true/false, "quoted strings", bare words
//   [/]                      closes every open attribute
//   \[ \]                    literal brackets
//   [nomarkup]..[/nomarkup]  text inside is taken as it is
//   [select value={$g} m="彼" f="彼女" other="その人"/]
//   [plural value={$n} one="% apple" other="% apples"/]
//   [ordinal value={$n} one="%st" two="%nd" few="%rd" other="%th"/]
//                            replaced by the chosen text, % standing for the value (\% for a %);
//                            a missing category falls back to other
// A self-closing marker with white space before it (or at the start) eats one white space after
// it, unless it says trimwhitespace=false. A line "Name: text" gets a `character` attribute over
// "Name: " with the property name; one written out ([character name="兵士"]門番: [/character])
// names the speaker instead and the body starts after it.
//
// Positions and lengths count Unicode code points of the plain text.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dialogue/Value.hpp"

namespace ke::dialogue {

struct MarkupProperty {
    std::string name;
    Value value;
};

struct MarkupAttribute {
    std::string name;
    int position = 0;
    int length = 0;
    std::vector<MarkupProperty> properties;
    const Value* property(std::string_view name) const;
};

struct MarkedText {
    std::string text;  // plain, markers removed
    std::vector<MarkupAttribute> attributes;  // in the order they were opened
    const MarkupAttribute* find(std::string_view name) const;  // the first of that name
};

struct MarkupResult {
    MarkedText marked;
    std::string error;  // empty when the markup is sound; the text is still the best reading of it
};

// Inline expressions reach the markup as placeholders: code point kPlaceholderBase + k stands for
// `values[k]`. In plain text it becomes the value's text, taken literally (a value never opens a
// marker); as a whole property value it keeps its type. `values` empty: a check without values
// (placeholders stay, choices that depend on them are not made).
constexpr char32_t kPlaceholderBase = 0xE000;
constexpr size_t kMaxPlaceholders = 0x1900;  // the private use area E000..F8FF
std::string placeholder(size_t index);

struct MarkupOptions {
    std::string_view locale = "ja";  // plural and ordinal rules: "en..." English, anything else one form
    std::span<const Value> values;
    bool check = false;              // values are not known: only the structure is checked
};

MarkupResult parseMarkup(std::string_view text, const MarkupOptions& options = {});

// The plural category ("one", "two", "few", "other") of `n` as the locale has it.
std::string_view pluralCategory(double n, std::string_view locale, bool ordinal);

// The attribute list of a speaker's line with the name taken off: positions move back by
// `offset` code points and ranges are cut at 0 (the character attribute itself is left out).
std::vector<MarkupAttribute> shiftAttributes(const std::vector<MarkupAttribute>& attributes, int offset);

// format("{0:F2}", 3.14159) and friends: {0}, {0:Fn} fixed decimals, {0:Nn} with thousands
// separators, {0:Dn} a whole number padded with zeros; {{ and }} for braces. nullopt and `error`
// set for a format this does not read.
std::optional<std::string> formatValue(std::string_view format, const Value& value, std::string* error = nullptr);

}  // namespace ke::dialogue
