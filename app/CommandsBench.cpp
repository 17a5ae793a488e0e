// Driver commands for the benchmarks (scripts/bench).
//   change_timing SCENE   changes scene under the cover like `goto` and answers one JSON line with
//                         the real time of the frames while the screen was fully covered; the work of
//                         the change is what those frames took beyond a covered frame's own cost
//                         (their median), summed.
//   frame_timing N        runs N frames and answers one JSON line with the real time each took
//                         (median and longest, milliseconds): a room's frame cost.
//   clock                 answers the system's monotonic clock in milliseconds, the clock the
//                         benchmark reads when it starts the process: after `until scene Title`, the
//                         moment the title's first frame was shown.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/Driver.hpp"
#include "game/flow/TransitionManager.hpp"

namespace {
using R = Driver::Result;
using Clock = std::chrono::steady_clock;

double timedFrame(Driver& d) {
    auto t0 = Clock::now();
    d.RunFrames(1);
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}
}  // namespace

void RegisterBenchDriverCommands() {
    Driver::AddCommand("clock", "clock", [](Driver&, const Driver::Args&) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6);
        return R::Output(text);
    });
    Driver::AddCommand("frame_timing", "frame_timing N", [](Driver& d, const Driver::Args& a) {
        double n = 0;
        if (a.size() != 1 || !Driver::ParseNumber(a[0], n) || n < 1 || n > 60 * 600) return R::Fail("frame_timing needs a number of frames");
        std::vector<double> frames;
        for (int i = 0; i < static_cast<int>(n); ++i) frames.push_back(timedFrame(d));
        std::sort(frames.begin(), frames.end());
        nlohmann::json out{{"frames", frames.size()}, {"medianMs", frames[frames.size() / 2]}, {"longestMs", frames.back()}};
        return R::Output(out.dump());
    });
    Driver::AddCommand("change_timing", "change_timing SCENE", [](Driver& d, const Driver::Args& a) {
        if (a.size() != 1) return R::Fail("change_timing needs a scene name");
        auto r = d.Execute("goto " + a[0]);
        if (!r.ok) return r;
        auto* tm = TransitionManager::InstanceIfPresent();
        if (!tm) return R::Fail("change_timing: no transition manager");
        std::vector<double> frames;
        for (int i = 0; i < 60 * 30 && tm->IsFade(); ++i) {
            bool full = tm->CoverAlpha() >= 0.999f;
            double ms = timedFrame(d);
            if (full || tm->CoverAlpha() >= 0.999f) frames.push_back(ms);
        }
        if (tm->IsFade()) return R::Fail("change_timing: the change did not finish in 30 s");
        if (frames.empty()) return R::Fail("change_timing: the screen was never fully covered");
        double covered = 0;
        for (double f : frames) covered += f;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        double typical = sorted[sorted.size() / 2], longest = sorted.back();
        int coveredFrames = static_cast<int>(frames.size());
        double work = 0;
        for (double f : frames) work += std::max(0.0, f - typical);
        nlohmann::json out{{"scene", a[0]},
                           {"coveredFrames", coveredFrames},
                           {"coveredMs", covered},
                           {"longestFrameMs", longest},
                           {"typicalFrameMs", typical},
                           {"workMs", work}};
        return R::Output(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
}
