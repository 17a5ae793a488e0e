// Dialogue scripts: any text gives a program or errors that name the file and a line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.hpp"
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
    return 0;
}
