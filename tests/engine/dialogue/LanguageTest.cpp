// The language as scripts write it: markup and its attribute ranges, select/plural/ordinal,
// format(), tracking: never, #line ids, where indentation counts, text after a command,
// <<call>> and functions the host adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/dialogue/Flowchart.hpp"
#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Parser.hpp"
#include "engine/dialogue/Play.hpp"

using namespace ke::dialogue;

namespace {

// Checks the script language by turning results into plain strings and comparing them with tables
// of expected ones. The first tests call the markup parser, the plural rules and the value
// formatter directly. The later ones wrap a body in a node, compile it with a library of host
// functions, and either play it to a list of events or look for an expected error at its line.
// describe() flattens attributes so that a mismatch is readable in the test output. The notes
// written by a host function are shared by the whole process and have to be cleared before use.
std::string describe(const MarkupAttribute& a) {
    // Gives "name@position+length", counted in characters and not in bytes: in 「牢屋のカギ」 the bold
    // part is b@1+5, though the bracket before it takes three bytes in UTF-8.
    std::string s = a.name + "@" + std::to_string(a.position) + "+" + std::to_string(a.length);
    // The type is added to each value, so size=2:Number differs from a property that holds the
    // text 2.
    for (const auto& p : a.properties) s += " " + p.name + "=" + p.value.toString() + ":" + std::string(typeName(p.value.type()));
    return s;
}

std::vector<std::string> describe(const std::vector<MarkupAttribute>& list) {
    std::vector<std::string> out;
    for (const auto& a : list) out.push_back(describe(a));
    return out;
}

// --- markup on its own ---------------------------------------------------------------------------

struct MarkupCase {
    const char* source;
    const char* plain;
    std::vector<std::string> attributes;
    const char* error;  // part of the error, "" for none
};

TEST(Markup, PlainTextAndAttributeRanges) {
    // Ranges may overlap: in [a]x[b]y[/a]z[/b] a covers xy and b covers yz. A self-closing marker
    // with white space or the line start before it takes one space after it, so "A [pause=500/] B"
    // becomes "A B", while "A[pause/] B" keeps its space and trimwhitespace=false keeps both.
    // Inside nomarkup everything stays as typed, backslash included, hence the length of 13. A
    // marker left open reaches to the end of the text.
    const std::vector<MarkupCase> cases = {
        {"Oh, [wave]hello[/wave] there!", "Oh, hello there!", {"wave@4+5"}, ""},
        {"[a]x[b]y[/a]z[/b]", "xyz", {"a@0+2", "b@1+2"}, ""},
        {"[a][b]xy[/]z", "xyz", {"a@0+2", "b@0+2"}, ""},
        {"「[b]牢屋のカギ[/b]」を手に入れた", "「牢屋のカギ」を手に入れた", {"b@1+5"}, ""},
        {"A [pause=500/] B", "A B", {"pause@2+0 pause=500:Number"}, ""},
        {"[pause/] B", "B", {"pause@0+0"}, ""},
        {"A[pause/] B", "A B", {"pause@1+0"}, ""},
        {"A [p trimwhitespace=false/] B", "A  B", {"p@2+0 trimwhitespace=False:Bool"}, ""},
        {"[wave size=2 speed=0.5 name=\"big one\" on=true word=abc]x[/wave]", "x",
         {"wave@0+1 size=2:Number speed=0.5:Number name=big one:String on=True:Bool word=abc:String"}, ""},
        {"[color=#c0392b]赤[/color]", "赤", {"color@0+1 color=#c0392b:String"}, ""},
        {"\\[not\\] markup", "[not] markup", {}, ""},
        {"[nomarkup][b]raw[/b] \\[[/nomarkup]!", "[b]raw[/b] \\[!", {"nomarkup@0+13"}, ""},
        {"[注意]open to the end", "open to the end", {"注意@0+15"}, "[注意] is not closed with [/注意] (write \\[ for a bracket)"},
        {"[b]x[/i]", "x", {"b@0+1"}, "[/i] closes nothing"},
        {"a [b c", "a [b c", {}, "'[' is not closed with ']'"},
        {"a ] b", "a ] b", {}, "']' without '['"},
        {"[=x]y", "y", {}, "a marker without a name"},
        {"[b c]y", "y", {}, "property c needs =value"},
        {"[plural value=2 one=\"%個\"/]", "", {}, "needs an other="},
        {"[select m=\"a\"/]", "", {}, "[select] needs a value"},
        {"[plural value=x other=\"%\"/]", "x", {}, "'x' is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto r = parseMarkup(c.source);
        EXPECT_EQ(r.marked.text, c.plain);
        EXPECT_EQ(describe(r.marked.attributes), c.attributes);
        // A case with an error needs just a part of the message; a case without one must leave the
        // error empty.
        if (*c.error) EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        else EXPECT_EQ(r.error, "");
    }
}

TEST(Markup, AHostileLineStaysLinear) {
    std::string many;
    // 1200 markers of three characters each, none of them closed, which is 200 more than the
    // parser takes.
    for (int i = 0; i < 1200; ++i) many += "[a]";
    auto r = parseMarkup(many + "x");
    EXPECT_NE(r.error.find("more than 1000 markers"), std::string::npos) << r.error;
    EXPECT_EQ(r.marked.attributes.size(), 1000u);
    // The first 1000 markers use up 3000 characters; the other 600 and the x come out as text.
    EXPECT_EQ(r.marked.text, many.substr(3000) + "x") << "the rest is taken as it is";
}

TEST(Markup, PluralCategoriesOfJapaneseAndEnglish) {
    struct Case {
        double n;
        const char* enCardinal;
        const char* enOrdinal;
    };
    // 11, 12, 13 and 111 are exceptions among the ordinals: 21 is "one" as in 21st, but 11 is
    // "other" as in 11th. A fraction such as 1.5 is "other" in both columns.
    const std::vector<Case> cases = {
        {0, "other", "other"}, {1, "one", "one"},     {2, "other", "two"},   {3, "other", "few"},
        {4, "other", "other"}, {11, "other", "other"}, {12, "other", "other"}, {13, "other", "other"},
        {21, "other", "one"},  {22, "other", "two"},   {23, "other", "few"},  {101, "other", "one"},
        {111, "other", "other"}, {1.5, "other", "other"}, {-1, "other", "one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(pluralCategory(c.n, "en", false), c.enCardinal);
        // A locale with a region follows the rules of its language.
        EXPECT_EQ(pluralCategory(c.n, "en-GB", true), c.enOrdinal);
        // Japanese has one form for both.
        EXPECT_EQ(pluralCategory(c.n, "ja", false), "other");
        EXPECT_EQ(pluralCategory(c.n, "ja", true), "other");
    }
}

TEST(Markup, FormatFunctionReadsItsPlaceholders) {
    struct Case {
        const char* format;
        Value value;
        const char* out;  // nullptr: refused
    };
    // Halves round away from zero: 2.5 with F0 gives 3 and -0.25 with F1 gives -0.3. N also groups
    // the thousands. D pads the digits without counting the minus sign, so -5 with d2 is -05, and
    // the letter may be small. Refused are an index other than 0, an unknown letter, F on text, D
    // on a fraction and a brace without its partner.
    const std::vector<Case> cases = {
        {"{0}", Value("x"), "x"},
        {"所持金{0}ゴールド", Value(12), "所持金12ゴールド"},
        {"{0:F2}", Value(3.14159), "3.14"},
        {"{0:F0}", Value(2.5), "3"},
        {"{0:F1}", Value(-0.25), "-0.3"},
        {"{0:N0}", Value(1234567), "1,234,567"},
        {"{0:N1}", Value(-1234.56), "-1,234.6"},
        {"{0:D3}", Value(7), "007"},
        {"{0:d2}", Value(-5), "-05"},
        {"{{0}} {0}", Value(1), "{0} 1"},
        {"{1}", Value(1), nullptr},
        {"{0:X}", Value(1), nullptr},
        {"{0:F2}", Value("abc"), nullptr},
        {"{0:D}", Value(1.5), nullptr},
        {"{0", Value(1), nullptr},
        {"}", Value(1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::string why;
        auto out = formatValue(c.format, c.value, &why);
        if (c.out) {
            // Must be an ASSERT, because the next line dereferences the result.
            ASSERT_TRUE(out) << why;
            EXPECT_EQ(*out, c.out);
        } else {
            EXPECT_FALSE(out);
            // A refusal has to give its reason; the script error for a bad format() is expected to
            // name the placeholder.
            EXPECT_FALSE(why.empty());
        }
    }
}

// --- whole scripts -------------------------------------------------------------------------------

// Functions a test host adds. `notes` records what <<call note(...)>> was given.
std::vector<std::string>& notes() {
    // One vector for the whole process, made on first use. Entries stay until someone clears them.
    static std::vector<std::string> n;
    return n;
}

// Built once on first use and kept until the program ends, so the pointer that compile() passes to
// the parser stays valid.
const FunctionLibrary& hostLibrary() {
    static const FunctionLibrary lib = [] {
        FunctionLibrary l;
        // There is no inventory behind this: the jail key is the one item the host has, and every
        // other name gives false.
        l.add("has_item", Type::Bool, {Type::String}, [](const auto& a) { return Value(a[0].string() == "牢屋のカギ"); });
        l.add("add3", Type::Number, {Type::Number, Type::Number, Type::Number},
              [](const auto& a) { return Value(a[0].number() + a[1].number() + a[2].number()); });
        // A parameter of type Unknown takes a value of any type; the tests pass a String, a Number
        // and a Bool.
        l.add("note", Type::Bool, {Type::Unknown}, [](const auto& a) {
            notes().push_back(a[0].toString());
            return Value(true);
        });
        l.add("hero", Type::String, {}, [](const auto&) { return Value("レイン"); });
        // Declares a Number but returns a String. The parser goes by the declaration and accepts
        // calls to it, so the mismatch shows when the script runs.
        l.add("broken", Type::Number, {}, [](const auto&) { return Value("not a number"); });
        return l;
    }();
    return lib;
}

ParseResult compile(const std::string& source) {
    ParseOptions options;
    // Without this the parser knows just the built-in functions and refuses scripts that call the
    // host's.
    options.functions = &hostLibrary();
    return parse(source, "Lang.yarn", options);
}

std::string node(const std::string& body) { return "title: Start\n---\n" + body + "===\n"; }

struct ScriptCase {
    const char* name;
    std::string source;
    std::vector<std::string> events;
    // Counted from 1. When a menu comes up and no selection is left, the run ends there, so such
    // an event list closes with its options and not with "stop".
    std::vector<int> select = {};
    // Decides the plural and ordinal forms; the English case has to set it.
    const char* locale = "ja";
};

TEST(Language, ScriptsGiveTheirLinesAndOptions) {
    ke::Log::setQuiet(true);
    // In a plural text % stands for the value and \% for a percent sign, but outside a marker \%
    // stays as typed. In the tracking case Start is counted each time it jumps away: 雑談 prints a
    // count of 1, then 2, and at 3 the test < 3 fails and the script ends. The visits to 雑談 itself
    // stay at 0 throughout.
    const std::vector<ScriptCase> cases = {
        {"markup leaves plain text in lines and options",
         node("兵士: [b]止まれ[/b]！[pause=500/]\n-> [i]はい[/i]\n-> 聞こえない \\[耳をふさぐ\\]\n"),
         {"line: 兵士: 止まれ！", "option: はい", "option: 聞こえない [耳をふさぐ]"}},
        {"a value is taken as text, never as markup",
         node("<<set $s to \"[b]x\">>\n{$s}と[b]{$s}[/b]\n"), {"line: [b]xと[b]x", "stop"}},
        {"select picks by the value, falling back to other",
         node("<<set $g to \"f\">>\n[select value={$g} m=\"彼\" f=\"彼女\" other=\"その人\"/]が来た\n"
              "<<set $g to \"x\">>\n[select value={$g} m=\"彼\" f=\"彼女\" other=\"その人\"/]が来た\n"),
         {"line: 彼女が来た", "line: その人が来た", "stop"}},
        {"English plural and ordinal forms with % for the value",
         node("<<declare $n = 1>>\n[plural value={$n} one=\"% apple\" other=\"% apples\"/]\n<<set $n to 3>>\n"
              "[plural value={$n} one=\"% apple\" other=\"% apples\"/], [ordinal value={$n} one=\"%st\" two=\"%nd\""
              " few=\"%rd\" other=\"%th\"/] \\% done\n<<set $n to 12>>\n[ordinal={$n} one=\"%st\" two=\"%nd\" "
              "few=\"%rd\" other=\"%th\"/] [plural value=\"{$n}\" other=\"100\\%\"/]\n"),
         {"line: 1 apple", "line: 3 apples, 3rd \\% done", "line: 12th 100%", "stop"}, {}, "en"},
        {"Japanese has one form: other",
         node("<<declare $n = 1>>\nりんご[plural value={$n} one=\"が一つ\" other=\"が%個\"/]、"
              "[ordinal value={$n} one=\"一番目\" other=\"%番目\"/]\n"),
         {"line: りんごが1個、1番目", "stop"}},
        {"format() and inline expressions",
         node("<<declare $gold = 1234.5>>\n所持金: {format(\"{0:N0}\", $gold)}G ({$gold})\n"),
         {"line: 所持金: 1,235G (1234.5)", "stop"}},
        {"text after a command is a line of its own",
         node("<<wait 1>> はい。\n<<set $x to 2>> {$x}個 #line:t1\n<<wait 0.5>><<run 扉を開ける>> 開いた。\n"
              "<<run 合図>> #only_the_command\n"),
         {"command: wait 1", "line: はい。", "line: 2個", "command: wait 0.5", "command: run 扉を開ける",
          "line: 開いた。", "command: run 合図", "stop"}},
        {"an if-block is bounded by its keywords, not its indentation",
         node("    <<if true>>\nA\n  <<else>>\nB\n<<endif>>\n  行1\n      行2\n行3\n"),
         {"line: A", "line: 行1", "line: 行2", "line: 行3", "stop"}},
        {"inside an option's content the keywords of an if may sit deeper",
         node("-> 一\n    <<if false>>\n    中身\n        <<else>>\n    別\n      <<endif>>\n    一の後\n-> 二\n終わり\n"),
         {"option: 一", "option: 二", "select: 1", "line: 別", "line: 一の後", "line: 終わり", "stop"}, {1}},
        {"host functions in conditions, text and option conditions",
         node("<<if has_item(\"牢屋のカギ\") and not has_item(\"剣\")>>\n    カギだけある。\n<<endif>>\n"
              "{hero()}の合計は{add3(1, 2, 3.5)}\n-> 剣で戦う <<if has_item(\"剣\")>>\n-> 逃げる\n"),
         {"line: カギだけある。", "line: レインの合計は6.5", "option: 剣で戦う [disabled]", "option: 逃げる"}},
        {"tracking: never leaves visited() false for a dynamic name",
         "title: Start\n---\n<<jump 雑談>>\n===\ntitle: 雑談\ntracking: never\n---\n<<declare $n = \"雑談\">>\n"
         "<<if visited_count(\"Start\") < 3>>\n    {visited($n)} {visited_count($n)} {visited_count(\"Start\")}\n"
         "    <<jump Start>>\n<<endif>>\n===\n",
         {"line: False 0 1", "line: False 0 2", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = compile(c.source);
        // ASSERT ends the whole test here, since there is no program to play without a successful
        // parse.
        ASSERT_TRUE(parsed) << parsed.errorText();
        PlayOptions options;
        options.locale = c.locale;
        options.selections = c.select;
        auto result = play(parsed.program, options);
        // The message is evaluated just when the check fails, and then there is an error to
        // dereference.
        EXPECT_FALSE(result.error) << result.error->toString();
        EXPECT_EQ(result.events, c.events);
    }
}

struct RefusedCase {
    std::string source;
    // Counted from 1 over the whole source, with the header lines included.
    int line;
    const char* message;
};

TEST(Language, RefusedScriptsNameTheFileAndLine) {
    const std::vector<RefusedCase> cases = {
        {node("A #line:a1\nB\n-> C #line:a1\n"), 5, "duplicate line id #line:a1 (first on line 3)"},
        {"title: A\n---\nx #line:k\n===\ntitle: B\n---\ny #line:k\n===\n", 7, "duplicate line id #line:k (first on line 3)"},
        {node("x #line:a #line:b\n"), 3, "a second #line: tag"},
        {node("x #line:\n"), 3, "#line: without an id"},
        {"title: Start\n---\n{visited(\"雑談\")}\n===\ntitle: 雑談\ntracking: never\n---\nx\n===\n", 3,
         "visited(\"雑談\"): node 雑談 has tracking: never"},
        {"title: Start\ntracking: sometimes\n---\nx\n===\n", 2, "always or never"},
        {node("ok\n[b]x[/i]\n"), 4, "markup: [/i] closes nothing"},
        {node("-> [b\n"), 3, "markup: '[' is not closed"},
        {node("[plural value={$n} one=\"1\"/]\n<<set $n to 1>>\n"), 3, "needs an other="},
        {node("{format(\"{0:Q}\", 1)}\n"), 3, "format(): {0:Q}"},
        {node("{add3(1, 2)}\n"), 3, "add3() takes 3 arguments, not 2"},
        {node("{has_item(3)}\n"), 3, "has_item() wants a String as argument 1, not a Number"},
        {node("<<if add3(1, 2, 3)>>\n<<endif>>\n"), 3, "condition must be a Bool, not a Number"},
        {node("<<call nothing_here()>>\n"), 3, "unknown function nothing_here()"},
        {node("<<call 1 + 2>>\n"), 3, "<<call>> takes a function call"},
        {node("<<call>>\n"), 3, "expected an expression"},
        {node("<<call 宝箱を調べる>>\n"), 3, "a room handler runs with <<run 宝箱を調べる>>"},
        {node("<<jump Start>> never\n"), 3, "would never run"},
        {node("<<wait 1>> <<if true>>\n<<endif>>\n"), 3, "<<if>> starts its own line"},
        {node("-> A\n    <<if true>>\n        x\n<<endif>>\n"), 4, "<<if>> is not closed with <<endif>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto parsed = compile(c.source);
        EXPECT_FALSE(parsed);
        bool found = false;
        for (const auto& e : parsed.errors)
            found = found || (e.line == c.line && e.file == "Lang.yarn" && e.message.find(c.message) != std::string::npos);
        EXPECT_TRUE(found) << "wanted line " << c.line << ": " << c.message << "\ngot:\n" << parsed.errorText();
    }
    // Without the host's library its functions are unknown.
    auto plain = parse(node("{hero()}\n"), "Lang.yarn");
    // Compares the complete text, so this is the one error and each entry ends with a line break.
    EXPECT_EQ(plain.errorText(), "Lang.yarn:3: unknown function hero()\n");
}

TEST(Language, LinesCarryAttributesForTheSayDialog) {
    auto parsed = compile(node("<<declare $n = 3>>\n兵士: [b]止まれ[/b]！[pause=500/] {$n}歩だ\n-> [em]逃げる[/em]\n"));
    ASSERT_TRUE(parsed) << parsed.errorText();
    Flowchart f(parsed.program);
    f.execute("Start");
    ASSERT_EQ(f.state(), Flowchart::State::Line);
    const Line& line = f.line();
    // No white space before the pause, so the one after it stays.
    EXPECT_EQ(line.text, "兵士: 止まれ！ 3歩だ");
    EXPECT_EQ(line.body, "止まれ！ 3歩だ");
    // 兵士, the colon and the space make four characters, so the speaker covers 0 to 3, the bold
    // part starts at 4, and the pause sits at 8 after ！.
    EXPECT_EQ(describe(line.attributes),
              (std::vector<std::string>{"character@0+4 name=兵士:String", "b@4+3", "pause@8+0 pause=500:Number"}));
    // The same ranges moved back by the four characters of the speaker: b from 4 to 0, pause from
    // 8 to 4. The character attribute lies before the body and is left out.
    EXPECT_EQ(describe(line.bodyAttributes), (std::vector<std::string>{"b@0+3", "pause@4+0 pause=500:Number"}));
    f.advance();
    ASSERT_EQ(f.state(), Flowchart::State::Options);
    EXPECT_EQ(f.options()[0].text, "逃げる");
    EXPECT_EQ(describe(f.options()[0].attributes), (std::vector<std::string>{"em@0+3"}));

    // A character attribute written out names the speaker and where the body starts.
    auto named = compile(node("[character name=\"兵士\"]門番A: [/character]通さん。[b]絶対[/b]\n無名: [character name=\"\"][/character]地の文\n"));
    ASSERT_TRUE(named) << named.errorText();
    Flowchart g(named.program);
    g.execute("Start");
    // The speaker is the name property, not the words inside the marker, which read 門番A.
    EXPECT_EQ(g.line().speaker, "兵士");
    EXPECT_EQ(g.line().body, "通さん。絶対");
    EXPECT_EQ(describe(g.line().attributes), (std::vector<std::string>{"character@0+5 name=兵士:String", "b@9+2"}));
    // The marked part 門番A: has five characters, so b moves from 9 in the text to 4 in the body.
    EXPECT_EQ(describe(g.line().bodyAttributes), (std::vector<std::string>{"b@4+2"}));
    g.advance();
    EXPECT_EQ(g.line().speaker, "") << "an empty name makes narration";
    // The body begins where the character attribute ends, so 無名: in front of it is not part of the
    // body.
    EXPECT_EQ(g.line().body, "地の文");
}

TEST(Language, CallRunsHostFunctionsAndWrongResultsStopTheDialogue) {
    ke::Log::setQuiet(true);
    // Other tests compile with the same library, so the list must be empty before the exact
    // comparison below.
    notes().clear();
    auto parsed = compile(node("<<call note(\"一\")>>\n<<call note(add3(1, 1, 1))>>\n最初\n<<call note(has_item(\"x\"))>>\n"));
    ASSERT_TRUE(parsed) << parsed.errorText();
    auto result = play(parsed.program, {});
    // A <<call>> gives no event of its own; its effect shows in the notes. The value note()
    // returns is dropped.
    EXPECT_EQ(result.events, (std::vector<std::string>{"line: 最初", "stop"}));
    // Arguments are evaluated before the call: add3(1, 1, 1) arrives as 3 and has_item("x") as
    // False.
    EXPECT_EQ(notes(), (std::vector<std::string>{"一", "3", "False"}));

    auto wrong = compile(node("前\n{broken()}\n後\n"));
    ASSERT_TRUE(wrong) << wrong.errorText();
    auto stopped = play(wrong.program, {});
    // The line before the faulty call is kept, 後 is not reached, and an error leaves no "stop" at
    // the end.
    EXPECT_EQ(stopped.events, (std::vector<std::string>{"line: 前"}));
    ASSERT_TRUE(stopped.error);
    EXPECT_EQ(stopped.error->toString(), "Lang.yarn:4: broken() gave a String, not the Number it declares");

    // A host cannot take the language's own names, nor one twice.
    FunctionLibrary lib;
    EXPECT_FALSE(lib.add("visited", Type::Bool, {Type::String}, [](const auto&) { return Value(true); }));
    EXPECT_TRUE(lib.add("mine", Type::Bool, {}, [](const auto&) { return Value(true); }));
    EXPECT_FALSE(lib.add("mine", Type::Bool, {}, [](const auto&) { return Value(true); }));
    EXPECT_FALSE(lib.add("two words", Type::Bool, {}, [](const auto&) { return Value(true); }));
}

TEST(Language, TrackingNeverCountsNoVisits) {
    auto parsed = compile("title: Start\n---\n<<jump 雑談>>\n===\ntitle: 雑談\ntracking: never\n---\nx\n===\n"
                          "title: 番兵\ntracking: always\n---\ny\n===\n");
    ASSERT_TRUE(parsed) << parsed.errorText();
    Flowchart f(parsed.program);
    // One Flowchart runs all three blocks, so the counts add up over the runs.
    for (const char* block : {"Start", "番兵", "Start"}) {
        f.execute(block);
        // advance() returns false once the block has ended. These scripts have no menu, where it
        // would return false as well.
        while (f.advance()) {
        }
    }
    EXPECT_EQ(f.visitCount("Start"), 2);
    EXPECT_EQ(f.visitCount("番兵"), 1);
    // Start jumped into 雑談 twice, yet tracking: never keeps its count at 0.
    EXPECT_EQ(f.visitCount("雑談"), 0);
}

}  // namespace
