#pragma once
// The three value types of dialogue scripts: booleans, numbers and strings.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace ke::dialogue {

enum class Type : uint8_t { Unknown, Bool, Number, String };

std::string_view typeName(Type type);  // "Bool", "Number", "String", "unknown"

// Numbers follow the scripting language's single-precision arithmetic: every result is rounded to
// float precision, so 0.1 + 0.2 == 0.3 holds in a script as writers expect.
class Value {
public:
    Value() : _v(false) {}
    Value(bool b) : _v(b) {}
    Value(double n) : _v(roundNumber(n)) {}
    Value(int n) : _v(roundNumber(n)) {}
    Value(std::string s) : _v(std::move(s)) {}
    Value(const char* s) : _v(std::string(s)) {}

    Type type() const { return static_cast<Type>(_v.index() + 1); }
    bool isBool() const { return _v.index() == 0; }
    bool isNumber() const { return _v.index() == 1; }
    bool isString() const { return _v.index() == 2; }

    // Exact accessors: the value must hold that type.
    bool boolean() const { return std::get<bool>(_v); }
    double number() const { return std::get<double>(_v); }
    const std::string& string() const { return std::get<std::string>(_v); }

    // Conversions as the language's string(), number() and bool() do them. `ok` is cleared when a
    // string does not read as a number or a boolean.
    std::string toString() const;
    double toNumber(bool* ok = nullptr) const;
    bool toBool(bool* ok = nullptr) const;

    static Value defaultOf(Type type);
    static double roundNumber(double n) {
        constexpr double maxFloat = 3.4028234663852886e38;
        if (n > maxFloat) return std::numeric_limits<double>::infinity();
        if (n < -maxFloat) return -std::numeric_limits<double>::infinity();
        return static_cast<double>(static_cast<float>(n));
    }
    // How a number prints in a line: shortest text that reads back as the same float ("3", "0.5").
    static std::string formatNumber(double n);

    bool operator==(const Value& o) const { return _v == o._v; }

private:
    std::variant<bool, double, std::string> _v;
};

}  // namespace ke::dialogue
