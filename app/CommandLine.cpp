/*
 * Turns the argument list into a CommandLine in one left-to-right pass, starting from the struct's
 * defaults, so an empty list succeeds with those defaults. Options that take a value consume the
 * next argument, and a repeated option keeps its last value. The first bad argument ends the pass
 * with a message in `error`. Numbers are checked here only for some options; --safe-area and
 * --monkey, for instance, are passed on as raw text.
 */
#include "app/CommandLine.hpp"

#include <charconv>

namespace {
// The whole string must be one decimal int: "12" passes, while "12x", "+5", " 5", an empty string
// and values too large for int fail. A leading minus is accepted, so callers check the range
// themselves.
bool toInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

const char* CommandLineUsage() {
    return "usage: kestrune [--headless] [--script FILE|-] [--data-dir DIR] [--frames N [--screenshot PNG]]\n"
           "                [--size WxH] [--software] [--audio-record WAV] [--offline] [--safe-area X,Y,W,H]\n"
           "                [--check-content] [--monkey SECONDS --seed N] [--draw-every-frame]\n"
           "                [--explore CHECKPOINT,... [--explore-states N] [--explore-later CHECKPOINT,...]\n"
           "                 [--explore-report JSON]]\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine c;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves the loop's own index on, so the value is not read again as an option. It takes
        // whatever comes next, even text starting with "--".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") c.headless = true;
        else if (a == "--software") c.software = true;
        else if (a == "--offline") c.offline = true;
        else if (a == "--check-content") c.checkContent = true;
        else if (a == "--draw-every-frame") c.drawEveryFrame = true;
        else if (a == "--help" || a == "-h") c.help = true;
        else if (a == "--script") { if (!value(c.script)) return std::nullopt; }
        else if (a == "--data-dir") { if (!value(c.dataDir)) return std::nullopt; }
        else if (a == "--screenshot") { if (!value(c.screenshot)) return std::nullopt; }
        else if (a == "--audio-record") { if (!value(c.audioRecord)) return std::nullopt; }
        else if (a == "--safe-area") { if (!value(c.safeArea)) return std::nullopt; }
        else if (a == "--monkey") { if (!value(c.monkeySeconds)) return std::nullopt; }
        else if (a == "--explore") { if (!value(c.explore)) return std::nullopt; }
        else if (a == "--explore-report") { if (!value(c.exploreReport)) return std::nullopt; }
        else if (a == "--explore-later") { if (!value(c.exploreLater)) return std::nullopt; }
        else if (a == "--explore-states") {
            if (!value(v) || !toInt(v, c.exploreStates) || c.exploreStates < 1) {
                error = "--explore-states needs a whole number above 0";
                return std::nullopt;
            }
        }
        else if (a == "--frames") {
            // Negative counts are refused because -1 stands for "not given", which the screenshot
            // check below relies on.
            if (!value(v) || !toInt(v, c.frames) || c.frames < 0) {
                error = "--frames needs a whole number of frames";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            int s = 0;
            if (!value(v) || !toInt(v, s)) {
                error = "--seed needs a whole number";
                return std::nullopt;
            }
            // A negative seed wraps around: -1 becomes 4294967295 with a 32-bit unsigned.
            c.seed = static_cast<unsigned>(s);
        } else if (a == "--size") {
            if (!value(v)) return std::nullopt;
            // Splits at the first x: "640x960" gives 640 and 960, while "640x" and "640x960x2"
            // fail in toInt.
            auto x = v.find('x');
            if (x == std::string::npos || !toInt(v.substr(0, x), c.width) || !toInt(v.substr(x + 1), c.height) || c.width < 64 ||
                c.height < 64 || c.width > 8192 || c.height > 8192) {
                error = "--size needs WIDTHxHEIGHT, for example 640x960";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    // Checked after the loop so that the options may come in any order.
    if (!c.screenshot.empty() && c.frames < 0 && c.script.empty()) {
        error = "--screenshot needs --frames N (or use the script command `screenshot`)";
        return std::nullopt;
    }
    return c;
}
