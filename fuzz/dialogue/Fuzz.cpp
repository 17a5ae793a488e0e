// Dialogue scripts: any text gives a program or errors that name the file and a line; any text
// read as the markup of a line gives plain text plus attributes that lie inside it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Parser.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ke::Log::setQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    auto result = ke::dialogue::parse(source, "fuzz.yarn");
    if (!result) {
        // A refused script always says why, and every reason names the file.
        if (result.errors.empty()) std::abort();
        if (result.errorText().find("fuzz.yarn") == std::string::npos) std::abort();
    } else if (!result.errors.empty()) {
        std::abort();  // a program is only made from a script without errors
    }
    // The same bytes as one line's markup, with and without values for its placeholders.
    static const ke::dialogue::Value values[] = {ke::dialogue::Value(2), ke::dialogue::Value("[b]x"),
                                                 ke::dialogue::Value(true)};
    for (bool withValues : {false, true}) {
        ke::dialogue::MarkupOptions options;
        options.check = !withValues;
        if (withValues) options.values = values;
        options.locale = withValues ? "en" : "ja";
        auto marked = ke::dialogue::parseMarkup(source, options);
        int length = 0;
        for (char c : marked.marked.text)
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
        for (const auto& a : marked.marked.attributes)
            if (a.position < 0 || a.length < 0 || a.position + a.length > length) std::abort();
        if (!withValues && marked.marked.text.size() > source.size()) std::abort();
    }
    return 0;
}
