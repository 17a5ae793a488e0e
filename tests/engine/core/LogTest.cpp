// Lines logged by work on another thread reach the log, its count and its listener only when the
// main thread writes them out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.hpp"

TEST(Log, LinesOfAnotherThreadWaitForTheMainThread) {
    ke::Log::setQuiet(true);
    std::vector<std::string> heard;
    ke::Log::setListener([&](const std::string& text, bool isError) { heard.push_back((isError ? "E " : "L ") + text); });
    int errors = ke::Log::errorCount();
    ke::Log::Deferred lines;
    std::thread worker([&] {
        ke::Log::deferOnThisThread(&lines);
        ke::Log::line("reading the folder");
        ke::Log::error("a clip that cannot be read");
        ke::Log::deferOnThisThread(nullptr);
    });
    worker.join();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(ke::Log::errorCount(), errors);
    ke::Log::line("on the main thread");  // not deferred: this thread never asked
    ke::Log::writeDeferred(lines);
    EXPECT_EQ(heard, (std::vector<std::string>{"L on the main thread", "L reading the folder", "E a clip that cannot be read"}));
    EXPECT_EQ(ke::Log::errorCount(), errors + 1);
    ke::Log::setListener(nullptr);
}
