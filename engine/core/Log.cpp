#include "engine/core/Log.hpp"

#include <cstdio>

namespace ke {
namespace {
struct LogState {
    std::deque<std::string> recent;
    int errors = 0;
    bool quiet = false;
    std::function<void(const std::string&, bool)> listener;
};
LogState& state() {
    static LogState s;
    return s;
}
thread_local Log::Deferred* deferred = nullptr;
void write(std::string_view text, bool isError) {
    if (deferred) {
        deferred->emplace_back(std::string(text), isError);
        return;
    }
    auto& s = state();
    std::string lineText(text);
    if (!s.quiet) std::fprintf(stderr, "%s%s\n", isError ? "[error] " : "", lineText.c_str());
    s.recent.push_back(isError ? "[error] " + lineText : lineText);
    while (s.recent.size() > 200) s.recent.pop_front();
    if (isError) ++s.errors;
    if (s.listener) s.listener(lineText, isError);
}
}  // namespace

void Log::line(std::string_view text) { write(text, false); }
void Log::error(std::string_view text) { write(text, true); }
const std::deque<std::string>& Log::recent() { return state().recent; }
int Log::errorCount() { return state().errors; }
void Log::setListener(std::function<void(const std::string&, bool)> listener) { state().listener = std::move(listener); }
void Log::setQuiet(bool quiet) { state().quiet = quiet; }
void Log::deferOnThisThread(Deferred* into) { deferred = into; }
void Log::writeDeferred(const Deferred& lines) {
    for (const auto& [text, isError] : lines) write(text, isError);
}

}  // namespace ke
