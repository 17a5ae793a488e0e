// A change of playable character is on disk the moment it happens: the game is killed (SIGKILL, as
// a phone kills a backgrounded app) right after the change, before any other save, and the file
// must already name the new character.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/save/DataDirectory.hpp"
#include "game/save/GameData.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/Stage.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

TEST(CharacterSave, AChangeOfCharacterSurvivesAKillBeforeTheNextSave) {
    struct Case {
        const char* how;
        const char* character;
        std::function<void(Stage&)> change;
    };
    const Case cases[] = {
        {"model swap in the room", "Fighter", [](Stage& s) { s.ChangePlayer("Fighter", {1, 0}, CharacterDirection::UP); }},
        {"character for the next room", "NakedFighter", [](Stage& s) { s.SetPlayableCharacter("NakedFighter"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::path dir = fs::temp_directory_path() / ("kestrune-charsave-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The game in the child: into the test room, change the character, and die at once.
            if (!harness::StartInTestMap(dir)) ::_exit(3);
            Stage* stage = Stage::Current();
            if (!stage) ::_exit(4);
            c.change(*stage);
            ::kill(::getpid(), SIGKILL);
            ::_exit(5);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with status " << status;
        DataDirectory::Set(dir);
        GameData onDisk;
        onDisk.Load();
        EXPECT_EQ(onDisk.PlayableCharacter, c.character);
        fs::remove_all(dir);
    }
}
