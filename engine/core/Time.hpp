#pragma once
// Game time and real time. Game time stops while the game is in the background and can be scaled;
// real time always runs. Under the automation driver both clocks are virtual: every frame advances
// them by exactly one frame, so runs repeat exactly.
#include <cstdint>

namespace ke {

class Time {
public:
    static constexpr double FIXED_STEP = 1.0 / 60.0;

    static double gameTime() { return s_gameTime; }
    static double realTime() { return s_realTime; }
    static float deltaTime() { return s_delta; }          // game seconds since the last frame
    static float realDeltaTime() { return s_realDelta; }  // real seconds since the last frame
    static uint64_t frameCount() { return s_frame; }
    static float timeScale() { return s_timeScale; }
    static void setTimeScale(float s) { s_timeScale = s; }

    // Called once per frame by the main loop with the real seconds that passed.
    static void advanceFrame(double realSeconds);
    static void reset();  // back to zero (tests)

private:
    static inline double s_gameTime = 0, s_realTime = 0;
    static inline float s_delta = 0, s_realDelta = 0, s_timeScale = 1;
    static inline uint64_t s_frame = 0;
};

}  // namespace ke
