// Included ahead of every C++ file of the web build. Emscripten's libc++ reads and writes integers
// with std::from_chars / std::to_chars but not floating-point numbers. These overloads read them
// with fast_float (the same rules: no locale, correctly rounded) and write them through the C
// library's exact printf, the shortest form found as the fewest digits that read back the same.
#pragma once
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <fast_float/fast_float.h>

namespace kestrune_web {
// The two libraries number their formats differently.
inline fast_float::chars_format format(std::chars_format fmt) {
    int f = 0;
    if ((fmt & std::chars_format::scientific) == std::chars_format::scientific) f |= fast_float::scientific;
    if ((fmt & std::chars_format::fixed) == std::chars_format::fixed) f |= fast_float::fixed;
    if ((fmt & std::chars_format::hex) == std::chars_format::hex) f |= fast_float::hex;
    return static_cast<fast_float::chars_format>(f);
}

inline std::to_chars_result put(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

inline std::string printed(const char* format, int precision, double v) {
    char buf[400];
    int n = std::snprintf(buf, sizeof buf, format, precision, v);
    return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

// The fewest significant digits that read back as `v`, in scientific form ("1.25e+02").
template <class T>
std::string shortestScientific(T v) {
    constexpr int most = sizeof(T) == 4 ? 9 : 17;
    for (int p = 0; p < most; ++p) {
        std::string s = printed("%.*e", p, v);
        T back{};
        fast_float::from_chars(s.data(), s.data() + s.size(), back);
        if (back == v) return s;
    }
    return printed("%.*e", most - 1, v);
}

// The shortest digits written out without an exponent (zeros added as needed).
inline std::string fixedFromScientific(const std::string& sci) {
    size_t e = sci.find('e');
    bool negative = sci[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (sci[i] != '.') digits += sci[i];
    int exponent = std::atoi(sci.c_str() + e + 1);
    std::string out;
    if (exponent >= 0) {
        if (static_cast<int>(digits.size()) <= exponent + 1) out = digits + std::string(exponent + 1 - digits.size(), '0');
        else out = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    } else {
        out = "0." + std::string(-exponent - 1, '0') + digits;
    }
    return (negative ? "-" : "") + out;
}

template <class T>
std::to_chars_result shortest(char* first, char* last, T v, std::chars_format fmt) {
    if (v == 0) return put(first, last, std::signbit(v) ? "-0" : "0");
    std::string sci = shortestScientific(v);
    if (fmt == std::chars_format::scientific) return put(first, last, sci);
    // A whole number is written with all its digits, as GCC's library does ("%.0f" is exact).
    std::string fixed = std::trunc(v) == v ? printed("%.*f", 0, v) : fixedFromScientific(sci);
    if (fmt == std::chars_format::fixed) return put(first, last, fixed);
    // general: whichever is shorter, fixed on a tie
    return put(first, last, fixed.size() <= sci.size() ? fixed : sci);
}
}  // namespace kestrune_web

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    auto r = fast_float::from_chars(first, last, value, kestrune_web::format(fmt));
    return {r.ptr, r.ec};
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
    auto r = fast_float::from_chars(first, last, value, kestrune_web::format(fmt));
    return {r.ptr, r.ec};
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    return kestrune_web::shortest(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt) {
    return kestrune_web::shortest(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return kestrune_web::shortest(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return kestrune_web::shortest(first, last, value, chars_format::general);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
    const char* f = fmt == chars_format::scientific ? "%.*e" : fmt == chars_format::fixed ? "%.*f" : "%.*g";
    return kestrune_web::put(first, last, kestrune_web::printed(f, precision, value));
}
}  // namespace std
