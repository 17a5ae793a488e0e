// Scripts and the events they give, as yarnplay prints them; broken scripts and the error line.
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Play.hpp"
#include "engine/dialogue/Speakers.hpp"

using namespace ke::dialogue;

namespace {

struct GoodCase {
    const char* name;
    const char* source;
    std::vector<int> select;
    std::vector<std::pair<std::string, std::string>> set;
    std::string start;
    std::vector<std::string> events;
};

const char* kShop = R"(title: Start
---
<<declare $gold = 5>>
店主: いらっしゃい。
-> 買う <<if $gold >= 10>>
    店主: まいど。
-> 見るだけ
    店主: どうぞ。
    -> 剣を見る
        店主: 良い剣だろう。
    -> 盾を見る
        店主: 丈夫な盾だ。
    店主: ほかには？
-> 帰る
店主: またどうぞ。
===
)";

const char* kVariables = R"(title: Start
---
<<declare $回数 = 0>>
<<declare $名前 = "レイン" as String>>
<<set $回数 to $回数 + 2>>
<<set $回数 += 3>>
<<set $回数 = $回数 * 2>>
<<if $回数 == 10 && $名前 is "レイン">>
    回数は{$回数}、名前は{$名前}。
<<elseif $回数 > 10>>
    多い。
<<else>>
    少ない。
<<endif>>
<<if $オープニング>>
    オープニングを見た。
<<endif>>
見えない <<if false>>
見える <<if $回数 gte 10>>
===
)";

const char* kCommands = R"(title: Start
---
<<run 細い木の棒を手に入れる>>
<<wait 0.5>>
<<portrait シグルド angry>>
<<set $n to 3>>
<<sound "door open" {$n * 2}>>
<<jump 会話_兵士>>
見えない行。
===
title: 会話_兵士
---
兵士: 来たな。
<<stop>>
兵士: ここは見えない。
===
)";

const char* kGroups = R"(title: Start
---
<<declare $名前 = "レイン">>
-> {$名前}と話す #line:o1
    <<jump 別>>
-> 去る // a comment does not split the group

-> 二つ目の組
===
title: 別
---
別のノード。
===
)";

const char* kSearch = R"(title: Start
---
-> 調べる
    <<if $カギ>>
        カギがある。
        -> 取る
            取った。
        -> 置いておく
    <<else>>
        何もない。
    <<endif>>
    調べ終わった。
-> 去る
終わり。
===
)";

const std::vector<GoodCase>& goodCases() {
    static const std::vector<GoodCase> cases = {
        {"lines, speakers, tags, comments and escapes",
         "title: Start\n---\n兵士: 止まれ！ #line:a1 #mood\nただの地の文。\n"
         "シグルド:   おう。 // comment\nEscaped \\{braces\\} \\#hash \\/\\/slashes\n===\n",
         {}, {}, "",
         {"line: 兵士: 止まれ！", "line: ただの地の文。", "line: シグルド:   おう。",
          "line: Escaped {braces} #hash //slashes", "stop"}},
        {"menu waits when no selection is left", kShop, {}, {}, "",
         {"line: 店主: いらっしゃい。", "option: 買う [disabled]", "option: 見るだけ", "option: 帰る"}},
        {"nested options run their content, then go on after the group", kShop, {2, 2}, {}, "",
         {"line: 店主: いらっしゃい。", "option: 買う [disabled]", "option: 見るだけ", "option: 帰る", "select: 2",
          "line: 店主: どうぞ。", "option: 剣を見る", "option: 盾を見る", "select: 2", "line: 店主: 丈夫な盾だ。",
          "line: 店主: ほかには？", "line: 店主: またどうぞ。", "stop"}},
        {"an option condition follows a variable set from outside", kShop, {1}, {{"gold", "20"}}, "",
         {"line: 店主: いらっしゃい。", "option: 買う", "option: 見るだけ", "option: 帰る", "select: 1",
          "line: 店主: まいど。", "line: 店主: またどうぞ。", "stop"}},
        {"set, compound set, if/elseif/else, line conditions", kVariables, {}, {}, "",
         {"line: 回数は10、名前はレイン。", "line: 見える", "stop"}},
        {"a quest boolean reaches the script by name", kVariables, {}, {{"オープニング", "true"}}, "",
         {"line: 回数は10、名前はレイン。", "line: オープニングを見た。", "line: 見える", "stop"}},
        {"operators and their precedence",
         "title: Start\n---\n"
         "{1 + 2 * 3} {(1 + 2) * 3} {7 % 3} {10 / 4} {-2 - -3} {2 * -3}\n"
         "{true and false} {true or false} {true xor true} {not false} {!true} {true ^ false}\n"
         "{1 < 2} {2 <= 2} {3 gt 4} {3 gte 3} {1 lt 2} {2 lte 1} {1 eq 1} {1 neq 1} {2 is 2}\n"
         "{\"a\" + \"b\"} {\"x\" == \"x\"} {1 != 2} {true && !false || false} {0.1 + 0.2 == 0.3} {1 / 3}\n"
         // and, or and xor share one level and group from the left in this language.
         "{true or false and false} {not true == false}\n"
         "===\n",
         {}, {}, "",
         {"line: 7 9 1 2.5 1 -6", "line: False True False True False True",
          "line: True True False True True False True False True", "line: ab True True True True 0.33333334",
          "line: False True", "stop"}},
        {"built-in functions and visits",
         "title: Start\n---\n"
         "<<if visited(\"Start\")>>\n    二度目。{visited_count(\"Start\")}\n<<else>>\n"
         "    初めて。{visited_count(\"Start\")}\n<<endif>>\n"
         "<<if visited_count(\"Start\") < 2>>\n    <<jump Start>>\n<<endif>>\n"
         "{round(2.5)} {round(3.5)} {round_places(3.14159, 2)} {floor(-1.5)} {ceil(1.2)} {inc(1)} {inc(1.5)}"
         " {dec(1)} {dec(1.5)} {decimal(3.25)} {int(-3.7)} {string(12) + \"個\"} {number(\"4\") + 1}"
         " {bool(\"true\")} {bool(0)} {visited(\"どこにもない\")}\n"
         "===\n",
         {}, {}, "",
         {"line: 初めて。0", "line: 二度目。1", "line: 二度目。2",
          "line: 2 4 3.14 -2 2 2 2 0 1 0.25 -3 12個 5 True False False", "stop"}},
        {"commands with arguments and expressions, jump and stop", kCommands, {}, {}, "",
         {"command: run 細い木の棒を手に入れる", "command: wait 0.5", "command: portrait シグルド angry",
          "command: sound \"door open\" 6", "line: 兵士: 来たな。", "stop"}},
        {"start at a named block", kCommands, {}, {}, "会話_兵士", {"line: 兵士: 来たな。", "stop"}},
        {"an empty line ends an option group", kGroups, {2, 1}, {}, "",
         {"option: レインと話す", "option: 去る", "select: 2", "option: 二つ目の組", "select: 1", "stop"}},
        {"an option's content jumps to another block", kGroups, {1}, {}, "",
         {"option: レインと話す", "option: 去る", "select: 1", "line: 別のノード。", "stop"}},
        {"options inside if, tabs as indentation",
         "title: Start\n---\n<<if true>>\n\t-> 一\n\t\t一の中\n\t\t\tもっと深い行\n\t-> 二\n<<else>>\n\t-> 三\n<<endif>>\n後\n===\n",
         {1}, {}, "",
         {"option: 一", "option: 二", "select: 1", "line: 一の中", "line: もっと深い行", "line: 後", "stop"}},
        {"if inside an option's content, options inside the if", kSearch, {1, 1}, {{"カギ", "true"}}, "",
         {"option: 調べる", "option: 去る", "select: 1", "line: カギがある。", "option: 取る", "option: 置いておく",
          "select: 1", "line: 取った。", "line: 調べ終わった。", "line: 終わり。", "stop"}},
        {"the else branch inside an option's content", kSearch, {1}, {}, "",
         {"option: 調べる", "option: 去る", "select: 1", "line: 何もない。", "line: 調べ終わった。", "line: 終わり。",
          "stop"}},
        {"jump to a block named by an expression",
         "title: Start\n---\n<<declare $行き先 = \"B\">>\n<<jump {$行き先}>>\n===\n"
         "title: B\n---\nBに来た。\n===\n",
         {}, {}, "", {"line: Bに来た。", "stop"}},
        {"without a Start node the first node runs; headers and blank lines",
         "\n// leading comment\ntitle: 最初\nposition: 10,20\ncolor: red\n---\n\n   \n最初の行。\n===\n", {}, {}, "",
         {"line: 最初の行。", "stop"}},
        {"undeclared variables take their type from their use",
         "title: Start\n---\n<<set $s to \"文字\">>\n<<if $フラグ>>\n    no\n<<endif>>\n<<set $k to $k + 1>>\n"
         "{$s}{$k}{$フラグ}\n===\n",
         {}, {}, "", {"line: 文字1False", "stop"}},
    };
    return cases;
}

class GoodScript : public testing::TestWithParam<size_t> {};

TEST_P(GoodScript, GivesItsEvents) {
    ke::Log::setQuiet(true);
    const GoodCase& c = goodCases()[GetParam()];
    SCOPED_TRACE(c.name);
    auto parsed = parse(c.source, "Test.yarn");
    ASSERT_TRUE(parsed) << parsed.errorText();
    PlayOptions options;
    options.selections = c.select;
    options.variables = c.set;
    options.start = c.start;
    auto result = play(parsed.program, options);
    EXPECT_FALSE(result.error) << result.error->toString();
    EXPECT_EQ(result.events, c.events);
}

INSTANTIATE_TEST_SUITE_P(Table, GoodScript, testing::Range<size_t>(0, goodCases().size()));

struct BadCase {
    const char* source;
    int line;
    const char* message;  // part of the message
};

const std::vector<BadCase>& badCases() {
    static const std::vector<BadCase> cases = {
        {"title: Start\n---\nA\n<<jump 会話_兵士>>\n===\n", 4, "<<jump 会話_兵士>>: no node named 会話_兵士"},
        {"title: Start\n---\n<<if true>>\n  A\n===\n", 3, "not closed with <<endif>>"},
        {"title: Start\n---\n-> A\n        deep\n    shallow\n===\n", 5, "bad indentation"},
        {"title: Start\n---\n-> A\n    -> A1\n  -> B\n===\n", 5, "bad indentation"},
        {"title: Start\n---\n<<endif>>\n===\n", 3, "<<endif>> without <<if>>"},
        {"title: Start\n---\n<<if true>>\n<<else>>\n<<else>>\n<<endif>>\n===\n", 5, "after <<else>>"},
        {"title: A\n---\nx\n===\ntitle: A\n---\ny\n===\n", 5, "duplicate node title A"},
        {"title: Start\n---\n<<declare $n = 1>>\n<<set $n to \"s\">>\n===\n", 4, "type error"},
        {"title: Start\n---\n<<if 1>>\n<<endif>>\n===\n", 3, "condition must be a Bool, not a Number"},
        {"title: Start\n---\n{1 + \"a\"}\n===\n", 3, "+ needs two numbers or two strings"},
        {"title: Start\n---\n<<if \"a\" < 2>>\n<<endif>>\n===\n", 3, "< needs a Number, not a String"},
        {"title: Start\n---\n<<set $b to true>>\n{$b == 1}\n===\n", 4, "compares a Bool with a Number"},
        {"title: Start\n---\n-> x <<if \"yes\">>\n===\n", 3, "option's condition must be a Bool"},
        {"title: Start\n---\n{round(1, 2)}\n===\n", 3, "round() takes 1 argument, not 2"},
        {"title: Start\n---\n{visited(3)}\n===\n", 3, "visited() wants a String"},
        {"title: Start\n---\n{foo()}\n===\n", 3, "unknown function foo()"},
        {"title: Start\n---\nline\n\n{$q}\n===\n", 5, "cannot tell the type of $q"},
        {"title: Start\n---\n<<declare $x = 1>>\n<<declare $x = 2>>\n===\n", 4, "already declared on line 3"},
        {"title: Start\n---\n<<declare $x = $y>>\n===\n", 3, "must be a constant"},
        {"title: Start\n---\n<<declare $x = 1 as String>>\n===\n", 3, "not a String"},
        {"title: Start\n---\n<<set x to 1>>\n===\n", 3, "expected a variable"},
        {"title: Start\n---\n<<set $x 1>>\n===\n", 3, "expected 'to' or '='"},
        {"title: Start\n---\n<<set $s to \"abc>>\n===\n", 3, "not closed"},
        {"title: Start\n---\nA {$x\n===\n", 3, "{ is not closed with }"},
        {"title: Start\n---\nA } B\n===\n", 3, "} without {"},
        {"title: Start\n---\n<<run foo\n===\n", 3, "<< is not closed with >>"},
        {"title: Start\n---\n<<if (1 + 2>>\n<<endif>>\n===\n", 3, "expected ) to close ("},
        {"title: Start\n---\n<<if 1 +>>\n<<endif>>\n===\n", 3, "expected a value after +"},
        {"title: Start\n---\nhi #tag more\n===\n", 3, "after a #tag"},
        {"title: Start\n---\n<<jump two words>>\n===\n", 3, "expected a node name"},
        {"title: Start\n---\n-> <<if true>>\n===\n", 3, "option without text"},
        {"title: Start\n---\n<<wait 1>> #tag extra\n===\n", 3, "after a #tag"},
        {"position: 1,2\n---\nA\n===\n", 1, "without a title"},
        {"title: Start\n---\nA\n", 1, "not closed with ==="},
        {"title: my node\n---\nA\n===\n", 1, "node titles hold only"},
        {"title: Start\nnot a header\n---\nA\n===\n", 2, "expected a header"},
        {"title: Start\n---\nA\n===\ntitle: B\n---\n\xff\xfe\n===\n", 7, "not valid UTF-8"},
        {"", 1, "no nodes"},
    };
    return cases;
}

class BrokenScript : public testing::TestWithParam<size_t> {};

TEST_P(BrokenScript, IsRefusedWithItsLine) {
    const BadCase& c = badCases()[GetParam()];
    SCOPED_TRACE(c.source);
    auto parsed = parse(c.source, "Broken.yarn");
    EXPECT_FALSE(parsed);
    ASSERT_FALSE(parsed.errors.empty());
    bool found = false;
    for (const auto& e : parsed.errors)
        found = found || (e.line == c.line && e.file == "Broken.yarn" && e.message.find(c.message) != std::string::npos);
    EXPECT_TRUE(found) << "wanted line " << c.line << ": " << c.message << "\ngot:\n" << parsed.errorText();
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenScript, testing::Range<size_t>(0, badCases().size()));

TEST(BrokenScript, ReportsEveryErrorWithFileAndLine) {
    const char* source =
        "title: Start\n---\n<<jump 会話_兵士>>\n<<set $n to 1>>\n<<set $n to \"x\">>\n===\n"
        "title: Start\n---\n===\n";
    auto parsed = parse(source, "Castle_B1_Jail.yarn");
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.errorText(),
              "Castle_B1_Jail.yarn:3: <<jump 会話_兵士>>: no node named 会話_兵士\n"
              "Castle_B1_Jail.yarn:5: type error: $n is a Number and cannot be set to a String\n"
              "Castle_B1_Jail.yarn:7: duplicate node title Start (first on line 1)\n");
}

TEST(BrokenScript, UnknownSpeakerWhenATableIsGiven) {
    SpeakerTable table;
    table.add({"兵士", "", ke::Color::white(), {}});
    const char* source = "title: Start\n---\n兵士: はい\n地の文\n大臣: 何だ\n{$x}: 動的な名前は実行時に決まる\n"
                         "<<declare $x = \"大臣\">>\n[b]兵士[/b]: 名前の飾りは名前ではない\n===\n";
    ParseOptions options;
    options.speakers = &table;
    auto parsed = parse(source, "Room.yarn", options);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.errorText(), "Room.yarn:5: unknown speaker 大臣\n");
    // Without a table the same script is fine, and the table can check it afterwards.
    auto unchecked = parse(source, "Room.yarn");
    ASSERT_TRUE(unchecked) << unchecked.errorText();
    auto errors = table.validate(*unchecked.program);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].toString(), "Room.yarn:5: unknown speaker 大臣");
}

}  // namespace
