// yarnplay FILE [--start NODE] [--select N ...] [--set VAR=VALUE ...] [--speakers FILE] [--seed N]
//
// Runs a dialogue script without the game and prints one event a line (see engine/dialogue/Play.hpp):
//   line: Name: text / option: text [disabled] / select: N / command: name args / stop
// Options count from 1. When a menu opens and no --select is left, the options are printed and
// the run ends there. Errors go to standard error as FILE:LINE: message; the exit code is 1 for
// an error in the script or the run, 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Play.hpp"
#include "engine/dialogue/Speakers.hpp"

namespace {
int usage(const char* message) {
    if (message) std::fprintf(stderr, "yarnplay: %s\n", message);
    std::fprintf(stderr,
                 "usage: yarnplay FILE [--start NODE] [--select N ...] [--set VAR=VALUE ...] [--speakers FILE] "
                 "[--seed N]\n");
    return 2;
}

bool readInt(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end && *end == '\0' && end != text;
}
}  // namespace

int main(int argc, char** argv) {
    ke::Log::setQuiet(true);
    std::string file, speakersFile;
    ke::dialogue::PlayOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--start") {
            const char* v = value("NODE");
            if (!v) return usage("--start needs a node name");
            options.start = v;
        } else if (a == "--select") {
            // One or more numbers: --select 1 2 or --select 1 --select 2.
            bool any = false;
            long long n;
            while (i + 1 < argc && readInt(argv[i + 1], n)) {
                options.selections.push_back(static_cast<int>(n));
                ++i;
                any = true;
            }
            if (!any) return usage("--select needs an option number");
        } else if (a == "--set") {
            const char* v = value("VAR=VALUE");
            std::string s = v ? v : "";
            size_t eq = s.find('=');
            if (!v || eq == std::string::npos || eq == 0) return usage("--set needs VAR=VALUE");
            options.variables.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        } else if (a == "--speakers") {
            const char* v = value("FILE");
            if (!v) return usage("--speakers needs a file");
            speakersFile = v;
        } else if (a == "--seed") {
            const char* v = value("N");
            long long n;
            if (!v || !readInt(v, n)) return usage("--seed needs a number");
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "-h" || a == "--help") {
            usage(nullptr);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return usage(("unknown option " + a).c_str());
        } else if (file.empty()) {
            file = a;
        } else {
            return usage("only one script at a time");
        }
    }
    if (file.empty()) return usage("no script given");

    std::optional<ke::dialogue::SpeakerTable> speakers;
    if (!speakersFile.empty()) {
        std::vector<ke::dialogue::Error> errors;
        speakers = ke::dialogue::SpeakerTable::load(speakersFile, errors);
        if (!speakers) {
            for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.toString().c_str());
            return 1;
        }
    }
    ke::dialogue::ParseOptions parseOptions;
    parseOptions.speakers = speakers ? &*speakers : nullptr;
    auto script = ke::dialogue::parseFile(file, parseOptions);
    if (!script) {
        std::fputs(script.errorText().c_str(), stderr);
        return 1;
    }
    auto result = ke::dialogue::play(script.program, options);
    for (const auto& e : result.events) std::printf("%s\n", e.c_str());
    std::fflush(stdout);
    if (result.error) {
        std::fprintf(stderr, "%s\n", result.error->toString().c_str());
        return 1;
    }
    return 0;
}
