#include "engine/dialogue/Value.hpp"

#include <charconv>
#include <cmath>

namespace ke::dialogue {

std::string_view typeName(Type type) {
    switch (type) {
        case Type::Bool: return "Bool";
        case Type::Number: return "Number";
        case Type::String: return "String";
        default: return "unknown";
    }
}

Value Value::defaultOf(Type type) {
    switch (type) {
        case Type::Number: return Value(0.0);
        case Type::String: return Value(std::string());
        default: return Value(false);
    }
}

std::string Value::formatNumber(double n) {
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "Infinity" : "-Infinity";
    float f = static_cast<float>(n);
    if (f == 0) return "0";  // also for -0
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::fixed);
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

std::string Value::toString() const {
    switch (_v.index()) {
        case 0: return boolean() ? "True" : "False";
        case 1: return formatNumber(number());
        default: return string();
    }
}

static bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

double Value::toNumber(bool* ok) const {
    if (ok) *ok = true;
    switch (_v.index()) {
        case 0: return boolean() ? 1 : 0;
        case 1: return number();
        default: {
            std::string_view s = string();
            while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
            if (!s.empty() && s.front() == '+') s.remove_prefix(1);
            double v = 0;
            auto r = std::from_chars(s.data(), s.data() + s.size(), v);
            if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
                if (ok) *ok = false;
                return 0;
            }
            return roundNumber(v);
        }
    }
}

bool Value::toBool(bool* ok) const {
    if (ok) *ok = true;
    switch (_v.index()) {
        case 0: return boolean();
        case 1: return number() != 0;
        default:
            if (equalsIgnoreCase(string(), "true")) return true;
            if (equalsIgnoreCase(string(), "false")) return false;
            if (ok) *ok = false;
            return false;
    }
}

}  // namespace ke::dialogue
