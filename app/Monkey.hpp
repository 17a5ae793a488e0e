#pragma once
// The monkey player: `kestrune --headless --monkey SECONDS --seed N` plays for SECONDS of game time
// with random but plausible input through the driver (the stick, dash, search, taps anywhere, the
// named buttons of the windows and the HUD, the back key, scene changes onto every room of the
// build) and reports what a tester would: error log lines, and soft-locks (the player without
// control for more than a minute of game time while nothing on screen makes progress). A crash
// prints the seed and the last actions. Exit code 0 when nothing was found, 1 otherwise.
#include <string>

class Driver;

int RunMonkey(Driver& driver, double seconds, unsigned seed);

// Whether the player can act now: a player who takes input, or, in a scene without a player, no
// cover over the screen (the title and windows take taps).
bool MonkeyPlayerHasControl();
// What the screen shows as far as the game tells (dialogue, cut-scene steps, windows, fades all
// land in the state dump); a change of it is progress.
std::string MonkeyScreenFingerprint();

// The soft-lock rule: told every step whether the player has control and what the screen shows,
// it reports a soft-lock once the player has been without control for more than `limit` seconds
// while the screen did not change.
class SoftLockWatch {
public:
    explicit SoftLockWatch(double limit, double now, std::string fingerprint)
        : _limit(limit), _lastProgress(now), _last(std::move(fingerprint)) {}
    // True when locked.
    bool observe(double now, bool hasControl, std::string fingerprint) {
        if (hasControl || fingerprint != _last) _lastProgress = now;
        _last = std::move(fingerprint);
        return now - _lastProgress > _limit;
    }
    double stalledFor(double now) const { return now - _lastProgress; }
    const std::string& lastFingerprint() const { return _last; }

private:
    double _limit, _lastProgress;
    std::string _last;
};
