#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/save/KeyValueFile.hpp"

using namespace ke;
namespace fs = std::filesystem;

namespace {
struct SaveFileTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        Log::setQuiet(true);
        dir = fs::temp_directory_path() / ("kvtest-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
};
}  // namespace

TEST_F(SaveFileTest, RoundTripDefaultsAndUnknownKeysKept) {
    KeyValueFile f(dir / "a.es3");
    ASSERT_TRUE(f.load());  // missing file: empty, not an error
    EXPECT_EQ(f.getNumber("BgmVolume", 1.0), 1.0);
    f.setBool("FirstAppOpen", true);
    f.setNumber("BgmVolume", 0.3);
    f.setStringList("ItemData", {"牢屋のカギ", "たいまつ"});
    f.setBoolMap("QuestData", {{"オープニング", true}});
    ASSERT_TRUE(f.save());
    // Someone else's key in the file survives our next write.
    std::string text;
    {
        std::ifstream in(dir / "a.es3");
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto j = nlohmann::json::parse(text);
    j["FutureKey"] = {{"type", "int"}, {"value", 7}};
    write(dir / "a.es3", j.dump());
    KeyValueFile g(dir / "a.es3");
    ASSERT_TRUE(g.load());
    EXPECT_TRUE(g.getBool("FirstAppOpen", false));
    EXPECT_DOUBLE_EQ(g.getNumber("BgmVolume", 1.0), 0.3);
    EXPECT_EQ(g.getStringList("ItemData", {}), (std::vector<std::string>{"牢屋のカギ", "たいまつ"}));
    EXPECT_TRUE(g.getBoolMap("QuestData", {}).at("オープニング"));
    EXPECT_EQ(g.getString("BgmVolume", "fallback"), "fallback");  // wrong type reads as the default
    g.setNumber("SeVolume", 0.5);
    ASSERT_TRUE(g.save());
    KeyValueFile h(dir / "a.es3");
    h.load();
    EXPECT_TRUE(h.hasKey("FutureKey"));
}

TEST_F(SaveFileTest, CorruptFilesAreMovedAsideAndStartFromDefaults) {
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", "{\"BgmVolume\":{\"type\":\"float\",\"val"},
        {"not json", "hello"},
        {"wrong shape", "[1,2,3]"},
        {"malformed entry", "{\"BgmVolume\": 0.5}"},
    };
    for (auto& [what, text] : cases) {
        fs::path p = dir / (std::string(what) + ".es3");
        write(p, text);
        int errorsBefore = Log::errorCount();
        KeyValueFile f(p);
        EXPECT_FALSE(f.load()) << what;
        EXPECT_EQ(Log::errorCount(), errorsBefore + 1) << what;
        EXPECT_DOUBLE_EQ(f.getNumber("BgmVolume", 1.0), 1.0) << what;
        EXPECT_FALSE(fs::exists(p)) << what;
        fs::path aside = p;
        aside += ".bad-1";
        ASSERT_TRUE(fs::exists(aside)) << what;  // kept for inspection, not deleted
        std::ifstream in(aside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << what;
    }
}

TEST_F(SaveFileTest, AWriteKilledHalfwayLeavesTheOldFile) {
    fs::path p = dir / "s.es3";
    KeyValueFile f(p);
    f.setString("PlayableCharacter", "Hero");
    ASSERT_TRUE(f.save());
    // A leftover temp file from a write that died before its rename does not matter.
    write(fs::path(p.string() + ".tmp"), "{\"PlayableCharacter\":{\"type\":\"string\",\"va");
    KeyValueFile g(p);
    ASSERT_TRUE(g.load());
    EXPECT_EQ(g.getString("PlayableCharacter", ""), "Hero");
    // A child process killed in the middle of many saves: the file is always whole.
    pid_t child = fork();
    if (child == 0) {
        KeyValueFile w(p);
        w.load();
        for (int i = 0;; ++i) {
            w.setNumber("Counter", i);
            w.setString("Padding", std::string(static_cast<size_t>(4096 + i % 100), 'x'));
            w.save();
        }
    }
    usleep(50000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    KeyValueFile after(p);
    EXPECT_TRUE(after.load());
    EXPECT_TRUE(after.hasKey("PlayableCharacter"));
}
