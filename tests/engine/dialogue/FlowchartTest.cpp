// The flowchart as the game drives it: variables from the host, menus and blocks started while a
// menu is open, listeners that call back, runtime errors, seeded randomness, the speaker table,
// portrait stages.
#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Flowchart.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Play.hpp"
#include "engine/dialogue/Portraits.hpp"
#include "engine/dialogue/Speakers.hpp"

using namespace ke::dialogue;

namespace {

// Drives the dialogue engine as a host does and checks what the host can see after each step. A
// script is compiled into a shared program; a Flowchart then stops at a line, a menu or a command
// and goes on through advance() or choose(), while play() runs a script unattended and returns its
// events as text. Visit counts stay in a Flowchart from one execute() to the next, so the counts
// checked late in a test include its earlier runs. Speaker tables, a script file and the shared
// list of portrait stages are checked apart from the Flowchart.
std::shared_ptr<const Program> compile(const char* source) {
    auto parsed = parse(source, "Test.yarn");
    EXPECT_TRUE(parsed) << parsed.errorText();
    return parsed.program;
}

// Neither $酒場に行った nor $結果 is declared: the first is used as a condition and the second is compared
// with a string, and the tests expect them to be Bool and String for the host. $結果 is read right
// after the run command, so a handler has to write it while the dialogue waits there.
const char* kRoom = R"(title: 大臣と話す
---
<<declare $怪しい人 = "">>
大臣: 怪しい人を見たか？
-> シグルド
    <<set $怪しい人 to "シグルド">>
-> 酒売りの商人 <<if $酒場に行った>>
    <<set $怪しい人 to "酒売りの商人">>
<<run 怪しい人の情報を集めた結果>>
<<if $結果 == "支離滅裂">>
    大臣: 話にならん。
<<else>>
    大臣: {$結果}か……。
<<endif>>
===
title: 兵士
---
兵士: ここは通さん。
===
)";

TEST(Flowchart, HostVariablesAndTheMinistersDeduction) {
    ke::Log::setQuiet(true);
    Flowchart fc(compile(kRoom));
    // Quests reach the script as booleans of the same names; a '$' is optional.
    EXPECT_TRUE(fc.setBoolean("$酒場に行った", true));
    EXPECT_FALSE(fc.setNumber("酒場に行った", 1)) << "a Bool variable must refuse a number";
    EXPECT_FALSE(fc.setBoolean("怪しい人", true)) << "a String variable must refuse a bool";
    EXPECT_TRUE(fc.getBoolean("酒場に行った"));

    // execute() runs up to the first stop before it returns, so the line can be read at once.
    ASSERT_TRUE(fc.execute("大臣と話す"));
    EXPECT_EQ(fc.state(), Flowchart::State::Line);
    EXPECT_EQ(fc.line().speaker, "大臣");
    EXPECT_EQ(fc.line().body, "怪しい人を見たか？");
    fc.advance();
    ASSERT_EQ(fc.state(), Flowchart::State::Options);
    ASSERT_EQ(fc.options().size(), 2u);
    // Both options are listed either way; this one is open because the host set its variable
    // before the menu came up.
    EXPECT_TRUE(fc.options()[1].available);
    // choose() counts from 0, so 1 is the merchant, whose content sets $怪しい人 before the script
    // reaches the run command.
    ASSERT_TRUE(fc.choose(1));
    // The room's handler reads the string the choice set and writes the result back.
    ASSERT_EQ(fc.state(), Flowchart::State::Command);
    EXPECT_EQ(fc.command().name, "run");
    EXPECT_EQ(fc.command().args, std::vector<std::string>{"怪しい人の情報を集めた結果"});
    EXPECT_EQ(fc.getString("怪しい人"), "酒売りの商人");
    // This write must come before advance(), which goes straight on to the <<if>> that compares
    // $結果. The value is not 支離滅裂, so the else branch speaks.
    EXPECT_TRUE(fc.setString("結果", fc.getString("怪しい人")));
    fc.advance();
    ASSERT_EQ(fc.state(), Flowchart::State::Line);
    // text keeps the speaker in front; body, checked on the first line, holds just the words
    // spoken.
    EXPECT_EQ(fc.line().text, "大臣: 酒売りの商人か……。");
    fc.advance();
    EXPECT_FALSE(fc.isExecuting());
    // The visit counts because the block ran to its end. The next test abandons the same block at
    // its menu and finds 0.
    EXPECT_EQ(fc.visitCount("大臣と話す"), 1);
    EXPECT_FALSE(fc.value("誰も知らない変数"));
}

TEST(Flowchart, MenuStateChoicesAndBlocksStartedWhileAMenuIsOpen) {
    ke::Log::setQuiet(true);
    Flowchart fc(compile(kRoom));
    EXPECT_FALSE(fc.choose(0)) << "no menu is open";
    fc.execute("大臣と話す");
    fc.advance();
    ASSERT_TRUE(fc.isAwaitingOption());
    EXPECT_TRUE(fc.isExecuting()) << "a dialogue with an open menu is not over";
    // $酒場に行った is not set in this test, so its default closes the option, which still keeps its
    // place and index in the list.
    EXPECT_FALSE(fc.options()[1].available);
    EXPECT_FALSE(fc.choose(1)) << "an unavailable option cannot be chosen";
    // Two options have the indices 0 and 1, so 2 is one past the end. A refused choice changes
    // nothing and the menu stays open.
    EXPECT_FALSE(fc.choose(2));
    EXPECT_FALSE(fc.advance()) << "a menu waits for a choice, not a tap";
    EXPECT_TRUE(fc.isAwaitingOption());

    // The host starts another block: the menu is dropped and the block is already running.
    EXPECT_FALSE(fc.execute("ないブロック"));
    EXPECT_TRUE(fc.isAwaitingOption()) << "an unknown block starts nothing and leaves the menu";
    ASSERT_TRUE(fc.execute("兵士"));
    EXPECT_EQ(fc.state(), Flowchart::State::Line);
    EXPECT_EQ(fc.executingBlock(), "兵士");
    // The dropped menu takes its options along, so a choice that comes too late is refused and
    // cannot land in the new block.
    EXPECT_TRUE(fc.options().empty());
    EXPECT_FALSE(fc.choose(0));
    fc.advance();
    EXPECT_FALSE(fc.isExecuting());
    EXPECT_EQ(fc.visitCount("大臣と話す"), 0) << "an abandoned block was not left by the script";
    EXPECT_EQ(fc.visitCount("兵士"), 1);

    // A choice runs into its content before choose() returns: no moment without a block.
    fc.execute("大臣と話す");
    fc.advance();
    // The first option has a <<set>> and nothing to show, so the script runs through it and stops
    // at the run command.
    ASSERT_TRUE(fc.choose(0));
    EXPECT_TRUE(fc.isExecuting());
    EXPECT_EQ(fc.state(), Flowchart::State::Command);

    fc.stop();
    EXPECT_FALSE(fc.isExecuting());
    EXPECT_FALSE(fc.advance());
}

// A listener like the game's: most commands go on at once, "wait" holds the dialogue until the
// host says go on, "start" begins another block from inside the notification.
struct Recorder : Listener {
    std::vector<std::string> events;
    int finished = 0;
    void onLine(Flowchart& fc, const Line& l) override {
        // The event is noted before calling back, because advance() may bring further
        // notifications before it returns and the list would then be out of order.
        events.push_back("line: " + l.text);
        if (autoAdvance) fc.advance();
    }
    void onOptions(Flowchart& fc, const std::vector<Option>& options) override {
        events.push_back("options: " + std::to_string(options.size()));
        // Takes the first option of each menu, so a script under this listener goes past its menus
        // without help from the test.
        fc.choose(0);
    }
    void onCommand(Flowchart& fc, const Command& c) override {
        events.push_back("command: " + c.text);
        // Returning without a call leaves the Flowchart in the Command state until the test itself
        // calls advance().
        if (c.name == "wait") return;
        // execute() replaces the running block, so advance() must not follow it: that would skip
        // the first stop of the new block. at() throws if the command has no argument.
        if (c.name == "start") fc.execute(c.args.at(0));
        else fc.advance();
    }
    void onBlockStarted(Flowchart&, const std::string& block) override { events.push_back("block: " + block); }
    void onFinished(Flowchart& fc) override {
        ++finished;
        // exchange() empties the name before the new block starts. Otherwise the end of that block
        // would find it still set and start it again without end.
        if (!then.empty()) fc.execute(std::exchange(then, std::string()));
    }
    bool autoAdvance = true;
    std::string then;  // a block to start when the dialogue ends
};

TEST(Flowchart, ListenerMayCallBackWhileNotified) {
    ke::Log::setQuiet(true);
    Flowchart fc(compile(R"(title: A
---
一
<<run 何か>>
-> 選ぶ
    <<wait 1>>
    二
<<start B>>
見えない
===
title: B
---
B の行
===
)"));
    Recorder rec;
    fc.setListener(&rec);
    fc.execute("A");
    EXPECT_EQ(fc.state(), Flowchart::State::Command) << "the wait command holds the dialogue";
    // Everything up to the wait happened inside the one execute() call, driven by the listener.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"block: A", "line: 一", "command: run 何か", "options: 1",
                                                    "command: wait 1"}));
    rec.events.clear();
    fc.advance();
    // 見えない stands after <<start B>> in A and is missing here: once B has replaced A, the rest of A
    // does not run.
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"line: 二", "command: start B", "block: B", "line: B の行"}));
    EXPECT_FALSE(fc.isExecuting());
    // Two blocks ran but the dialogue ended once. Replacing A by B from inside a notification is
    // not an end.
    EXPECT_EQ(rec.finished, 1);
    EXPECT_EQ(fc.visitCount("B"), 1);

    // A block started from the end of another one runs on at once, whether the first one ran out
    // or stopped.
    rec.events.clear();
    rec.then = "B";
    fc.execute("B");
    // The first B ends, onFinished starts the second, and all four events are in before the outer
    // execute() returns.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"block: B", "line: B の行", "block: B", "line: B の行"}));
    EXPECT_FALSE(fc.isExecuting());
    // events was cleared but this counter was not: one end from the first part and two from the B
    // runs make 3. The visits of B add up the same way, 1 + 2.
    EXPECT_EQ(rec.finished, 3);
    EXPECT_EQ(fc.visitCount("B"), 3);
}

TEST(Flowchart, RuntimeErrorsStopTheDialogue) {
    ke::Log::setQuiet(true);
    // Each of these faults passes the parser and shows only when the script runs: a jump target
    // computed from a variable, two nodes that jump in a circle, and text that number() cannot
    // convert.
    auto program = compile(
        "title: Start\n---\n<<declare $先 = \"どこか\">>\nまず\n<<jump {$先}>>\n===\n"
        "title: Loop\n---\n<<jump Loop2>>\n===\ntitle: Loop2\n---\n<<jump Loop>>\n===\n"
        "title: Num\n---\n<<declare $s = \"abc\">>\n{number($s)}\n===\n");
    Flowchart fc(program);
    Recorder rec;
    fc.setListener(&rec);
    // With lines held, the test can stand on まず and let its own advance() run into the bad jump.
    rec.autoAdvance = false;
    fc.execute("Start");
    fc.advance();
    EXPECT_FALSE(fc.isExecuting());
    ASSERT_TRUE(fc.lastError());
    EXPECT_EQ(fc.lastError()->toString(), "Test.yarn:5: <<jump どこか>>: no node named どこか");
    EXPECT_EQ(rec.finished, 1) << "the dialogs must hear that the dialogue ended";

    fc.execute("Loop");  // two nodes that jump to each other and say nothing
    EXPECT_FALSE(fc.isExecuting());
    ASSERT_TRUE(fc.lastError());
    EXPECT_NE(fc.lastError()->message.find("endless loop"), std::string::npos);

    fc.execute("Num");
    EXPECT_FALSE(fc.isExecuting());
    ASSERT_TRUE(fc.lastError());
    // Lines count through the whole source, not per node: Start takes 1 to 6, Loop 7 to 10, Loop2
    // 11 to 14, and Num begins at 15, so its number() call is on 18.
    EXPECT_EQ(fc.lastError()->line, 18);

    PlayOptions options;
    options.start = "Start";
    auto result = play(program, options);
    ASSERT_TRUE(result.error);
    // Events before the error are kept, and no "stop" follows them as it does when a script runs
    // out.
    EXPECT_EQ(result.events, std::vector<std::string>{"line: まず"});
}

TEST(Flowchart, RandomIsSeededAndInRange) {
    // random() stays below 1, so the <<if>> always holds and the node jumps to itself. It shows a
    // line each time round, and the event limit is what ends the run.
    auto program = compile(
        "title: Start\n---\n{dice(6)} {random_range(3, 5)} {random_range(2, 2)} {random() < 1 and random() >= 0}\n"
        "<<if random() < 2>>\n<<jump Start>>\n<<endif>>\n===\n");
    auto run = [&](uint64_t seed) {
        PlayOptions options;
        options.seed = seed;
        options.maxEvents = 300;
        return play(program, options).events;  // ends with the event limit
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
    std::set<std::string> dice, range;
    for (const auto& e : run(7)) {
        // The fields lie between spaces. In "line: 4 5 2 True" the spaces are at 5, 7 and 9, which
        // gives dice "4", range "5" and the rest " 2 True".
        auto first = e.find(' '), second = e.find(' ', first + 1), third = e.find(' ', second + 1);
        dice.insert(e.substr(first + 1, second - first - 1));
        range.insert(e.substr(second + 1, third - second - 1));
        EXPECT_EQ(e.substr(third), " 2 True");
    }
    // Equality with the full set checks two things at once: no value falls outside the range, and
    // each one turns up, both ends included.
    EXPECT_EQ(dice, (std::set<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(range, (std::set<std::string>{"3", "4", "5"}));
}

TEST(SpeakerTable, ReadsTheGamesTableAndRefusesBadOnes) {
    std::vector<Error> errors;
    auto table = SpeakerTable::load(std::string(KESTRUNE_ASSETS_SOURCE) + "/dialogue/speakers.json", errors);
    ASSERT_TRUE(table) << (errors.empty() ? "" : errors[0].toString());
    ASSERT_NE(table->find("兵士"), nullptr);
    EXPECT_EQ(table->find("兵士")->plateName(), "兵士") << "an empty display name shows the id";
    ASSERT_NE(table->find("シグルド"), nullptr);
    EXPECT_NE(table->find("シグルド")->portrait("default"), nullptr);
    EXPECT_EQ(table->find("誰か"), nullptr);

    auto custom = SpeakerTable::parse(
        R"({"speakers": [{"id": "王", "name": "国王", "color": "#ff800080", "portraits": {"default": "k.png"}}]})",
        "s.json", errors);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->find("王")->plateName(), "国王");
    // The color reads as red, green, blue, alpha: ff is 255, 80 is 128, 00 is 0 and the last 80 is
    // an alpha of 128.
    EXPECT_EQ(custom->find("王")->nameColor, ke::Color::rgb8(255, 128, 0, 128));

    // In order: broken JSON, no speakers list, an id used twice, a color that is not in hex form,
    // a speaker without an id, and a portrait that is not a string.
    for (const char* bad : {"{", R"({"people": []})", R"({"speakers": [{"id": "a"}, {"id": "a"}]})",
                            R"({"speakers": [{"id": "a", "color": "red"}]})", R"({"speakers": [{"name": "x"}]})",
                            R"({"speakers": [{"id": "a", "portraits": {"p": 3}}]})"}) {
        // The vector is reused, so without this an error from the table before would pass for one
        // from this table.
        errors.clear();
        EXPECT_FALSE(SpeakerTable::parse(bad, "bad.json", errors)) << bad;
        EXPECT_FALSE(errors.empty()) << bad;
    }
}

TEST(Program, FileFixtureListsItsCommandsForTheContentChecker) {
    auto parsed = parseFile(std::string(KESTRUNE_TEST_DATA) + "/fixtures/Castle_B1_Jail.yarn");
    ASSERT_TRUE(parsed) << parsed.errorText();
    const Program& p = *parsed.program;
    EXPECT_EQ(p.fileName(), "Castle_B1_Jail.yarn");
    EXPECT_EQ(p.fileTags(), std::vector<std::string>{"scene:Castle_B1_Jail"});
    ASSERT_NE(p.findNode("カギ"), nullptr);
    EXPECT_EQ(p.findNode("カギ")->tags, std::vector<std::string>{"item"});
    // A variable is found with or without its '$'.
    ASSERT_NE(p.variable("細い木の棒を手に入れた"), nullptr);
    EXPECT_EQ(p.variable("$細い木の棒を手に入れた")->type, Type::Bool);
    std::vector<std::string> calls;
    // Each use becomes node:line:name plus its first argument, so one comparison checks the order,
    // place and content of the commands.
    for (const auto& use : p.commandUses())
        calls.push_back(use.node + ":" + std::to_string(use.line) + ":" + use.name +
                        (use.args.empty() ? "" : " " + use.args[0]));
    EXPECT_EQ(calls, (std::vector<std::string>{"カギ:16:run アイテム欄を開く_細い木の棒",
                                               "つぼ:27:run 細い木の棒を手に入れる",
                                               "細い木の棒を使う:35:run カギを手に入れる",
                                               "細い木の棒を使う:36:wait 1"}));

    PlayOptions options;
    options.start = "カギ";
    options.variables = {{"細い木の棒を手に入れた", "true"}};
    // Selections for play() count from 1, unlike choose(), so this takes the first option, 使う.
    // Variables are handed over as text.
    options.selections = {1};
    EXPECT_EQ(play(parsed.program, options).events,
              (std::vector<std::string>{"line: シグルド: この棒で届くかもしれない。", "option: 使う", "option: やめる",
                                        "select: 1", "command: run アイテム欄を開く_細い木の棒", "stop"}));
}

}  // namespace

namespace {

TEST(PortraitStage, ActiveListFollowsLifetimeAndActivation) {
    // Counts entries and does not just look for one, so a stage listed twice shows as 2.
    auto has = [](PortraitStage* s) {
        const auto& list = PortraitStage::activeStages();
        return std::count(list.begin(), list.end(), s);
    };
    size_t before = PortraitStage::activeStages().size();
    std::uintptr_t gone = 0;  // the destroyed stage's address, compared as a number only
    {
        // A stage is in the list from its construction, without a call to setActive().
        PortraitStage left, right;
        gone = reinterpret_cast<std::uintptr_t>(&left);
        EXPECT_EQ(has(&left), 1);
        right.setActive(false);
        right.setActive(false);
        EXPECT_EQ(has(&right), 0);
        right.setActive(true);
        right.setActive(true);
        EXPECT_EQ(has(&right), 1) << "activating twice must not list a stage twice";

        left.show("シグルド");
        left.show("兵士", "angry");
        left.show("シグルド", "smile");  // changes the portrait, keeps the place
        ASSERT_EQ(left.characters().size(), 2u);
        EXPECT_EQ(left.characters()[0].portrait, "smile");
        left.setDimmed("兵士", true);
        // Dimming someone who is not on the stage is accepted and leaves the others as they are.
        left.setDimmed("誰か", true);
        EXPECT_TRUE(left.find("兵士")->dimmed);
        left.hide("シグルド");
        EXPECT_FALSE(left.isPresent("シグルド"));
    }
    EXPECT_EQ(std::count_if(PortraitStage::activeStages().begin(), PortraitStage::activeStages().end(),
                            [gone](PortraitStage* s) { return reinterpret_cast<std::uintptr_t>(s) == gone; }),
              0)
        << "a destroyed stage must leave the list";
    // Both stages are gone, so the list is back to its old size whatever other stages were alive
    // before.
    EXPECT_EQ(PortraitStage::activeStages().size(), before);

    // The speaking character belongs to no single stage, so the test clears it again and leaves no
    // name behind for later tests.
    setSpeakingCharacter("シグルド");
    EXPECT_EQ(speakingCharacter(), "シグルド");
    setSpeakingCharacter("");
    EXPECT_EQ(speakingCharacter(), "");
}

}  // namespace
