// A file is mapped where the system can map it and read where it cannot; either way the bytes are
// the file's, and a file that cannot be opened says why.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/core/MappedFile.hpp"

namespace fs = std::filesystem;

TEST(MappedFile, MapsOrReadsTheWholeFileAndSaysWhyItCannot) {
    fs::path dir = fs::temp_directory_path() / ("kestrune_mapped_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text(100000, 'k');
    text.back() = '!';
    std::ofstream(dir / "whole.bin", std::ios::binary) << text;
    std::ofstream(dir / "empty.bin");
    // A pipe cannot be mapped and has no size: read to its end, many times the first guess.
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early fails the check below, not the process
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(dir / "pipe", std::ios::binary) << text; });

    struct Case {
        const char* name;
        bool mapped;
        std::string bytes;
    } cases[] = {{"whole.bin", true, text}, {"empty.bin", false, ""}, {"pipe", false, text}};
    for (const Case& c : cases) {
        std::string error;
        auto f = ke::MappedFile::open((dir / c.name).string(), &error);
        EXPECT_NE(f, nullptr) << c.name << ": " << error;
        if (!f) continue;
        EXPECT_EQ(f->mapped(), c.mapped) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data()), f->size()), c.bytes) << c.name;
    }
    writer.join();

    struct Failure {
        fs::path path;
        const char* reason;
    } failures[] = {{dir / "missing.bin", "cannot open: No such file"}, {dir, "cannot read: Is a directory"}};
    for (const Failure& c : failures) {
        std::string error;
        EXPECT_EQ(ke::MappedFile::open(c.path.string(), &error), nullptr) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
    fs::remove_all(dir);
}
