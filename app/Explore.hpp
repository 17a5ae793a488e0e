#pragma once
// The story explorer: `kestrune --headless --explore CHECKPOINTS` starts from each test-panel
// checkpoint (continued from the title, or for the prologue's stages the test panel's jump into
// their scene) and tries every action a player has in each state it reaches (each search spot,
// reaching area and way out whatever it shows, each option of each choice, each held item on each
// item request, the power room's panel, the back key, a game-over's restart), the later
// checkpoints first and within each the states nearest the next one. It remembers the states it
// has seen (scene, quests, items, events, character, what the room shows) and comes back to each
// exactly before each action (the room entered anew, else the state's path played again). It
// reports:
//   - dead ends: explored states from which no path of the graph leads to the clear (nor to a
//     scene the build lacks), although every state they lead to has been explored;
//   - freezes: no control and nothing happening for FREEZE_SECONDS of game time;
//   - actions that log an error line, a back key that changes the story, come-backs that miss.
// After the caps, it searches a path on to the clear for each state it has seen (explored or
// not) that has none yet, the later story first; with `later`, the first states of the checkpoints
// after its own (explored by other runs) count as leading on, which the runs' joined graph then
// shows. States that still reach only states left unexplored are counted as unproven. Each
// finding comes with the path of actions from its checkpoint. Exit code 0 when nothing was
// found, 1 otherwise. `--explore list` prints the checkpoints it takes for `all`.
#include <string>
#include <vector>

class Driver;

struct ExploreOptions {
    std::vector<std::string> checkpoints;  // test-panel numbers, as typed into its field; or all
    int maxStates = 200;                   // per checkpoint: states explored at most
    std::string reportPath;                // optional: the graph and findings as JSON
    std::vector<std::string> later;        // optional: the checkpoints after them, explored by other runs
};

int RunExplore(Driver& driver, const ExploreOptions& options);
