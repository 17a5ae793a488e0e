// The talk dialogs in the running game: speakers and the name plate, typing and taps, option
// slots, choices that start their content at once, portrait dimming, and the typing beeps.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/core/Time.hpp"
#include "engine/dialogue/Portraits.hpp"
#include "engine/platform/Input.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/flow/GameManager.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/dialogue/MenuDialogExtension.hpp"
#include "game/dialogue/SayDialogExtension.hpp"
#include "game/dialogue/TalkManager.hpp"
#include "game/dialogue/WriterAudioExtension.hpp"
#include "game/save/SaveDataManager.hpp"
#include "tests/game/core/GameHarness.hpp"

namespace fs = std::filesystem;

namespace {
// What the room framework checks every frame: the dialogue is over when no block runs and no
// choice is open. Recorded after all updates of the frame.
class OverProbe : public ke::Component {
public:
    // Set by the scene factory right after the component is added, before the first lateUpdate
    // dereferences it.
    FlowchartComponent* flowchart = nullptr;
    // One entry a frame, true when the dialogue looked finished. A test clears the list to begin
    // watching from a chosen moment.
    std::vector<bool> frames;
    void lateUpdate() override {
        frames.push_back(!flowchart->HasExecutingBlocks() && !TalkManager::Instance()->IsShowingMenu());
    }
};

// The scene factory in Load captures nothing and picks the script up from here when the scene is
// built.
std::string g_source;

// Starts the game for each test and plays scripts in a small scene of its own, "DialogueTest",
// holding one flowchart and one probe. The usual order is Load, Start, then ReadLine for each
// line, with the checks in between; the dialogs are those of the game's own TalkManager.
struct Talk : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("kestrune-talk-" + std::to_string(::getpid()));
    // This and the probe belong to the DialogueTest scene and are good only while it is loaded.
    // Load sets them anew each time.
    FlowchartComponent* flowchart = nullptr;
    OverProbe* probe = nullptr;
    std::function<void()> pendingWork;  // the done of a running <<work>> command

    void SetUp() override {
        harness::StartGame(dir);
        // Waits for less than the title's reveal: the game's start-up has to be finished, and the
        // TalkManager has to be the view the dialogue speaks to, or lines would not reach these
        // dialogs.
        ASSERT_TRUE(harness::Until([] {
            auto* gm = GameManager::InstanceIfPresent();
            auto* tm = TalkManager::InstanceIfPresent();
            return gm && gm->StartUpFinished() && tm && DialogueView::Current() == tm;
        }));
        // Speed 1 is the normal one; tests that count typing frames start from it.
        SaveDataManager::Instance()->ConfigData().TextSpeed = 1;
    }
    void TearDown() override {
        ke::SceneManager::instance().clearAll();
        fs::remove_all(dir);
    }
    TalkManager& tm() { return *TalkManager::Instance(); }
    SayDialogExtension& say() { return *tm().SayDialog(); }
    MenuDialogExtension& menu() { return *tm().MenuDialog(); }

    // Replaces the dialogue scene with one running the given script. The steps depend on their
    // order: the script is stored before the scene is built, and the components are looked up and
    // given their handler only after loading.
    void Load(const std::string& source) {
        g_source = source;
        auto& sm = ke::SceneManager::instance();
        if (sm.isLoaded("DialogueTest")) {
            sm.unload("DialogueTest");
            // A frame passes after unloading so that the search for "Flowchart" below does not
            // meet the old scene's object.
            harness::Frames(1);
        }
        sm.registerScene("DialogueTest", [](ke::Scene& s) {
            auto& f = s.createObject("Flowchart").addComponent<FlowchartComponent>();
            // With a script that does not parse, the assertion leaves the factory at this point,
            // before the probe is made.
            ASSERT_TRUE(f.LoadSource(g_source, "DialogueTest.yarn"));
            s.createObject("Probe").addComponent<OverProbe>().flowchart = &f;
        });
        sm.loadAdditive("DialogueTest");
        harness::Frames(1);
        flowchart = sm.findObject("Flowchart")->getComponent<FlowchartComponent>();
        probe = sm.findObjectOfType<OverProbe>();
        // Returning false leaves a command to others; returning true claims it, and the script
        // then waits until done is called. Storing done lets a test decide how many frames the
        // command takes.
        flowchart->SetCommandHandler([this](const ke::dialogue::Command& c, std::function<void()> done) {
            if (c.name != "work") return false;
            pendingWork = std::move(done);
            return true;
        });
    }
    void Start(const std::string& block) {
        // An unknown block name fails here. The frame after it lets the first line reach the
        // dialog.
        ASSERT_TRUE(flowchart->ExecuteBlock(block));
        harness::Frames(1);
    }
    // Taps until the line is read (shown whole, then gone on), and lets the next thing show.
    void ReadLine() {
        ASSERT_TRUE(say().HasLine()) << "no line to read";
        while (say().IsTyping()) say().Tap();
        // A tap on a line still being typed only completes it, so it takes this further one to go
        // on.
        say().Tap();
        harness::Frames(1);
    }
    // A finger on the screen for one frame, as a person taps.
    void TapAt(ke::GameObject& o) {
        // Aims at the centre of the object's rectangle on screen: one at 0, 0 sized 1280 by 1920
        // is tapped at 640, 960. The tap goes in as pointer input and not as a direct click, so
        // whatever disables or covers a button has its effect.
        ke::Rect a = o.getComponent<ke::UIRect>()->absolute();
        ke::Vec2 p{a.x + a.w / 2, a.y + a.h / 2};
        ke::Input::instance().pointer(ke::PointerEvent::Type::Down, 0, p);
        harness::Frames(1);
        ke::Input::instance().pointer(ke::PointerEvent::Type::Up, 0, p);
        harness::Frames(1);
    }
};
}  // namespace

TEST_F(Talk, NamePlateFollowsTheSpeakerOfEachLine) {
    Load(R"(title: Start
---
レイン: 一行目です。
地の文です。
兵士: 止まれ！
旅の人: こんにちは。
===
)");
    Start("Start");
    struct Case {
        const char* text;
        const char* plate;  // "" = hidden
        bool portrait;
    };
    // The hero has a portrait; narration hides plate and portrait; the soldier has an empty display
    // name and is shown under his own; a speaker missing from the table under the name written.
    const Case cases[] = {{"一行目です。", "レイン", true},
                          {"地の文です。", "", false},
                          {"止まれ！", "兵士", true},
                          {"こんにちは。", "旅の人", false}};
    // The script plays once from start to end. Each case checks the line now showing, and ReadLine
    // brings up the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(say().HasLine());
        EXPECT_EQ(say().Text(), c.text) << "the speaker is not part of the text";
        EXPECT_EQ(say().NameShown(), c.plate);
        // An empty plate string in the table stands for a hidden plate, so the test is on its
        // first character.
        EXPECT_EQ(say().nameplate->activeSelf(), *c.plate != '\0');
        EXPECT_EQ(say().characterImage->activeSelf(), c.portrait);
        if (*c.plate == '\0') {
            EXPECT_EQ(say().nameText->text, "");
            // The name kept for the dialogue system is emptied too, so narration is not credited
            // to the previous speaker.
            EXPECT_EQ(ke::dialogue::speakingCharacter(), "");
        }
        ReadLine();
    }
    // Half a second for the closing fade.
    harness::Frames(30);
    EXPECT_FALSE(say().IsShowing()) << "the say dialog closes after the last line";
}

TEST_F(Talk, TapWhileTypingShowsTheWholeLineAndTheNextTapGoesOn) {
    Load(R"(title: Start
---
レイン: むかしむかし、あるところに、おじいさんとおばあさんがいました。
レイン: 二行目。
===
)");
    Start("Start");
    // Enough frames for a few glyphs but far from the whole line, so the tap below arrives in the
    // middle of typing.
    harness::Frames(5);
    ASSERT_TRUE(say().IsTyping());
    int typed = say().VisibleGlyphs();
    EXPECT_GT(typed, 0);
    EXPECT_LT(typed, say().TotalGlyphs());

    // The target is the parent of the dialog's panel, so the tap need not land on the panel
    // itself.
    TapAt(*tm()._sayDialogPanel->gameObject().parent());  // anywhere on the dialog
    EXPECT_TRUE(say().LineComplete()) << "the first tap shows the whole line";
    // Asks the script runner for its current line, which shows that the dialogue has not advanced
    // behind the screen.
    EXPECT_EQ(flowchart->Raw().line().body, "むかしむかし、あるところに、おじいさんとおばあさんがいました。")
        << "and does not go on";
    // A full second without input: a completed line does not go on by itself.
    harness::Frames(60);
    EXPECT_EQ(say().Text(), "むかしむかし、あるところに、おじいさんとおばあさんがいました。");

    TapAt(*tm()._sayDialogPanel->gameObject().parent());
    EXPECT_EQ(say().Text(), "二行目。") << "the next tap goes on";
    EXPECT_TRUE(say().IsTyping());
    // Keys work as taps: Space shows the line, Return goes on and the dialogue ends.
    ke::Input::instance().keyDown(SDLK_SPACE);
    harness::Frames(1);
    ke::Input::instance().keyUp(SDLK_SPACE);
    EXPECT_TRUE(say().LineComplete());
    EXPECT_TRUE(flowchart->HasExecutingBlocks());
    ke::Input::instance().keyDown(SDLK_RETURN);
    harness::Frames(2);
    ke::Input::instance().keyUp(SDLK_RETURN);
    EXPECT_FALSE(flowchart->HasExecutingBlocks());
}

TEST_F(Talk, TypingSpeedFollowsTheTextSpeedSetting) {
    Load(R"(title: Start
---
大臣: 城の地下にある動力室へ向かうのだ。そこに答えがある。
===
)");
    // Counts the frames one line takes at a given speed. The block is started directly and not
    // through Start, whose extra frame would go uncounted; that is how the instant speed can give
    // exactly 0.
    auto framesToType = [&](int speed) {
        SaveDataManager::Instance()->ConfigData().SetTextSpeed(speed);
        flowchart->ExecuteBlock("Start");
        int frames = 0;
        // The limit ends the loop if typing never finishes, so the comparisons fail instead of the
        // test hanging.
        while (say().IsTyping() && frames < 2000) {
            harness::Frames(1);
            ++frames;
        }
        // The line is complete but unread, so the block is stopped before the next speed starts it
        // again.
        flowchart->StopAllBlocks();
        harness::Frames(1);
        return frames;
    };
    int slow = framesToType(0), normal = framesToType(1), fast = framesToType(2), instant = framesToType(3);
    EXPECT_GT(slow, normal);
    EXPECT_GT(normal, fast);
    EXPECT_EQ(instant, 0) << "instant shows the line at once";
    EXPECT_LT(normal, 120) << "a 25-glyph line types within two seconds at the normal speed";
}

TEST_F(Talk, OptionsFillTheButtonsInOrderAndHiddenOnesUseASlot) {
    // The cases below are written for five buttons, so a different number has to fail first.
    ASSERT_EQ(menu().cachedButtons.size(), static_cast<size_t>(TalkManager::OPTION_BUTTONS));
    struct Case {
        const char* name;
        std::vector<bool> hidden;
        std::vector<bool> added;
        std::vector<std::string> shown;
    };
    // A slot is taken by position, hidden or not. In the second case o2 is hidden yet uses the
    // second of five slots, so o6 is refused although four options are on screen.
    const Case cases[] = {
        {"more options than buttons", {false, false, false, false, false, false, false},
         {true, true, true, true, true, false, false}, {"o1", "o2", "o3", "o4", "o5"}},
        {"a hidden option keeps its slot", {false, true, false, false, false, false},
         {true, true, true, true, true, false}, {"o1", "o3", "o4", "o5"}},
        {"all hidden", {true, true}, {true, true}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int started = 0, ended = 0;
        // The handlers count into this round's local variables, so those of the previous case are
        // dropped first.
        menu().MenuStarted.clear();
        menu().MenuEnded.clear();
        menu().MenuStarted += [&] { ++started; };
        menu().MenuEnded += [&] { ++ended; };
        menu().SetActive(true);
        menu().Clear();
        std::vector<bool> added;
        for (size_t i = 0; i < c.hidden.size(); ++i)
            added.push_back(menu().AddOption("o" + std::to_string(i + 1), true, c.hidden[i], MenuBlock{}));
        EXPECT_EQ(added, c.added);
        std::vector<std::string> shown;
        for (auto& s : menu().ShownOptions()) shown.push_back(s.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(menu().IsShow());
        // MenuStarted is raised once for the whole menu, not for each option, and also when every
        // option is hidden.
        EXPECT_EQ(started, 1);
        menu().Clear();
        // The second Clear finds no used buttons and must not raise MenuEnded again.
        menu().Clear();
        EXPECT_EQ(ended, 1) << "the menu ends once, when used buttons are cleared";
        EXPECT_TRUE(menu().ShownOptions().empty());
        menu().Abandon();
    }
}

TEST_F(Talk, UnavailableOptionsShowDisabledOrHiddenWhenTaggedSo) {
    Load(R"(title: Start
---
<<declare $鍵 = false>>
大臣: どうする？
-> 話を聞く
-> 鍵を使う <<if $鍵>>
-> 抜け道を探す <<if $鍵>> #hide
-> やめる
===
)");
    Start("Start");
    ReadLine();
    ASSERT_TRUE(menu().IsShow());
    auto shown = menu().ShownOptions();
    // Four options are written and three appear. Both conditional ones are unavailable, but the
    // one tagged #hide is left out while the other is shown disabled.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "話を聞く");
    EXPECT_EQ(shown[1].text, "鍵を使う");
    EXPECT_FALSE(shown[1].interactable);
    EXPECT_EQ(shown[2].text, "やめる");
    EXPECT_EQ(say().Text(), "どうする？") << "the question stays on screen under the options";
    TapAt(shown[1].button->gameObject());
    EXPECT_TRUE(menu().IsShow()) << "a disabled option cannot be chosen";

    // When none can be chosen the menu would never close: the dialogue ends instead.
    Load(R"(title: Start
---
大臣: どうする？
-> 鍵を使う <<if false>>
-> 抜け道を探す <<if false>> #hide
===
)");
    Start("Start");
    ReadLine();
    harness::Frames(2);
    EXPECT_FALSE(menu().IsShow());
    EXPECT_FALSE(flowchart->HasExecutingBlocks());
}

TEST_F(Talk, AChoiceStartsItsContentInTheSameFrameAndControlReturnsOnlyAtTheEnd) {
    Load(R"(title: Start
---
大臣: どうする？
-> 話を聞く
    <<work>>
    大臣: よろしい。
-> やめる
===
)");
    Start("Start");
    ReadLine();
    ASSERT_TRUE(menu().IsShow());
    // Drops the frames recorded while the question was read, so the watch starts with the tap.
    probe->frames.clear();
    ke::Button* listen = menu().ShownOptions().at(0).button;
    TapAt(listen->gameObject());
    EXPECT_FALSE(menu().IsShow());
    EXPECT_FALSE(menu().gameObject().activeSelf());
    EXPECT_TRUE(flowchart->HasExecutingBlocks());
    // The stored callback proves that the script went past the choice and reached its command
    // within the frames of the tap.
    ASSERT_TRUE(pendingWork) << "the option's content is running";
    harness::Frames(10);  // the command takes a while
    // Finishes the command by hand; the line after it then appears.
    pendingWork();
    harness::Frames(2);
    ASSERT_EQ(say().Text(), "よろしい。");
    ReadLine();
    harness::Frames(1);
    ASSERT_FALSE(probe->frames.empty());
    EXPECT_TRUE(probe->frames.back()) << "over at the end";
    // The last two recorded frames, the one in ReadLine and the one after it, follow the final tap
    // and may look finished. This removes one and the loop's bound skips the other; a finished
    // look in any earlier frame would have given the player control back too soon.
    probe->frames.pop_back();
    for (size_t i = 0; i + 1 < probe->frames.size(); ++i)
        EXPECT_FALSE(probe->frames[i]) << "frame " << i << " looked like the end of the dialogue";

    // An option that leads nowhere ends the dialogue normally.
    Start("Start");
    ReadLine();
    // The second option has no content under it.
    TapAt(menu().ShownOptions().at(1).button->gameObject());
    EXPECT_FALSE(menu().IsShow());
    EXPECT_FALSE(flowchart->HasExecutingBlocks());
    harness::Frames(30);
    EXPECT_FALSE(say().IsShowing()) << "the say dialog faded out";
}

TEST_F(Talk, AChoiceWithoutATargetClearsTheOptionsAndFadesTheSayDialog) {
    Load("title: Start\n---\n大臣: どうする？\n===\n");
    Start("Start");
    ASSERT_TRUE(say().IsShowing());
    menu().SetActive(true);
    menu().Clear();
    // An empty MenuBlock is an option with no content to start, so choosing it can only close
    // things.
    menu().AddOption("はい", true, false, MenuBlock{});
    menu().AddOption("いいえ", true, false, MenuBlock{});
    ASSERT_TRUE(menu().IsShow());
    // Clicks the button directly and runs no frame before the checks, so the menu has to close
    // within the click itself.
    menu().ShownOptions().at(0).button->click();
    EXPECT_FALSE(menu().IsShow());
    EXPECT_TRUE(menu().ShownOptions().empty());
    EXPECT_FALSE(say().HasLine()) << "the say dialog no longer waits for a tap";
    harness::Frames(30);
    EXPECT_FALSE(say().IsShowing());
}

TEST_F(Talk, PortraitDimmingFollowsTheSpeakerAndTheSameSpeakerTwiceChangesNothing) {
    auto& stage = *tm().Portraits();
    stage.clear();
    stage.show("レイン");
    stage.show("大臣");
    ke::dialogue::PortraitStage other;  // a stage that does not dim
    other.dimPortraits = false;
    other.show("レイン");
    other.show("大臣");
    const auto* rain = tm().Speakers().find("レイン");
    const auto* minister = tm().Speakers().find("大臣");
    ASSERT_TRUE(rain && minister);
    // Dimming of the two portraits in a fixed order, レイン then 大臣.
    auto dims = [&](ke::dialogue::PortraitStage& s) {
        return std::vector<bool>{s.find("レイン")->dimmed, s.find("大臣")->dimmed};
    };
    // Begins from no speaker, so that the next call counts as a change of speaker.
    say().SetCharacter(nullptr);
    say().SetCharacter(rain);
    EXPECT_EQ(dims(stage), (std::vector<bool>{false, true}));
    // Undone by hand so that a repeat would be visible: had the same speaker's dimming been
    // applied again, the minister would be back to true.
    stage.setDimmed("大臣", false);  // changed by someone else in between
    say().SetCharacter(rain);
    EXPECT_EQ(dims(stage), (std::vector<bool>{false, false})) << "the same speaker again leaves the dimming";
    say().SetCharacter(minister);
    EXPECT_EQ(dims(stage), (std::vector<bool>{true, false}));
    say().SetCharacter(nullptr);
    EXPECT_EQ(dims(stage), (std::vector<bool>{true, false})) << "narration leaves the portraits";
    EXPECT_EQ(dims(other), (std::vector<bool>{false, false}));

    // The same through a script and its portrait commands.
    stage.clear();
    // Both portraits are on stage before the first line, so line a dims 大臣 and line b dims レイン.
    // Once the stage is cleared, line c has to fall back on the say dialog's own portrait.
    Load("title: Start\n---\n<<portrait レイン>>\n<<portrait 大臣>>\nレイン: a\n大臣: b\n<<portrait_clear>>\nレイン: c\n===\n");
    Start("Start");
    EXPECT_EQ(dims(stage), (std::vector<bool>{false, true}));
    EXPECT_FALSE(say().characterImage->activeSelf()) << "a speaker on the stage has no second portrait";
    ReadLine();
    EXPECT_EQ(dims(stage), (std::vector<bool>{true, false}));
    ReadLine();
    EXPECT_TRUE(stage.characters().empty());
    EXPECT_TRUE(say().characterImage->activeSelf());
}

namespace {
// What one run recorded: entry i of both lists describes the same beep.
struct Beeps {
    std::vector<double> times;
    std::vector<float> volumes;
};
}  // namespace

TEST_F(Talk, BeepsArePacedByTheirLengthAtTheSoundEffectVolume) {
    auto* am = AudioManager::InstanceIfPresent();
    // The fixture waits for the GameManager and the TalkManager but not for this one, so it is
    // added when absent.
    if (!am) {
        ke::SceneManager::instance().findObject("TalkManager")->addChild("Audio").addComponent<AudioManager>();
        am = AudioManager::Instance();
    }
    ASSERT_NE(am, nullptr);
    // Replaces the process-wide audio output with one that keeps a list of play events. The null
    // backend is put in at the end of the test.
    ke::Audio::use(std::make_unique<ke::RecordingBackend>());
    auto clip = ke::AudioClip::fromSamples("beep", 1000, 1, std::vector<int16_t>(100, 1000));  // 0.1 s
    // Types for two seconds with a fresh writer and returns its beeps with the source's final
    // volume. A changeTo of 0 or more becomes the volume from frame 60 on, one second in; a
    // negative one means no change.
    auto run = [&](float seVolume, float changeTo = -1, bool cutShort = false) {
        am->SeVolume = seVolume;
        auto& o = ke::SceneManager::instance().findObject("TalkManager")->addChild("Writer");
        auto& w = o.addComponent<WriterAudioExtension>();
        w.beepSounds = {clip};
        ke::Audio::recording()->clearEvents();
        w.Play(nullptr);
        const double dt = 1.0 / 60;
        for (int f = 0; f < 120; ++f) {  // two seconds, a glyph every frame
            if (f == 60 && changeTo >= 0) am->SeVolume = changeTo;
            // The clocks are advanced by hand and not by running game frames, so game time and
            // audio time move by the same step and this writer alone is updated.
            ke::Time::advanceFrame(dt);
            ke::Audio::update(dt);
            // A glyph every frame asks for far more beeps than fit, so the spacing found comes
            // from the pacing and not from the glyphs.
            w.OnGlyph();
            w.update();
            if (cutShort) w.targetAudioSource->stop();  // something else silences the source at once
        }
        Beeps b;
        // Other sources may play into the same recording, so events are matched by source as well
        // as by clip.
        for (auto& e : ke::Audio::recording()->events())
            if (e.kind == ke::AudioEvent::Kind::Play && e.source == w.targetAudioSource->id() && e.clip == "beep") {
                b.times.push_back(e.time);
                b.volumes.push_back(e.volume);
            }
        // Read before the object and its source are destroyed.
        float last = w.targetAudioSource->volume();
        o.destroy();
        return std::make_pair(b, last);
    };
    auto [loud, loudEnd] = run(1.0f);
    // Two seconds have room for about 20 beeps of 0.1 s. A beep can start only on a frame, which
    // costs some of them, so 15 is the floor.
    ASSERT_GE(loud.times.size(), 15u);
    for (size_t i = 1; i < loud.times.size(); ++i) {
        double gap = loud.times[i] - loud.times[i - 1];
        EXPECT_GE(gap, 0.1 - 1e-6) << "beeps never overlap";
        // Up to two and a half frames late, about 0.142 s between starts, which leaves room for
        // rounding to whole frames.
        EXPECT_LE(gap, 0.1 + 2.5 / 60) << "and follow each other as soon as one has played";
    }
    EXPECT_NEAR(loudEnd, 1.0f, 1e-4);

    auto [cut, cutEnd] = run(1.0f, -1, true);
    // If the pacing asked whether the source is still playing, stopping it every frame would let a
    // beep start on each one. Gaps of 0.1 s show that it goes by the clip's length.
    ASSERT_GE(cut.times.size(), 2u);
    for (size_t i = 1; i < cut.times.size(); ++i)
        EXPECT_GE(cut.times[i] - cut.times[i - 1], 0.1 - 1e-6) << "a beep cut short still waits its length";

    auto [quiet, quietEnd] = run(0.0f);
    // Volume 0 still plays, so the beeps are recorded and their gaps can be compared one by one
    // with the loud run.
    ASSERT_EQ(quiet.times.size(), loud.times.size()) << "silent beeps keep the same pace";
    for (size_t i = 1; i < quiet.times.size(); ++i)
        EXPECT_NEAR(quiet.times[i] - quiet.times[i - 1], loud.times[i] - loud.times[i - 1], 1e-6);
    for (float v : quiet.volumes) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(quietEnd, 0.0f);

    auto [changed, changedEnd] = run(1.0f, 0.25f);
    EXPECT_NEAR(changedEnd, 0.25f, 1e-4) << "beeps after the change play at the new volume";

    // Nothing to play: no beep list, no source.
    auto& o = ke::SceneManager::instance().findObject("TalkManager")->addChild("Empty");
    auto& w = o.addComponent<WriterAudioExtension>();
    w.beepSounds.clear();
    w.Play(nullptr);
    // With an empty list Play turns beeping off, so later glyphs have nothing to start.
    EXPECT_FALSE(w.playBeeps);
    o.destroy();
    ke::Audio::use(ke::makeNullBackend());
}

TEST_F(Talk, HoldingSkipRunsThroughLinesAlreadyReadAndStopsAtANewOne) {
    Load(R"(title: Start
---
レイン: 一行目。
レイン: 二行目。
<<if visited("Start")>>
レイン: 二度目だけの行。
<<endif>>
===
)");
    // The first time through, visited("Start") is still false, so two lines are read and the third
    // does not appear. On the second visit it does, as the one unread line.
    Start("Start");
    ReadLine();
    ReadLine();
    harness::Frames(2);
    ASSERT_FALSE(flowchart->HasExecutingBlocks());

    // Ctrl held: what was read runs through on its own; a line never read waits for a tap.
    Start("Start");
    ke::Input::instance().keyDown(SDLK_LCTRL);
    // Half a second carries the dialogue over both read lines, which would otherwise each need
    // taps.
    harness::Frames(30);
    EXPECT_EQ(say().Text(), "二度目だけの行。") << "the lines read before ran through";
    // The key is still held, so it is the unread line that stops the run and not the end of the
    // skipping.
    harness::Frames(30);
    EXPECT_EQ(say().Text(), "二度目だけの行。") << "a line never read waits for a tap";
    EXPECT_TRUE(say().HasLine());
    ke::Input::instance().keyUp(SDLK_LCTRL);
    ReadLine();
    EXPECT_FALSE(flowchart->HasExecutingBlocks());
}

TEST_F(Talk, MarkupHoldsTheTypingAtAPauseAndMarksEmphasis) {
    Load(R"(title: Start
---
レイン: あい[pause=500/]う[b]えお[/b]か
レイン: あいうえおか
===
)");
    auto framesToType = [&] {
        int frames = 0;
        while (say().IsTyping() && frames < 2000) {
            harness::Frames(1);
            ++frames;
        }
        return frames;
    };
    Start("Start");
    EXPECT_EQ(say().Text(), "あいうえおか") << "the markers are not shown";
    // The range is half open and counts visible glyphs from 0: あいうえおか has え at 3 and お at 4, which
    // gives 3 to 5. The markers take up no positions.
    EXPECT_EQ(say().Emphasis(), (std::vector<std::pair<int, int>>{{3, 5}}));
    ASSERT_EQ(say().Pauses().size(), 1u);
    // The pause sits after two glyphs, あ and い, and its 500 milliseconds are kept as 0.5 seconds.
    EXPECT_EQ(say().Pauses()[0].first, 2);
    EXPECT_FLOAT_EQ(say().Pauses()[0].second, 0.5f);
    // The typing stops after the second glyph for the pause.
    int stuck = 0;
    // Counts the frames that show exactly two glyphs. The pause alone lasts 30 frames, and the
    // floor of 28 allows for its edges.
    for (int i = 0; i < 60 && say().IsTyping(); ++i) {
        harness::Frames(1);
        if (say().VisibleGlyphs() == 2) ++stuck;
    }
    EXPECT_GE(stuck, 28) << "half a second at 60 frames a second";
    ReadLine();
    // Starts the block over so that the paused line can be timed from its beginning.
    flowchart->StopAllBlocks();
    harness::Frames(1);
    Start("Start");
    int paused = framesToType();
    ReadLine();
    EXPECT_TRUE(say().Emphasis().empty()) << "a line without markup carries none over";
    int plain = framesToType();
    // Both lines show the same six glyphs and both are timed after one uncounted frame, so the
    // difference is the pause: 0.5 s at 60 frames a second, or 30 frames.
    EXPECT_NEAR(paused - plain, 30, 3);
}

TEST_F(Talk, TheGamesFunctionsReadTheSavedStory) {
    Load(R"(title: Start
---
<<if has_item("牢屋のカギ") and not quest_done("牢屋を出た")>>
    レイン: カギがある。{has_event("大臣と話した")}
<<else>>
    レイン: カギがない。
<<endif>>
===
)");
    Start("Start");
    // A new save holds neither the item nor the quest, so the condition fails at its first half.
    EXPECT_EQ(say().Text(), "カギがない。");
    ReadLine();
    SaveDataManager::Instance()->GameData().AddItem("牢屋のカギ");
    // Recorded so that the function call inside the line's text has something to report; its
    // result is written out as True.
    SaveDataManager::Instance()->GameData().AddEvent("大臣と話した");
    Start("Start");
    EXPECT_EQ(say().Text(), "カギがある。True");
    ReadLine();
    // The key is still held, but the finished quest makes the second half of the condition false,
    // so the same script is back to its other branch.
    SaveDataManager::Instance()->GameData().CompleteQuest("牢屋を出た");
    Start("Start");
    EXPECT_EQ(say().Text(), "カギがない。");
}

TEST_F(Talk, ADialogueCutOffByASceneChangeLeavesNothingOnScreen) {
    Load("title: Start\n---\n大臣: どうする？\n-> はい\n-> いいえ\n===\n");
    // Cuts the dialogue off once while a line waits for a tap and once while the options are open.
    for (bool withMenu : {false, true}) {
        SCOPED_TRACE(withMenu ? "options shown" : "line shown");
        // The previous round unloaded the scene and cleared the pointer, so the second round
        // builds it again.
        if (!flowchart) Load("title: Start\n---\n大臣: どうする？\n-> はい\n-> いいえ\n===\n");
        Start("Start");
        if (withMenu) ReadLine();
        ASSERT_TRUE(withMenu ? menu().IsShow() : say().HasLine());
        ke::SceneManager::instance().unload("DialogueTest");
        harness::Frames(2);
        // The component went with its scene; null marks that and makes the next round load afresh.
        flowchart = nullptr;
        EXPECT_FALSE(say().IsShowing());
        EXPECT_FALSE(menu().IsShow()) << "the room would wait for a choice that cannot come";
        EXPECT_TRUE(menu().ShownOptions().empty());
    }
}

TEST_F(Talk, TheSayDialogSitsJustAboveTheSafeAreaBottomWithTheOptionsAboveIt) {
    struct Case {
        const char* name;
        std::optional<ke::Rect> safe;
        float bottom;
    };
    // The expected bottom is the lower edge of the safe area: 90 + 1760 = 1850 with the notch, and
    // the full 1920 without one.
    const Case cases[] = {{"whole screen", std::nullopt, 1920}, {"home bar and notch", ke::Rect{0, 90, 1280, 1760}, 1850}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.safe) DeviceScreen::SetSafeArea(*c.safe);
        else DeviceScreen::ClearSafeArea();
        // Places the dialogs by the safe area just set, so it has to follow that change and
        // precede the measuring.
        tm().InitializePosition();
        ke::Rect panel = tm()._sayDialogPanel->absolute();
        EXPECT_FLOAT_EQ(panel.y + panel.h, c.bottom - TalkManager::PANEL_BOTTOM_OFFSET);
        menu().SetActive(true);
        menu().Clear();
        // Every button is filled, since a full menu reaches highest and comes closest to the
        // notch.
        for (int i = 0; i < TalkManager::OPTION_BUTTONS; ++i) menu().AddOption("o", true, false, MenuBlock{});
        for (auto& o : menu().ShownOptions()) {
            ke::Rect b = o.button->gameObject().getComponent<ke::UIRect>()->absolute();
            EXPECT_LE(b.y + b.h, panel.y) << "an option over the say dialog";
            EXPECT_GE(b.y, c.safe ? c.safe->y : 0.0f) << "an option under the notch";
        }
        menu().Abandon();
    }
    // The safe area is not part of the fixture, so it is cleared and the dialogs are placed again
    // before the test ends.
    DeviceScreen::ClearSafeArea();
    tm().InitializePosition();
}
