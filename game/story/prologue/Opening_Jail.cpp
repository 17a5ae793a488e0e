/*
 * Serves two visits with one room, told apart in Enter by whether the quest of the town is
 * complete. On the first, the tutorial panel's OK button leads through AfterTutorial to GameStart,
 * and the player then looks round by himself. On the second, the _hero figure takes the player's
 * place and the phases move the figures between the blocks: Phase_0 ends in CHART_1, Phase_1 in
 * CHART_2 and Phase_2 in the change of scene.
 */
#include "game/story/prologue/Opening_Jail.hpp"

#include "game/audio/AudioManager.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/story/prologue/Prologue.hpp"
#include "game/widgets/StoryCanvas.hpp"

using Prologue::Emotion;
using Speed = Character::Speed;
using Status = Character::Status;

namespace {
// Used for the player and for the _hero figure alike, so the figure that replaces him on the
// second visit stands on the same spot.
constexpr ke::Vec2 HERO_CELL{4, 5.5f};
constexpr ke::Vec2 SIGURD_AT_HIS_BARS_START{-0.5f, 7.2f};
// The panel on how to play (its lines fit the panel's width).
constexpr const char* TUTORIAL_TITLE = "あそびかた";
constexpr const char* TUTORIAL_TEXT =
    "画面にふれたまま指をすべらせると、\nその方向に歩きます。\n\n"
    "気になる物の前で「調べる」ボタンを\n押すと、調べたり話したりできます。\n\n"
    "まずは牢屋の中を調べてみよう。";
// The fade-out time is used twice, as the panel's hideDuration and as the wait in AfterTutorial,
// so that control comes just when the panel has gone.
constexpr float TUTORIAL_FADE_IN = 1, TUTORIAL_FADE_OUT = 0.5f;
}  // namespace

Opening_Jail::Opening_Jail() {
    Handler("チュートリアルを表示する", [this] { チュートリアルを表示する(); });
    Handler("PushTutorialOkButton", HandlerEnd::GivesControl(), [this] { startTask(PushTutorialOkButton()); });
    Handler("ベッドを調べる", [this] { FlowchartStart(ベッド); });
    Handler("通気口を調べる", [this] { FlowchartStart(通気口); });
    Handler("つぼを調べる", [this] { FlowchartStart(つぼ); });
    Handler("牢屋の扉を調べる", [this] { FlowchartStart(牢屋の扉); });
    Handler("城下町へ移動する", HandlerEnd::ChangesScene(), [this] { 城下町へ移動する(); });
    Handler("連れ出される準備", [this] { 連れ出される準備(); });
    Handler("Phase_0", HandlerEnd::StartsBlock(CHART_1), [this] { startTask(Phase_0()); });
    Handler("Phase_1", HandlerEnd::StartsBlock(CHART_2), [this] { startTask(Phase_1()); });
    Handler("Phase_2", HandlerEnd::ChangesScene(), [this] { startTask(Phase_2()); });
    Handler("城内部へ移動する", HandlerEnd::ChangesScene(), [this] { 城内部へ移動する(); });
    FigureGestures(*this, "_sigurd").Emotions("ShowSigurdEmotion", {Emotion::Dots, Emotion::Question, Emotion::Bikkuri});
}

ke::Task Opening_Jail::Enter() {
    // Has to come before チュートリアルを表示する, which does nothing while _tutorial is null; the player
    // would then have no OK button to get control from.
    BuildTutorial();
    HideControls();  // the bars come with control: from the panel's OK button, or never
    // The cell is shut at the start of each visit.
    if (_openedDoor) _openedDoor->setActive(false);
    if (_closedDoor) _closedDoor->setActive(true);
    if (auto* p = Player()) p->ChangePosition(HERO_CELL);

    // Opening_Town completes this quest as it leaves for the jail, so the room finds it set on the
    // return from the town.
    bool takenOut = HasCompletedQuest(QuestName::城下町でのイベントを見た);
    if (takenOut) {
        連れ出される準備();
    } else {
        // The player himself stands in the cell on this visit, so his double and the jailer are
        // put away.
        if (_hero) _hero->SetActive(false);
        if (_soldier) _soldier->SetActive(false);
        Prologue::CameraAt(_cameraPosition_0.get());
    }
    // Awaited, so all the placing above is done behind the cover, and the dialogue or the panel
    // begins only when the room is in view.
    co_await FadeOut(3);
    if (takenOut) FlowchartStart(CHART_0);
    else チュートリアルを表示する();  // the player gets control from the panel's OK button
}

// --- first visit -----------------------------------------------------------------------------------

void Opening_Jail::BuildTutorial() {
    // Its OK button hides it (the fade out) and then hands over control, as the handler does.
    _tutorial = &StoryCanvas::MakeTutorialPanel(gameObject(), "TutorialPanel", TUTORIAL_TITLE, TUTORIAL_TEXT,
                                                "PushTutorialOkButton", [this] { startTask(AfterTutorial()); });
    _tutorial->showDuration = TUTORIAL_FADE_IN;
    _tutorial->hideDuration = TUTORIAL_FADE_OUT;
}

void Opening_Jail::チュートリアルを表示する() {
    if (_tutorial) _tutorial->Show();
}

ke::Task Opening_Jail::PushTutorialOkButton() {
    // A press while the panel is not shown ends here and does not reach GameStart. Past this check
    // the panel must be hidden by hand, unlike in the button's own callback, which runs
    // AfterTutorial alone.
    if (!_tutorial || !_tutorial->IsShown()) co_return;
    _tutorial->Hide();
    co_await AfterTutorial();
}

ke::Task Opening_Jail::AfterTutorial() {
    co_await ke::wait(TUTORIAL_FADE_OUT);
    GameStart();
}

void Opening_Jail::城下町へ移動する() {
    Prologue::CutTo(SceneName::OPENING_TOWN, CharacterPosition::TOWN_INIT, CharacterDirection::UP, 1, 5, 1.5f);
}

// --- second visit ----------------------------------------------------------------------------------

void Opening_Jail::連れ出される準備() {
    // Swaps the player for the _hero figure, which the phases can move. Enter calls this and so
    // can the dialogue; it sets fixed positions, so a second call puts the figures back at the
    // start.
    if (auto* p = Player()) p->SetActive(false);
    if (_hero) {
        _hero->SetActive(true);
        _hero->ChangePosition(HERO_CELL);
        _hero->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    }
    if (_sigurd) {
        _sigurd->ChangePosition(SIGURD_AT_HIS_BARS_START);
        _sigurd->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    }
    if (_soldier) _soldier->SetActive(true);
    Prologue::CameraAt(_cameraPosition_1.get());
}

// Sigurd walks in his own task from (-0.5, 7.2) to x -1.5 and then to y 4.5, while the jailer's
// walk is awaited; the door therefore opens one second after the jailer has arrived, wherever
// Sigurd is by then.
ke::Task Opening_Jail::Phase_0() {
    if (Npc* s = _sigurd.get())
        s->startTask([](Npc* sigurd) -> ke::Task {
            co_await sigurd->MoveX(-1.5f, Speed::FAST);
            co_await sigurd->MoveY(4.5f, Speed::FAST);
            sigurd->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
        }(s));
    if (Npc* jailer = _soldier.get()) {
        co_await jailer->MoveX(4.5f, Speed::FAST);
        co_await jailer->MoveY(1, Speed::FAST);
    }
    co_await ke::wait(1);
    // The door is two objects of which one is active at a time; switch both together, as Enter
    // does the other way round.
    if (_closedDoor) _closedDoor->setActive(false);
    if (_openedDoor) _openedDoor->setActive(true);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE("system_jail_door");
    co_await ke::wait(1);
    FlowchartStart(CHART_1);
}

ke::Task Opening_Jail::Phase_1() {
    co_await ke::wait(0.5);
    Prologue::Balloon(_hero.get(), Emotion::Question);
    co_await ke::wait(2);
    if (Npc* hero = _hero.get()) {
        // From HERO_CELL (4, 5.5) he first gets into the jailer's column at x 4.5, then stops at y
        // 2, one unit from the jailer, who stands at y 1.
        co_await hero->MoveX(4.5f, Speed::FAST);
        co_await hero->MoveY(2, Speed::FAST);
        hero->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    }
    co_await ke::wait(0.5);
    Prologue::Balloon(_sigurd.get(), Emotion::Bikkuri);
    co_await ke::wait(2);
    FlowchartStart(CHART_2);
}

ke::Task Opening_Jail::Phase_2() {
    co_await ke::wait(1);
    // The jailer starts half a second ahead. The hero first takes the jailer's row at y 1, then
    // follows to x 12.5, one unit short of the jailer's 13.5, so the two do not end on one spot.
    if (_soldier) _soldier->startTask(_soldier->MoveX(13.5f, Speed::FAST));
    co_await ke::wait(0.5);
    if (Npc* h = _hero.get())
        h->startTask([](Npc* hero) -> ke::Task {
            co_await hero->MoveY(1, Speed::FAST);
            co_await hero->MoveX(12.5f, Speed::FAST);
        }(h));
    if (_sigurd) _sigurd->Jump(6, 0.3f, 0.25f);  // 1.8 s of protest
    城内部へ移動する();  // the cover closes over 3 s while they walk
}

// Phase_2 and the handler of the same name both leave through here, so the event is added
// whichever way the scene ends.
void Opening_Jail::城内部へ移動する() {
    AddEvent(EventName::オープニングを終える);  // saved before the cover starts to close
    Prologue::CutTo(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::RIGHT, 1, 3, 1.5f);
}

static const RoomRegistration<Opening_Jail> registration{SceneName::OPENING_JAIL};
