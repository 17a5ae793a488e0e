#pragma once
// The story explorer: `kestrune --headless --explore CHECKPOINTS` starts from each test-panel
// checkpoint and tries every action a player has in each state it reaches (each search spot, each
// reaching area, each way out, each option of each choice, each held item on each item request,
// the back key, a game-over's restart). It remembers the states it has seen (scene, quests, items,
// events, character, what the room shows) and reports:
//   - dead ends: explored states from which no path of the graph leads to the clear, nor to a place
//     it could not follow (a scene the build lacks, a state left unexplored by the caps, the title);
//   - freezes: no control and nothing happening for FREEZE_SECONDS of game time;
//   - actions that log an error line.
// Each finding comes with the path of actions from its checkpoint. Exit code 0 when nothing was
// found, 1 otherwise.
#include <string>
#include <vector>

class Driver;

struct ExploreOptions {
    std::vector<std::string> checkpoints;  // test-panel numbers, as typed into its field; or all
    int maxStates = 200;                   // per checkpoint: states explored at most
    std::string reportPath;                // optional: the graph and findings as JSON
};

int RunExplore(Driver& driver, const ExploreOptions& options);
