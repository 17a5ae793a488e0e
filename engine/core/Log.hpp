#pragma once
// The engine's log: plain lines to standard error, kept in a small ring for the on-screen log view.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ke {

class Log {
public:
    static void line(std::string_view text);
    static void error(std::string_view text);  // same stream, marked so tests and the monkey can count errors
    static const std::deque<std::string>& recent();
    static int errorCount();
    // A test or tool can listen to every line (for example to assert a message was written).
    static void setListener(std::function<void(const std::string&, bool isError)> listener);
    static void setQuiet(bool quiet);  // keep lines in memory only (unit tests)

    // Work on another thread logs through this: its lines are kept (text, is an error) while it
    // runs and written by the main thread afterwards, so the log and its listener stay on one thread.
    using Deferred = std::vector<std::pair<std::string, bool>>;
    static void deferOnThisThread(Deferred* into);  // null: write again
    static void writeDeferred(const Deferred& lines);
};

}  // namespace ke
