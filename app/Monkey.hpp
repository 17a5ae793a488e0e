#pragma once
// The monkey player: `kestrune --headless --monkey SECONDS --seed N` plays for SECONDS of game time
// with random but plausible input through the driver (the stick, dash, search, taps anywhere, the
// named buttons of the windows and the HUD, the back key, scene changes onto every room of the
// build) and reports what a tester would: error log lines, and soft-locks (the player without
// control for more than a minute of game time while nothing on screen makes progress). A crash
// prints the seed and the last actions. Exit code 0 when nothing was found, 1 otherwise.
class Driver;

int RunMonkey(Driver& driver, double seconds, unsigned seed);
