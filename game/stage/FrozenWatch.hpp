#pragma once
// Notices a player left frozen for good: no control, and nothing that will give it back running
// (no block, no open choice, no scene change or fade, no game-over, no cut-scene sequence of the
// room, no button the player could press). After LIMIT_SECONDS of game time in that state it logs
// one error line naming the scene, the block that ran last and the seconds; the monkey player
// counts that line as a soft-lock.
#include <string>

class FrozenPlayerWatch {
public:
    static constexpr double LIMIT_SECONDS = 20;
    static constexpr const char* LINE_PREFIX = "Frozen player: ";

    struct Reading {
        bool watched = false;  // a room with a player is on screen
        bool frozen = false;   // no control and nothing running that could give it back
        std::string scene;
        std::string runningBlock;  // the block executing now, if any
    };

    // The line to log when a freeze has just passed the limit (once per freeze), else "".
    std::string Observe(double now, const Reading& reading, double limit = LIMIT_SECONDS);
    // The state of the running game.
    static Reading Read();
    // Reads the game and logs the line when it is due (the game manager calls this every frame).
    void Tick(double now);

private:
    double _frozenSince = -1;
    bool _reported = false;
    std::string _scene;
    std::string _lastBlock;
};
