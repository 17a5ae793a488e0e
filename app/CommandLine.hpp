#pragma once
// The game's command line.
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
    bool headless = false;
    bool software = false;
    std::string script;          // file, or "-" for standard input
    std::string dataDir;
    int frames = -1;             // --frames N: run N frames, then exit
    std::string screenshot;      // with --frames: the last frame as PNG
    int width = 640, height = 960;
    std::string audioRecord;
    bool offline = false;
    bool checkContent = false;
    std::string safeArea;        // "x,y,w,h" in reference pixels, for testing the safe-area layout
    bool help = false;
    std::string monkeySeconds;
    unsigned seed = 1;
    // Headless runs draw only the frames a screenshot asks for; this draws every frame (benchmarks,
    // and checking that the pictures do not depend on it).
    bool drawEveryFrame = false;
    std::string explore;         // --explore N,N...: the story explorer from those checkpoints
    int exploreStates = 200;     // --explore-states N: states explored at most per checkpoint
    std::string exploreReport;   // --explore-report FILE: its graph and findings as JSON
    std::string exploreLater;    // --explore-later N,N...: the checkpoints after them, explored by other runs
};

// Parses argv; on a bad argument returns nothing and fills `error` with one line.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* CommandLineUsage();
