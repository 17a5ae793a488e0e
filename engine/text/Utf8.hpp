#pragma once
// UTF-8 <-> code points. Malformed bytes decode to U+FFFD, one per bad byte, so a broken string
// still shows where it is broken.
#include <string>
#include <string_view>

namespace ke::utf8 {

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
void append(std::string& out, char32_t cp);

}  // namespace ke::utf8
