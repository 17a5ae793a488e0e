#include "engine/core/Time.hpp"

namespace ke {

void Time::advanceFrame(double realSeconds) {
    s_realDelta = static_cast<float>(realSeconds);
    s_realTime += realSeconds;
    s_delta = static_cast<float>(realSeconds * s_timeScale);
    s_gameTime += realSeconds * s_timeScale;
    ++s_frame;
}

void Time::reset() {
    s_gameTime = s_realTime = 0;
    s_delta = s_realDelta = 0;
    s_timeScale = 1;
    s_frame = 0;
}

}  // namespace ke
