// The built-in handlers every stage has, handlers with words and handlers the dialogue waits for,
// run from a real dialogue in the development room.
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/gfx/Animator.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/dialogue/DialogueView.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/stage/StoryScene.hpp"
#include "tests/game/stage/InTestMap.hpp"

namespace fs = std::filesystem;

namespace {
// Lines are read by the test: `shown` holds every line shown so far.
struct ReadingView : DialogueView {
    std::vector<std::string> shown;
    std::function<void()> pendingRead;
    // Keeps the callback instead of calling it, so the dialogue stands at this line until read()
    // is called. That gives a test time to look at the effect of the commands before it.
    void ShowLine(const ke::dialogue::Line& line, std::function<void()> onRead) override {
        shown.push_back(line.text);
        pendingRead = std::move(onRead);
    }
    // Takes the first option at once, so a choice does not hold up a test that only reads lines.
    void ShowOptions(const std::vector<ke::dialogue::Option>&, std::function<void(size_t)> onChosen) override { onChosen(0); }
    void HideDialogs() override {}
    bool IsShowingMenu() const override { return false; }
    // Does nothing when no line waits, so it can be called on every frame. The callback is taken
    // out and the field emptied before the call, because the call may show the next line and store
    // a new callback, which clearing afterwards would lose.
    void read() {
        if (!pendingRead) return;
        auto f = std::move(pendingRead);
        pendingRead = nullptr;
        f();
    }
};

// A block of any name, as a room script declares one.
struct BlockMaker : Stage {
    Block Make(std::string name) { return UsesBlock(std::move(name)); }
};
// The stage is a temporary that is gone when the call ends; the Block is returned by value and
// outlasts it.
Block TestBlock(const std::string& name) { return BlockMaker().Make(name); }

struct StageCommands : InTestMap<ReadingView> {
    Npc& npc(const char* name) { return *stage().FindObject(name)->getComponent<Npc>(); }
    // Runs `body` as the block "試験" of the room's dialogue.
    void Say(const std::string& body, bool activate = true) {
        // The title is the same on each call, so a later body takes the place of an earlier one. A
        // failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(stage().Flowchart()->LoadSource("title: 試験\n---\n" + body + "\n===\n", "試験.yarn"));
        stage().FlowchartStart(TestBlock("試験"), {.activate = activate});
        // One frame runs the commands up to the first line or the first command that takes time.
        // Tests therefore put a line such as "止まる" after the gestures: unread, it keeps the block
        // open while they look.
        harness::Frames(1);
    }
    // Reads lines until the block has ended.
    void ReadToEnd() {
        // The limit of 600 frames, 10 s of play, ends the loop if a block hangs. Reading on each
        // frame also covers lines that come late, after a command that was waited for.
        for (int i = 0; i < 600 && stage().Flowchart()->HasExecutingBlocks(); ++i) {
            view.read();
            harness::Frames(1);
        }
        // Leaves the stage time to hand control back after the block has ended; the callers check
        // for that next.
        harness::Frames(2);
    }
    bool BalloonShown(Character& c, OnceEmotions::Type t) {
        // The balloons are stored in the order of the enum, so the type's value is the index; a
        // balloon is shown while its object is active.
        return c.OnceEmotions()->Emotions()[static_cast<size_t>(t)]->activeSelf();
    }
};
}  // namespace

TEST_F(StageCommands, ControlHandBackIsDecidedFromTheDialogue) {
    struct Case {
        const char* body;
        // What FlowchartStart is told, against what the dialogue says while it runs. The dialogue
        // wins: started with true, DeactivateAfterEvent still leaves the player frozen, and
        // started with false, ActivateAfterEvent still frees him. Without either command the start
        // option decides.
        bool activate;
        bool controlAfter;
    } cases[] = {
        {"一行目\n<<run DeactivateAfterEvent>>", true, false},
        {"一行目\n<<DeactivateAfterEvent>>", true, false},
        {"一行目\n<<run ActivateAfterEvent>>", false, true},
        {"一行目", false, false},
        {"一行目", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Say(c.body, c.activate);
        ReadToEnd();
        EXPECT_EQ(player().IsActive(), c.controlAfter);
        // Some cases leave the player without control. Forcing it back gives the next case the
        // same starting point.
        stage().ForcefullyFlowchartFinishedAction();
    }
}

TEST_F(StageCommands, GesturesOfThePlayerAndOfFiguresByName) {
    Npc& soldier = npc("_soldier_A");
    auto state = [](Character& c) { return c.Animator()->currentStateName(); };
    // Taken before the gesture, because the check below compares the facing with what it was and
    // not with a fixed direction.
    CharacterDirection before = player().Direction();
    Say("<<run PlayerChangeDirectionLeft>>\n止まる");
    EXPECT_EQ(state(player()), "IdleLeft");
    EXPECT_EQ(player().Direction(), before);  // the picture turns; the facing (and its hit box) stays
    ReadToEnd();

    // Commands with and without `run` are mixed on purpose: both forms must reach the same
    // handlers. All three have run by the time Say returns, with the last line still unread.
    Say("<<run Face _soldier_A RIGHT>>\n<<Emotion _soldier_A Hirameki>>\n<<run ShowPlayerEmotionQuestion>>\n止まる");
    EXPECT_EQ(soldier.Direction(), CharacterDirection::RIGHT);
    EXPECT_EQ(state(soldier), "IdleRight");
    EXPECT_TRUE(BalloonShown(soldier, OnceEmotions::Type::Hirameki));
    EXPECT_TRUE(BalloonShown(player(), OnceEmotions::Type::Question));
    ReadToEnd();

    // Two hops by default; `Jump FIGURE 1` one: the body is off the ground in the second hop only for two.
    for (int times : {1, 2}) {
        SCOPED_TRACE(times);
        // A second of rest lets the figure land from an earlier jump, so that the position read
        // next is the one on the ground.
        harness::Frames(60);
        ke::Vec2 rest = soldier.Body()->localPosition();
        Say(times == 2 ? "<<run Jump _soldier_A>>\n止まる" : "<<run Jump _soldier_A 1>>\n止まる");
        // A hop lasts 18 frames, so the second one runs from frame 18 to 36 and is near its
        // highest point at 27.
        harness::Frames(18 + 9);  // the middle of the second hop
        // One comparison serves both cases: with two hops the body must be more than 0.05 above
        // its rest, with one hop it must not be.
        EXPECT_EQ(soldier.Body()->localPosition().y > rest.y + 0.05f, times == 2);
        ReadToEnd();
    }
}

TEST_F(StageCommands, WordsThatDoNotFitAreLoggedAndTheDialogueGoesOn) {
    // One kind of mistake after another: an unknown figure, balloon or direction, a word where a
    // number belongs, unknown music, and a missing word.
    for (const char* body : {"<<run Jump _nobody>>", "<<run Emotion _soldier_A Nothing>>", "<<run Face _soldier_A NORTH>>",
                             "<<run CameraMoveX left>>", "<<run PlayBGM NoSuchMusic>>", "<<run StopBGM soon>>",
                             "<<run MoveX _soldier_A>>"}) {
        SCOPED_TRACE(body);
        // The view lives through the whole loop; lines left from the case before would spoil the
        // count below.
        view.shown.clear();
        Say(std::string(body) + "\n次の行");
        // Say runs a single frame, so the line being there already means that the refused command
        // was not waited for.
        ASSERT_EQ(view.shown.size(), 1u);
        EXPECT_EQ(view.shown[0], "次の行");
        ReadToEnd();
    }
}

TEST_F(StageCommands, RoomHandlersTakeWordsAndTheDialogueWaitsForTheirSequences) {
    std::vector<HandlerArgs> heard;
    bool finished = false;
    // The three handlers here differ in form: one takes the words of its command, one is a
    // coroutine, one is a plain call. The dialogue tells them apart by the type of the function
    // alone.
    stage().Handler("記録する", [&](const HandlerArgs& a) { heard.push_back(a); });
    // Returning a Task is what makes the dialogue wait: the next line is held back until the
    // coroutine has ended.
    stage().Handler("一秒待つ", [&]() -> ke::Task {
        co_await ke::wait(1.0);
        finished = true;
    });
    stage().Handler("JumpPlayer", [&] { heard.push_back({"the room's own"}); });  // hides the built-in

    // The first three handlers finish at once, so all their entries are there when Say returns.
    // The fourth then holds the block for a second.
    Say("<<run 記録する 王様 2>>\n<<記録する>>\n<<JumpPlayer>>\n<<run 一秒待つ>>\n次の行");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], (HandlerArgs{"王様", "2"}));
    EXPECT_EQ(heard[1], HandlerArgs{});
    EXPECT_EQ(heard[2], HandlerArgs{"the room's own"});
    // With the frame inside Say this makes 51, or 0.85 s of the one second. The 15 frames below
    // bring it to 66, past the end of the wait.
    harness::Frames(50);
    EXPECT_TRUE(view.shown.empty());  // still waiting for the handler's sequence
    harness::Frames(15);
    EXPECT_TRUE(finished);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], "次の行");
    ReadToEnd();
    EXPECT_TRUE(player().IsActive());
}

TEST_F(StageCommands, CameraMovesAreWaitedForAndEndOnTheCoordinate) {
    auto* cam = CameraController::Instance();
    struct Case {
        const char* command;
        float x, y;
        // A lower limit set a little under the length of the move: 1.5 s is 90 frames, so 85 is
        // asked for, and 0.5 s is 30, so 25. It proves that the line was held back, without
        // hanging on the exact frame.
        int framesAtLeast;
    } cases[] = {
        {"CameraMoveX 1.25 OutSine 1.5", 1.25f, 0, 85},  // within the room's bounds
        {"CameraMoveY 8 0.5", 0, 8, 25},
        {"CameraMoveX -1 FAST", -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The camera stays where the last case left it, so the start is read anew for each.
        ke::Vec2 start = cam->Position();
        // A y of 0 marks a move along x. For "CameraMoveY 8 0.5", y is 8, so x has to keep its
        // starting value and y has to reach 8: the other axis must not drift.
        float wantX = c.y == 0 ? c.x : start.x, wantY = c.y == 0 ? start.y : c.y;
        view.shown.clear();
        Say(std::string("<<run ") + c.command + ">>\n着いた");
        int frames = 0;
        // The line "着いた" comes when the dialogue has finished waiting, so counting frames until
        // then measures the wait. A move that does not end stops the count at 600.
        while (view.shown.empty() && frames < 600) {
            harness::Frames(1);
            ++frames;
        }
        EXPECT_GE(frames, c.framesAtLeast);
        EXPECT_NEAR(cam->Position().x, wantX, 0.05f);
        EXPECT_NEAR(cam->Position().y, wantY, 0.05f);
        ReadToEnd();
    }
}

TEST_F(StageCommands, MusicFromTheDialogue) {
    auto* audio = AudioManager::Instance();
    // Stops here if the music is absent, since the checks below use its audio source.
    ASSERT_TRUE(audio->HasBgm("Castle"));
    Say("<<run PlayBGM Castle 0.5>>\n<<MuteBGM>>\n一");
    // Well after the start, about 0.67 s in, the volume must still be zero: muting silences the
    // music but keeps its source in place.
    harness::Frames(40);
    ASSERT_NE(audio->CurrentAudioSource, nullptr);
    EXPECT_TRUE(audio->IsMutedBgm);
    EXPECT_EQ(audio->CurrentAudioSource->volume(), 0.0f);
    // Ends the open block before the next Say loads another body under the same title.
    view.read();
    harness::Frames(2);
    Say("<<UnmuteBGM>>\n<<run PitchBGM fast>>\n二");
    EXPECT_FALSE(audio->IsMutedBgm);
    EXPECT_FLOAT_EQ(audio->CurrentAudioSource->pitch(), AudioManager::BGM_FAST_PITCH);
    ReadToEnd();
    Say("<<ToNormalPitchBGM>>\n<<run StopBGM 0.25>>\n三");
    // Half a second, twice the 0.25 given to StopBGM, so the music must have ended by then.
    harness::Frames(30);
    EXPECT_FLOAT_EQ(audio->CurrentAudioSource->pitch(), AudioManager::BGM_DEFAULT_PITCH);
    // The source outlives the music: its pitch and state can still be read after the stop.
    EXPECT_FALSE(audio->CurrentAudioSource->isPlaying());
    ReadToEnd();
}

TEST_F(StageCommands, AFamilyOfFigureHandlersInOneLine) {
    // The handlers are stored with the stage and go on working after this temporary is gone. Their
    // names are built from a prefix and the name of the balloon or direction: "ShowThiefEmotion"
    // with Dots gives "ShowThiefEmotionDots".
    FigureGestures(stage(), "_touzoku")
        .Emotions("ShowThiefEmotion", {OnceEmotions::Type::Bikkuri, OnceEmotions::Type::Dots})
        .Faces("ThiefChangeDirection")
        .Jump("JumpThief");
    for (const char* name : {"ShowThiefEmotionBikkuri", "ShowThiefEmotionDots", "ThiefChangeDirectionUp", "ThiefChangeDirectionDown",
                             "ThiefChangeDirectionLeft", "ThiefChangeDirectionRight", "JumpThief"})
        EXPECT_TRUE(stage().Handlers().count(name)) << name;
    Say("<<run ShowThiefEmotionDots>>\n<<ThiefChangeDirectionUp>>\n止まる");
    Npc& thief = npc("_touzoku");
    EXPECT_TRUE(BalloonShown(thief, OnceEmotions::Type::Dots));
    // The handlers of a family must not all end up with the same balloon: only the one that was
    // called for may show.
    EXPECT_FALSE(BalloonShown(thief, OnceEmotions::Type::Bikkuri));
    EXPECT_EQ(thief.Direction(), CharacterDirection::UP);
    ReadToEnd();

    // Named in a script's constructor, as a room does it, before the script has its object.
    // Single gestures chained one after another.
    struct GesturesFromTheConstructor : Stage {
        // No figure can be looked up at this point. The name "_touzoku" is kept, and the figure is
        // found when a handler runs.
        GesturesFromTheConstructor() {
            FigureGestures(*this, "_touzoku").Emotions("ShowThiefEmotion", {OnceEmotions::Type::Bikkuri});
            FigureGestures(*this, "_touzoku")
                .Emotion("盗賊_驚く", OnceEmotions::Type::Bikkuri)
                .Emotion("盗賊_眠る", OnceEmotions::Type::Sleep)
                .Emotion("盗賊_怒る", OnceEmotions::Type::Anger, false);
        }
    };
    auto& other = stage().gameObject().scene()->createObject("もう一つの部屋");
    // Made inactive before the component is added, so that this second stage does not start up
    // beside the running one. Its handlers can be called all the same.
    other.setActive(false);
    auto& room = other.addComponent<GesturesFromTheConstructor>();
    ASSERT_TRUE(room.CallHandler("ShowThiefEmotionBikkuri"));
    // This balloon was still hidden in the check further up, so it can only have been shown by the
    // handler of the second stage.
    EXPECT_TRUE(BalloonShown(thief, OnceEmotions::Type::Bikkuri));
    // Neither Sleep nor Anger has been shown so far in this test, so a visible balloon must come
    // from the call just made.
    for (auto [name, type] : {std::pair{"盗賊_眠る", OnceEmotions::Type::Sleep}, std::pair{"盗賊_怒る", OnceEmotions::Type::Anger}}) {
        ASSERT_TRUE(room.CallHandler(name)) << name;
        EXPECT_TRUE(BalloonShown(thief, type)) << name;
    }
    other.destroy();

    // The same in a story scene that is not a room (kept from starting: only its handlers are used).
    auto& holder = stage().gameObject().scene()->createObject("語り");
    auto& story = holder.addComponent<StoryScene>();
    story.setEnabled(false);
    FigureGestures(story, "_oldMan").Face("OldManChangeDirectionRight", CharacterDirection::RIGHT);
    ASSERT_TRUE(story.CallHandler("OldManChangeDirectionRight"));
    // The figure stands in the running room, although the handler belongs to a story scene on
    // another object.
    EXPECT_EQ(npc("_oldMan").Direction(), CharacterDirection::RIGHT);
    holder.destroy();
}

TEST(BuiltInStageCommands, EveryNameIsFoundAndTheWaitedOnesSaySo) {
    auto all = BuiltInStageCommands();
    ASSERT_FALSE(all.empty());
    for (auto& c : all) {
        const BuiltInHandler* h = FindBuiltInHandler(c.name);
        ASSERT_NE(h, nullptr) << c.name;
        // The list carries a plain flag, the handler a function that may be empty. The two must
        // agree, or a reader of the list would be wrong about which commands hold up the dialogue.
        EXPECT_EQ(c.awaited, static_cast<bool>(h->awaited)) << c.name;
    }
    for (const char* name : {"ActivateAfterEvent", "DeactivateAfterEvent", "JumpPlayer", "OneJumpPlayer", "ShakePlayer",
                             "PlayerChangeDirectionUp", "ShowPlayerEmotionBikkuri", "ShowPlayerEmotionDots", "PlaySeBikkuri",
                             "PlaySeQuestion", "MuteBGM", "UnmuteBGM", "PlayBGM", "StopBGM", "PitchBGM", "CameraMoveX"})
        EXPECT_NE(FindBuiltInHandler(name), nullptr) << name;
    // A family's prefix without a balloon is not a command of its own; names have to match in
    // full.
    EXPECT_EQ(FindBuiltInHandler("ShowPlayerEmotion"), nullptr);
    std::vector<std::string> giving;
    for (auto& c : all)
        if (c.givesControl) giving.push_back(c.name);
    // The whole list is compared, order included, so a new built-in that gives control back has to
    // be added here at its alphabetical place.
    EXPECT_EQ(giving, (std::vector<std::string>{"ActivateAfterEvent", "EventEndPreparation", "ForcefullyFlowchartFinishedAction",
                                                "GameResume", "GameStart"}));
}

TEST_F(StageCommands, StringVariablesAreReadByName) {
    Say("<<declare $結果 = \"\">>\n<<set $結果 = \"支離滅裂\">>\n一");
    // Read while the block still stands at its line. The dialogue writes the variable with a `$`,
    // the stage is asked for it without one.
    EXPECT_EQ(stage().GetStringVariable("結果"), "支離滅裂");
    EXPECT_EQ(stage().GetStringVariable("何が起きた"), "");  // set by nobody
    // Set from code, with no declaration in the dialogue, and read back in the same way.
    stage().Flowchart()->SetStringVariable("怪しい人", "大臣");
    EXPECT_EQ(stage().GetStringVariable("怪しい人"), "大臣");
    ReadToEnd();
}

TEST(BuiltInStageCommands, WordsAreCheckedWithoutRunningAgainstTheMap) {
    // Two small functions take the place of the map and the music list, so the words can be
    // checked with no room loaded and no handler run.
    BuiltInLookups look;
    // "Player" is not among these names and yet "Jump Player 1" has to pass below: the player
    // counts as a figure without being looked up.
    look.object = [](const std::string& n) { return n == "_king" || n == "_torch" || n == "_rock"; };
    look.music = [](const std::string& n) { return n == "Castle"; };
    struct Case {
        const char* name;
        HandlerArgs args;
        // Only a part is compared, so the rest of a message may be reworded freely. "Jump _queen",
        // for one, needs "no object named _queen" somewhere in the answer.
        std::string fault;  // a part of the message; empty: fits
    } cases[] = {
        {"Jump", {"_king"}, ""},
        {"Jump", {"Player", "1"}, ""},
        {"Jump", {"_queen"}, "no object named _queen"},
        {"Jump", {}, "too few words"},
        {"Jump", {"_king", "2", "3"}, "too many words"},
        {"Emotion", {"_king", "Bikkuri", "silent"}, ""},
        {"Emotion", {"_king", "Bikuri"}, "not a balloon"},
        {"Emotion", {"_king", "Dots", "quiet"}, "can only be \"silent\""},
        {"Face", {"_king", "NORTH"}, "not UP, DOWN, LEFT or RIGHT"},
        {"CameraMoveX", {"3.5"}, ""},
        {"CameraMoveX", {"3.5", "OutSine", "2"}, ""},
        {"CameraMoveX", {"3.5", "FAST"}, ""},
        {"CameraMoveX", {"3.5", "Sideways"}, "\"Sideways\" is not"},
        {"MoveX", {"_king", "left"}, "not a number"},
        {"Show", {"_king", "_torch", "_rock"}, ""},
        {"Hide", {"_king", "_ghost"}, "no object named _ghost"},
        {"Hide", {}, "too few words"},
        {"PlayBGM", {"Castle", "2"}, ""},
        {"PlayBGM", {"Disco"}, "no music named Disco"},
        {"PitchBGM", {"fast"}, ""},
        {"PitchBGM", {"faster"}, "not normal|fast|slow"},
        {"SetCollider", {"_rock", "false"}, ""},
        {"Light", {"_torch", "dim"}, "not on|off"},
        {"FadeDisplay", {}, ""},
        {"JumpPlayer", {"high"}, "too many words: takes none"},
        {"宝箱を開ける", {"anything"}, ""},  // not a built-in: the room's own
    };
    for (const Case& c : cases) {
        std::string got = CheckBuiltInWords(c.name, c.args, look);
        // Words that fit must give no message at all. Searching for an empty part would succeed in
        // any text, so this case needs a comparison of its own.
        if (c.fault.empty()) EXPECT_EQ(got, "") << c.name;
        else EXPECT_NE(got.find(c.fault), std::string::npos) << c.name << ": " << got;
    }
}
