// Any input gives a program or errors: never a crash, a hang or a runaway allocation. Mutated
// scripts and pathological nesting (the sanitizer build turns a fault here into a failure).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Play.hpp"

using namespace ke::dialogue;

namespace {

// Feeds broken and extreme scripts to the parser and checks that each gives either a program or a
// limited list of errors. This seed uses most of the syntax, so that random edits strike many
// parts of the parser. check() judges one input and plays it if it parsed; the nesting test builds
// inputs by repetition and expects them all to be refused.
const char* kSeed = R"(title: Start
tags: a b
---
<<declare $gold = 5>>
<<declare $名前 = "レイン">>
兵士: 止まれ！{$名前}、所持金は{$gold * 2}だ。 #line:x1
<<if $gold < 10 and not visited("B") || $flag>>
    -> はい <<if $gold >= 1>> #t
        <<set $gold to $gold + round(1.5)>>
        <<run 何か "引数" {$gold}>>
    -> いいえ
        <<jump B>>
<<elseif $gold == 10>>
    \{escaped\} // comment
<<else>>
    <<stop>>
<<endif>>
===
title: B
---
{dice(6)} {random_range(1, 3)} {string(1) + "a"} {99999999999999999999999999999999999999999 * 10}
<<jump {"St" + "art"}>>
===
)";

// Whatever comes out, it must be one or the other, and a program must run to an end.
void check(const std::string& source) {
    auto parsed = parse(source, "Fuzz.yarn");
    // True when exactly one holds: a program without errors, or errors without a program.
    ASSERT_NE(static_cast<bool>(parsed), !parsed.errors.empty()) << source;
    ASSERT_LE(parsed.errors.size(), 50u);
    for (const auto& e : parsed.errors) ASSERT_GE(e.line, 0);
    if (parsed) {
        PlayOptions options;
        options.selections = {1, 2, 1};
        // B jumps back to Start and edits can make tighter loops, so the limit is what ends such a
        // run. A runtime error is an acceptable end too, so the result is not looked at.
        options.maxEvents = 200;
        play(parsed.program, options);
    }
}

TEST(Robustness, MutatedScriptsGiveAResultOrErrors) {
    ke::Log::setQuiet(true);
    const std::string seed = kSeed;
    // A fixed start value gives the same 3000 scripts on each run, so a failure can be repeated.
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the high bits, because the low bits of this kind of generator repeat after a short
        // period.
        return static_cast<size_t>(state >> 33);
    };
    // The literal is split after \xff because the letters that follow are hex digits and would be
    // read into the escape. Bytes are picked one by one, so the three bytes of あ usually arrive as
    // broken UTF-8.
    const std::string alphabet = "<>{}()$\"#/\\-=:!&|^ \t\n\r\xe3\x81\x82\xff" "abcif01.";
    int programs = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string s = seed;
        int edits = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < edits; ++k) {
            // The + 1 allows an edit at the very end, and avoids a division by zero once a cut has
            // emptied the string.
            size_t at = next() % (s.size() + 1);
            switch (next() % 4) {
                case 0: s.insert(at, 1, alphabet[next() % alphabet.size()]); break;
                case 1: if (at < s.size()) s.erase(at, 1 + next() % 8); break;
                case 2: if (at < s.size()) s[at] = alphabet[next() % alphabet.size()]; break;
                case 3: s = s.substr(0, at); break;
            }
        }
        check(s);
        // A failed ASSERT in check() leaves just that function, so the loop has to ask for it.
        if (HasFatalFailure()) return;
        programs += parse(s, "Fuzz.yarn") ? 1 : 0;
    }
    // The mutations must also leave runnable scripts, or the run half of check() tests nothing.
    EXPECT_GT(programs, 100);
}

TEST(Robustness, PathologicalNestingIsAnErrorNotACrash) {
    ke::Log::setQuiet(true);
    const std::string head = "title: Start\n---\n";
    std::vector<std::string> inputs = {
        head + "{" + std::string(100000, '(') + "1" + std::string(100000, ')') + "}\n===\n",
        head + "{" + std::string(100000, '-') + "1}\n===\n",
        head + "{" + std::string(50000, '!') + "true}\n===\n",
        head + std::string(200000, '{') + "\n===\n",
        head + std::string(100000, '<') + "\n===\n",
    };
    std::string chain = head + "{1";
    // A flat sum has no brackets, yet this many terms must be refused like deep nesting.
    for (int i = 0; i < 100000; ++i) chain += " + 1";
    inputs.push_back(chain + "}\n===\n");
    std::string deepOptions = head, deepIfs = head;
    // Each option is indented one space more than the one before, which makes 3000 levels.
    for (int i = 0; i < 3000; ++i) deepOptions += std::string(static_cast<size_t>(i), ' ') + "-> o\n";
    for (int i = 0; i < 3000; ++i) deepIfs += "<<if true>>\n";
    inputs.push_back(deepOptions + "===\n");
    inputs.push_back(deepIfs + "===\n");
    std::string manyNodes;
    // Each node jumps to the next, and the last one, N1999, names N2000, which does not exist.
    for (int i = 0; i < 2000; ++i) manyNodes += "title: N" + std::to_string(i) + "\n---\n<<jump N" + std::to_string(i + 1) + ">>\n===\n";
    inputs.push_back(manyNodes);
    for (const auto& s : inputs) {
        SCOPED_TRACE(s.substr(head.size(), 40));
        auto parsed = parse(s, "Deep.yarn");
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(parsed.errors.empty());
        // The list of errors stays limited even when thousands of lines are at fault.
        EXPECT_LE(parsed.errors.size(), 50u);
    }
}

}  // namespace
