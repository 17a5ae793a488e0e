#pragma once
// The automation driver: a small command language that plays the game the way a person does
// (touches, keys), waits on it, and checks and dumps its state. Used by the scenario tests, the
// walkthrough, screenshots and benchmarks.
//
//   kestrune --headless --script FILE    runs FILE; exit 0 when it ran through, 1 at the first
//                                        failure with "line N: reason"
//   kestrune --headless --script -       one command per line from standard input, one answer
//                                        line per command on standard output ("ok" / "error: ...")
#include <nlohmann/json.hpp>

#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

class Driver {
public:
    struct Result {
        bool ok = true;
        std::string message;  // the error, or for `dump -` the JSON line
        static Result Ok() { return {}; }
        static Result Fail(std::string m) { return {false, std::move(m)}; }
        static Result Output(std::string m) { return {true, std::move(m)}; }
    };
    using Args = std::vector<std::string>;
    using Handler = std::function<Result(Driver&, const Args&)>;

    static constexpr double DEFAULT_TIMEOUT = 60.0;  // game seconds
    // How the answer to a command that threw begins.
    static constexpr const char* INTERNAL_ERROR = "internal error in ";

    // Commands are registered by name; subsystems add their own.
    static void AddCommand(const std::string& name, const std::string& usage, Handler handler);
    static bool HasCommand(const std::string& name);

    // Splits a line into words ("quoted words" keep their spaces; # starts a comment).
    static bool Tokenize(const std::string& line, Args& out, std::string& error);

    Result Execute(const std::string& line);
    // Runs a whole script. Returns the process exit code.
    int RunScript(std::istream& in, bool answerEachLine);

    // For command handlers.
    void RunFrames(int n);
    // From now on at most `frames` more frames run (negative: no limit), however long a command
    // asks to wait: for scripts that are not trusted to end (the fuzzer's).
    static void LimitFrames(long frames);
    // Seconds of game time as a number of frames, clamped to 0 and to what an int holds.
    static int FramesOf(double seconds);
    // Runs frames until the condition holds; false after `timeout` game seconds.
    bool RunUntil(const std::function<bool()>& condition, double timeoutSeconds);
    void Tap(ke::Vec2 reference);
    void TouchDown(int id, ke::Vec2 reference);
    void TouchMove(int id, ke::Vec2 reference);
    void TouchUp(int id);
    static bool ParseNumber(const std::string& s, double& out);
    static nlohmann::json State();

private:
    std::map<int, ke::Vec2> _touches;
};

// The ways out of the player's room (walk-in areas and doors), by their objects' names, sorted,
// that the player can walk to from where they stand: what tells apart the parts of a room that do
// not meet.
std::vector<std::string> WaysWithinWalk();

void RegisterCoreDriverCommands();
// Every command of the build: the core ones and each subsystem's (see DriverCommands.cpp).
void RegisterAllDriverCommands();
