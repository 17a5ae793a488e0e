/*
 * Runs the title screen from its reveal until another scene takes over. StartSteps() uncovers the
 * picture and may show the first-launch window, after which the button methods wait for presses.
 * The ways into a room meet in SceneTransition(), which changes the title's own state only once
 * the transition manager has accepted the change. A new game adds one step, clearing the progress
 * behind the closed cover. The test panel uses two static tables: one maps button names to rooms,
 * the other lists story steps that are replayed in order on the shared game data.
 */
#include "game/title/TitleSceneManager.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/core/Log.hpp"
#include "engine/gfx/Atlas.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/BuildSettings.hpp"
#include "game/services/Platform.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/ui/ConfigManager.hpp"
#include "game/ui/MenuController.hpp"
#include "game/core/PlayServices.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
// The game data lives in the save manager, and this returns a reference to it, so changes made
// through it need no copying back. The manager is not tested for null, so it must exist before the
// title uses it.
GameData& Game() { return SaveDataManager::Instance()->GameData(); }
// Without an audio manager the sound is skipped, so callers need no test of their own.
void PlaySe(const char* name) {
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(name);
}
}  // namespace

// --- start --------------------------------------------------------------------------------------

void TitleSceneManager::start() { startTask(StartSteps()); }

// A coroutine. The steps before the first co_await put the shared services into the title's state
// (controls, main UI, menu and settings window off, camera at the origin), so nothing from the
// scene before shows through the reveal.
ke::Task TitleSceneManager::StartSteps() {
    GameManager::Instance()->SetActiveScene(SceneName::TITLE);
    PlayServices::Get().ControllerActive(false);
    PlayServices::Get().MainUIHidden();
    if (auto* menu = MenuController::InstanceIfPresent()) menu->Hide();
    if (auto* config = ConfigManager::InstanceIfPresent()) config->Hide();
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlayBGM(AUDIO::BGM_TITLE_A);
    PlayServices::Get().CameraAt({0, 0});
    // Scene references may be unset, so each is tested before use here; a title built without
    // smoke still starts.
    if (_smoke) {
        _smoke->setActive(true);
        if (auto* g = _smoke->getComponent<ke::CanvasGroup>()) g->alpha = 1;
    }
    // Continuing needs a finished opening. PushStartButton() asks about the same quest to decide
    // whether a new game must be confirmed first.
    if (_continueButton) WindowKit::SetButtonEnabled(*_continueButton, Game().HasCompletedQuest(QuestName::オープニングを見た));

    auto* tm = TransitionManager::Instance();
    tm->FadeOut(REVEAL_DURATION);
    // The sheets every room draws from are read while the title shows, so that the first change
    // of room does not read them behind its cover; their textures are made once it is revealed.
    // From the second frame on: the first is not kept waiting for them.
    co_await ke::nextFrame();
    ke::Atlases::prefetch({"characters", "props", "effects"});
    // Waits for the reveal to end. Leaving() also reads IsFade(), so the buttons that ask it
    // ignore presses until then.
    co_await ke::until([tm] { return !tm->IsFade(); });
    _revealed = true;

    auto& config = SaveDataManager::Instance()->ConfigData();
    // FirstAppOpen becomes true once the window has been shown, so false here means the player has
    // not seen it yet.
    if (!config.FirstAppOpen && _initialCanvas && _initialCanvasGroup) {
        _initialCanvas->setEnabled(true);
        // The tween runs on after this block, so its lambdas copy the pointer. The link to the
        // object's alive token ties the tween to this object's life.
        ke::CanvasGroup* g = _initialCanvasGroup;
        ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.25f)
            .setLink(gameObject().aliveToken());
        // Marked as seen the moment it is shown: a quit before closing it does not show it again.
        config.SetFirstAppOpen(true);
        // The setter changes the settings in memory; saving straight after it is what makes the
        // mark outlast a quit.
        config.Save();
    }
    // Asks again until the read-ahead sheets have been taken over. It stands last so that neither
    // the reveal nor the first-launch window waits for it.
    co_await ke::until([] { return ke::Atlases::takeReadAhead(); });
}

// --- the ways on -----------------------------------------------------------------------------------

bool TitleSceneManager::Leaving() const {
    // Two signs count as leaving: the title's own flag, which nothing in this class clears again,
    // and any running fade. The second covers the opening reveal too, and a transition started
    // elsewhere.
    auto* tm = TransitionManager::InstanceIfPresent();
    return _leaving || (tm && tm->IsFade());
}

// Called only from SceneTransition() after the change was accepted. The music fades for one
// second, well inside the two seconds of LEAVE_DURATION.
void TitleSceneManager::LeaveTitle() {
    PlaySe(AUDIO::SE_SYSTEM_START);
    if (auto* am = AudioManager::InstanceIfPresent()) am->StopBGM(1.0f);
    PlayServices::Get().ItemsRebuilt();
}

// PlaceOf() hands back its argument when no test jump leads to the scene. Equality therefore means
// "no player-facing name" and selects the general sentence.
std::string TitleSceneManager::NotPlayableLine(const std::string& scene) {
    std::string place = PlaceOf(scene);
    // A scene with no name a player knows is never shown by its name in code.
    if (place == scene) return "その場所はまだ遊べません（準備中）";
    return "「" + place + "」はまだ遊べません（準備中）";
}

// The order carries the promise that a refusal changes nothing: first the build is asked, then the
// transition manager, and only after both agree are the start position, the flag, the sound and
// the music touched. Callers use the result to decide whether to add steps of their own.
bool TitleSceneManager::SceneTransition(ke::Vec2 pos, CharacterDirection dir, const std::string& scene) {
    if (!TransitionManager::InBuild(scene)) {
        // A room of a later build: say so and stay on the title. Nothing was changed, played or
        // stopped yet, so the title's music plays on.
        ShowMessage(NotPlayableLine(scene));
        return false;
    }
    // The manager can refuse as well. Returning here leaves _leaving false, so the player can
    // press a button again.
    if (!TransitionManager::Instance()->FadeInTransition(scene, LEAVE_DURATION, LEAVE_INTERVAL)) return false;
    // Set only for an accepted change; otherwise a refused one would leave a start position behind
    // that belongs to a room never entered.
    if (auto* pm = PlayerManager::Instance()) pm->SetInitialPlace(pos, dir);
    // From here on Leaving() is true whatever the fade reports, so a second press cannot start
    // another change.
    _leaving = true;
    LeaveTitle();
    return true;
}

// Returns early on a refused change, so the clearing step below is never queued for a transition
// that does not happen.
void TitleSceneManager::StartNewGame(const std::string& scene) {
    if (!SceneTransition(CharacterPosition::OPENING_KINGS_THRONE_INIT, CharacterDirection::DOWN, scene)) return;
    // The saved game is cleared once the cover has closed and the new scene is about to load: a
    // change refused on the way (or a quit while the cover closes) leaves the old game saved.
    TransitionManager::Instance()->FadeInFinishedOnceAction += [] {
        // The lambda captures nothing, so it does not depend on this title object when it finally
        // runs.
        Game().Reset();
        // LeaveTitle() already made this call, but at that point the old items were still there.
        // It is repeated so that the item display follows the emptied data.
        PlayServices::Get().ItemsRebuilt();
    };
}

// The text is stored and logged before any widget is tested, so Message() gives the latest notice
// even on a title without a label.
void TitleSceneManager::ShowMessage(const std::string& text) {
    _message = text;
    ke::Log::line("Title: " + text);
    if (!_messageText) return;
    _messageText->text = text;
    // The notice band (the label's parent) shows for three seconds, then fades.
    ke::GameObject* band = _messageText->gameObject().parent();
    if (!band) return;
    // Below the test panel's buttons while it is open, else between the picture and the buttons.
    if (auto* rect = band->getComponent<ke::UIRect>())
        rect->rect.y = _testModePanel && _testModePanel->activeSelf() ? 1720.0f : 1320.0f;
    if (auto* g = band->getComponent<ke::CanvasGroup>()) {
        // An earlier notice may still have its fade pending. With notices at 0 s and 2 s, the
        // first fade would start at 3 s and dim the second notice after one second instead of
        // three.
        _messageFade.kill();
        g->alpha = 1;
        _messageFade = ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, 1.0f)
                           .setDelay(3.0f)
                           .setLink(band->aliveToken())
                           .handle();
    }
}

// With the opening already seen there is progress to lose, so this only opens the confirmation
// panel and PushInitialDataYesButton() starts the game. Without it the new game starts at once,
// from the pre-opening scene.
void TitleSceneManager::PushStartButton() {
    if (Leaving()) return;
    if (Game().HasCompletedQuest(QuestName::オープニングを見た)) {
        PlaySe(AUDIO::SE_UI_SELECT);
        if (_initialDataPanel) _initialDataPanel->setActive(true);
        return;
    }
    StartNewGame(SceneName::PRE_OPENING);
}

// Unlike a first start, a confirmed restart enters at the courtyard scene of the opening and
// passes over the pre-opening. The panel closes even if the change is then refused.
void TitleSceneManager::PushInitialDataYesButton() {
    if (Leaving()) return;
    if (_initialDataPanel) _initialDataPanel->setActive(false);
    StartNewGame(SceneName::OPENING_COURTYARD);
}

// Only closes the panel; the progress is not touched, because clearing it belongs to
// StartNewGame().
void TitleSceneManager::PushInitialDataNoButton() {
    PlaySe(AUDIO::SE_UI_BACK);
    if (_initialDataPanel) _initialDataPanel->setActive(false);
}

void TitleSceneManager::PushInitialWindowCloseButton() {
    PlaySe(AUDIO::SE_UI_BACK);
    // Back to zero so that the window is in the same hidden state as before it was faded in;
    // disabling the canvas then takes it off the screen.
    if (_initialCanvasGroup) _initialCanvasGroup->alpha = 0;
    if (_initialCanvas) _initialCanvas->setEnabled(false);
}

// The game resumes at a fixed room chosen by the playable character, not at the place where play
// stopped: either form of the hero starts in the castle hall, anyone else in the jail. The quest
// is not tested here, since the button's enabled state stands for that condition.
void TitleSceneManager::PushContinueButton() {
    if (Leaving()) return;
    const std::string& character = Game().GetPlayableCharacter();
    bool hero = character == PlayableCharacter::HERO || character == PlayableCharacter::NAKED_HERO;
    if (hero) SceneTransition(CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN, SceneName::CASTLE_1F_CENTER);
    else SceneTransition(CharacterPosition::CASTLE_B1_JAIL_FIGHTER_INIT, CharacterDirection::DOWN, SceneName::CASTLE_B1_JAIL);
}

void TitleSceneManager::PushStoreButton() { Platform::OpenURL(BuildSettings::Get().KESTRUNE_1_ANDROID_URL); }

void TitleSceneManager::PushTestModeButton() {
    if (_testModePanel) _testModePanel->setActive(true);
}

void TitleSceneManager::PushTestPanelCloseButton() {
    if (_testModePanel) _testModePanel->setActive(false);
    // Takes the focus from the number field, so that it does not go on receiving text while its
    // panel is hidden.
    if (_debugInputField) _debugInputField->blur();
}

// Button names are unique, so a name finds one row. The table also serves as the dictionary of
// place names for PlaceOf(), so a new room needs a row here to be named in notices.
const std::vector<TitleSceneManager::TestJump>& TitleSceneManager::TestJumps() {
    using namespace CharacterPosition;
    // Built on the first call and kept until the program ends, so pointers to its rows, such as
    // the one held in PushTestTransitionButton(), stay valid.
    static const std::vector<TestJump> jumps = {
        {"PreOpening", SceneName::PRE_OPENING, OPENING_KINGS_THRONE_INIT, "プロローグ（はじまり）"},
        {"Opening", SceneName::OPENING_COURTYARD, OPENING_1_INIT, "プロローグ（中庭）"},
        {"Opening_KingsThrone", SceneName::OPENING_KINGS_THRONE, OPENING_KINGS_THRONE_INIT, "プロローグ（玉座の間）"},
        {"Opening_Jail", SceneName::OPENING_JAIL, CASTLE_B1_JAIL_HERO_INIT, "プロローグ（地下牢）"},
        {"Opening_Town", SceneName::OPENING_TOWN, TOWN_INIT, "プロローグ（城下町）"},
        {"Courtyard", SceneName::COURTYARD, COURTYARD_1F_BIG_DOOR, "中庭"},
        {"Castle_1F_Center", SceneName::CASTLE_1F_CENTER, CASTLE_1F_CENTER_INIT, "大広間"},
        {"Castle_1F_Right", SceneName::CASTLE_1F_RIGHT, CASTLE_1F_RIGHT_INIT, "右の棟"},
        {"Castle_1F_Left", SceneName::CASTLE_1F_LEFT, CASTLE_1F_LEFT_RIGHT_ROAD, "左の棟"},
        {"Castle_1F_KingsThrone", SceneName::CASTLE_1F_KINGS_THRONE, CASTLE_1F_KINGS_THRONE_ENTRANCE, "玉座の間"},
        {"Castle_1F_InsideThePillar", SceneName::CASTLE_1F_INSIDE_THE_PILLAR, CASTLE_1F_INSIDE_THE_PILLAR_STAIR, "柱の中"},
        {"Castle_2F_ReferenceRoom", SceneName::CASTLE_2F_REFERENCE_ROOM, CASTLE_2F_CENTER_LEFT_ROOM_ENTRANCE, "資料室"},
        {"Castle_2F_TreasureRoom", SceneName::CASTLE_2F_TREASURE_ROOM, CASTLE_2F_RIGHT_ROOM_ENTRANCE, "宝物庫"},
        {"Castle_2F_Church", SceneName::CASTLE_2F_CHURCH, CASTLE_2F_CHURCH_ENTRANCE, "教会"},
        {"Castle_2F_Church_BackRoom", SceneName::CASTLE_2F_CHURCH_BACK_ROOM, CASTLE_2F_CHURCH_BACK_ROOM_ENTRANCE, "教会の奥の部屋"},
        {"Castle_2F_RightPassage", SceneName::CASTLE_2F_RIGHT_PASSAGE, CASTLE_2F_RIGHT_PASSAGE_ENTRANCE, "2階の右の通路"},
        {"Castle_2F_DaijinsRoom", SceneName::CASTLE_2F_DAIJINS_ROOM, CASTLE_2F_CENTER_RIGHT_ROOM_ENTRANCE, "大臣の部屋"},
        {"Castle_3F_CenterPassage", SceneName::CASTLE_3F_CENTER_PASSAGE, CASTLE_3F_CENTER_PASSAGE_ENTRANCE, "3階の通路"},
        {"Castle_3F_KingsRoom", SceneName::CASTLE_3F_KINGS_ROOM, CASTLE_3F_KINGS_ROOM_ENTRANCE, "王様の部屋"},
        {"Castle_B1_Jail", SceneName::CASTLE_B1_JAIL, CASTLE_B1_JAIL_FIGHTER_INIT, "地下牢"},
        {"Castle_B1_RestRoom", SceneName::CASTLE_B1_REST_ROOM, CASTLE_B1_REST_ROOM_ENTRANCE, "地下の休憩室"},
        {"Castle_B1_PowerRoom", SceneName::CASTLE_B1_POWER_ROOM, CASTLE_B1_POWER_ROOM_ENTRANCE, "動力室"},
        {"Castle_B1_Room_1", SceneName::CASTLE_B1_ROOM_1, CASTLE_B1_ROOM_1_RIGHT_ROAD, "地下の大部屋"},
        {"Castle_B1_Room_2", SceneName::CASTLE_B1_ROOM_2, CASTLE_B1_ROOM_2_ENTRANCE, "地下の奥の部屋"},
        {"Ending_0", SceneName::ENDING_0, ENDING_0_INIT, "祝いの宴"},
        {"Ending_1", SceneName::ENDING_1, ENDING_1_INIT, "凱旋パレード"},
        {"Ending_2", SceneName::ENDING_2, ENDING_1_INIT, "もうひとつの結末"},
        {"EndRoll", SceneName::END_ROLL, ENDING_1_INIT, "スタッフロール"},
    };
    return jumps;
}

// Compares scene names, not button names, and the first matching row wins.
std::string TitleSceneManager::PlaceOf(const std::string& scene) {
    for (auto& j : TestJumps())
        if (scene == j.scene) return j.place;
    return scene;
}

// An unknown button name is not an error: it leads to the castle hall and its usual start
// position. Progress is left as it is, so data is loaded separately with TestDataLoad().
void TitleSceneManager::PushTestTransitionButton(const std::string& name) {
    if (Leaving()) return;
    const TestJump* jump = nullptr;
    for (auto& j : TestJumps())
        if (name == j.name) jump = &j;
    std::string scene = jump ? jump->scene : SceneName::CASTLE_1F_CENTER;
    ke::Vec2 pos = jump ? jump->position : CharacterPosition::CASTLE_1F_CENTER_INIT;
    SceneTransition(pos, CharacterDirection::DOWN, scene);
}

// --- test data -------------------------------------------------------------------------------------

void TitleSceneManager::CompleteQuest(GameData& d, const std::string& n) { d.CompleteQuest(n); }
void TitleSceneManager::GetItem(GameData& d, const std::string& n) { d.AddItem(n); }
void TitleSceneManager::RemoveItem(GameData& d, const std::string& n) { d.RemoveItem(n); }
void TitleSceneManager::AddEvent(GameData& d, const std::string& n) { d.AddEvent(n); }
void TitleSceneManager::RemoveEvent(GameData& d, const std::string& n) { d.RemoveEvent(n); }
bool TitleSceneManager::HasEvent(const GameData& d, const std::string& n) { return d.HasEvent(n); }
void TitleSceneManager::SetPlayableCharacter(GameData& d, const std::string& n) { d.SetPlayableCharacter(n); }

const std::vector<TitleSceneManager::Checkpoint>& TitleSceneManager::Checkpoints() {
    using C = Change;
    using namespace QuestName;
    namespace I = ItemName;
    namespace E = EventName;
    namespace P = PlayableCharacter;
    // Each checkpoint holds everything the story has done before it, so a loaded game continues
    // (the continue button wants "オープニング") and the hint reads right. The prologue's stages
    // come first, numbered 0.1 to 0.7 after its steps: before the opening (a new game), the first
    // jail visit, the town, the second jail visit, the end of the opening in the hall.
    static const std::vector<Checkpoint> table = {
        {0.1, {{C::Reset, ""}, {C::Character, P::NAKED_HERO}}},
        {0.4, {}},
        {0.5, {}},
        {0.6, {{C::Quest, 城下町でのイベントを見た}}},
        {0.7, {{C::EventAdd, E::オープニングを終える}}},
        {1, {{C::EventRemove, E::オープニングを終える}, {C::Quest, オープニングを見た}, {C::Quest, 怪しい人の情報1を聞いた}}},
        {2, {{C::Quest, 怪しい人の情報2を聞いた}}},
        {3, {{C::Quest, 怪しい人の情報3を聞いた}}},
        {3.1, {{C::Quest, 霧に関する情報が集まった}}},
        {4, {{C::Quest, レインの装備を手に入れた}, {C::Quest, 怪しい人の情報を伝えた}, {C::Character, P::HERO}}},
        {5, {{C::Quest, 怪しい人と出会った}}},
        {6, {{C::Quest, 怪しい人と出会ったのを伝えた}, {C::EventAdd, E::中庭に魔物が現れる}}},
        {6.1, {{C::EventRemove, E::中庭に魔物が現れる}, {C::Character, P::NAKED_FIGHTER}}},
        {7, {{C::Quest, 細い木の棒を手に入れた}, {C::ItemAdd, I::細い木の棒}}},
        {8, {{C::Quest, 牢屋のカギを手に入れた}, {C::Quest, 折れた木の棒を手に入れた}, {C::ItemRemove, I::細い木の棒},
             {C::ItemAdd, I::折れた木の棒}, {C::ItemAdd, I::牢屋のカギ}}},
        {9, {{C::Quest, 牢屋のカギを使った}}},
        {10, {{C::Quest, シグルドの装備を手に入れた}, {C::Character, P::FIGHTER}}},
        {11, {{C::Quest, 太い木の棒を手に入れた}, {C::ItemAdd, I::太い木の棒}}},
        {12, {{C::Quest, たいまつを手に入れた}, {C::ItemRemove, I::太い木の棒}, {C::ItemAdd, I::たいまつ}}},
        {13, {{C::Quest, 松明_1に火をつけた}}},
        {14, {{C::Quest, 松明_2に火をつけた}}},
        {14.1, {{C::Quest, コブラを倒した}}},
        {15, {{C::Quest, 松明_3に火をつけた}}},
        {16, {{C::Quest, 松明_4に火をつけた}}},
        {17, {{C::Quest, つるはしを手に入れた}, {C::ItemAdd, I::つるはし}}},
        {18, {{C::Quest, つるはしを使った}, {C::ItemRemove, I::つるはし}, {C::EventAdd, E::中庭で魔物と戦う}}},
        {19, {{C::EventRemove, E::中庭で魔物と戦う}, {C::EventAdd, E::お褒めの言葉をもらう}, {C::Quest, 中庭で魔物を倒した},
              {C::Character, P::HERO}}},
        {20, {{C::EventRemove, E::お褒めの言葉をもらう}}},
        {20.1, {{C::Quest, ニワトリを見つける_1}}},
        {20.2, {{C::Quest, ニワトリを見つける_2}}},
        {20.3, {{C::Quest, ニワトリを見つける_3}}},
        {21, {{C::Quest, 欠けた包丁を手に入れた}, {C::ItemAdd, I::欠けた包丁}}},
        {22, {{C::Quest, 包丁を手に入れた}, {C::ItemRemove, I::欠けた包丁}, {C::ItemAdd, I::包丁}}},
        {23, {{C::ItemRemove, I::包丁}, {C::ItemAdd, I::スープ用の野菜}, {C::Quest, スープ用の野菜を手に入れた}}},
        {24, {{C::ItemRemove, I::スープ用の野菜}, {C::Quest, スープ用の野菜を渡した}}},
        {25, {{C::Quest, 動力室を見てくるよう頼まれた}}},
        {26, {{C::Quest, 黒こしょうを手に入れた}, {C::ItemAdd, I::黒こしょう}}},
        {27, {{C::Quest, 黒こしょうを使った}, {C::ItemRemove, I::黒こしょう}}},
        {28, {{C::Quest, 動力室のカギを手に入れた}, {C::ItemAdd, I::動力室のカギ}}},
        {29, {{C::Quest, 動力室のカギを開けた}}},
        // "野菜と水が用意できた" is worked out by the kitchen from its two quests, never completed in
        // play: written here, every later checkpoint would hold a state no player has.
        {30, {{C::Quest, 動力スイッチをONにした}}},
        {31, {{C::Quest, シェフ特製の野菜スープを手に入れた}, {C::ItemAdd, I::シェフ特製の野菜スープ}}},
        {32, {{C::Quest, シェフ特製の野菜スープを渡した}, {C::ItemRemove, I::シェフ特製の野菜スープ}}},
        {33, {{C::Quest, 中庭のおじいさんのことを聞いた}}},
        {34, {{C::Quest, おじいさんの手紙を受け取った}, {C::ItemAdd, I::おじいさんの手紙}}},
        {35, {{C::Quest, 盗賊から伝言を頼まれた}, {C::ItemRemove, I::おじいさんの手紙}}},
        {36, {{C::Quest, 宝箱の開け方を聞いた}}},
        {37, {{C::ItemRemove, I::折れた木の棒}, {C::ItemAdd, I::高級ワイン}, {C::Quest, 高級ワインを手に入れた}}},
        {38, {{C::ItemRemove, I::高級ワイン}, {C::Quest, 高級ワインを使った}}},
        {39, {{C::ItemAdd, I::とても古そうな書物}, {C::Quest, とても古そうな書物を手に入れた}}},
        {40, {{C::Quest, とても古そうな書物を渡した}, {C::ItemRemove, I::とても古そうな書物}}},
        {41, {{C::Quest, 排水スイッチをONにした}}},
        {42, {{C::Quest, スライムを倒した}}},
        {43, {{C::Quest, 錆びた扉を開いた}}},
        {44, {{C::Quest, 血のメモを読んだ}}},
        {45, {{C::Quest, 大臣に兵士長のことを伝えた}}},
        {46, {{C::Quest, 魔物について学者と話した}}},
        {46.1, {{C::Quest, 魔物についての本を読んだ}}},
        {47, {{C::ItemAdd, I::空きビン}, {C::Quest, 空きビンを手に入れた}}},
        {48, {{C::ItemAdd, I::食塩}, {C::Quest, 食塩を手に入れた}}},
        {49, {{C::ItemRemove, I::空きビン}, {C::ItemAdd, I::キレイな水}, {C::Quest, キレイな水を手に入れた}}},
        {50, {{C::ItemRemove, I::食塩}, {C::ItemRemove, I::キレイな水}, {C::ItemAdd, I::聖水}, {C::Quest, 聖水を手に入れた}}},
        {51, {{C::Quest, ひとりごとの情報を聞いた}}},
        {52, {{C::Quest, 聖水を使った}, {C::ItemRemove, I::聖水}, {C::ItemAdd, I::空きビン}}},
        {52.1, {{C::Quest, 魔物のことを大臣に話した}}},
        {53, {{C::ItemRemove, I::空きビン}, {C::ItemAdd, I::キレイな水}, {C::Quest, キレイな水を手に入れた}}},
        {54, {{C::ItemRemove, I::キレイな水}, {C::ItemAdd, I::空きビン}, {C::Quest, たいまつに水をかけた}}},
        {55, {{C::ItemAdd, I::夜光石}, {C::Quest, 夜光石を手に入れた}}},
        // "Any other number": the last step.
        {NAN, {{C::ItemRemove, I::夜光石}, {C::ItemAdd, I::退魔の剣}, {C::Quest, 退魔の剣を手に入れた}}},
    };
    return table;
}

// Replays the table from the top. Its first row resets the data, so the result does not depend on
// what was there before. For n = 0.4 it resets, sets the character, passes two empty rows' worth
// of nothing new and stops.
void TitleSceneManager::ApplyCheckpoints(GameData& d, double n) {
    for (auto& cp : Checkpoints()) {
        for (auto& c : cp.changes) {
            switch (c.kind) {
                case Change::Reset: d.Reset(); break;
                case Change::Character: SetPlayableCharacter(d, c.name); break;
                case Change::Quest: CompleteQuest(d, c.name); break;
                case Change::ItemAdd: GetItem(d, c.name); break;
                case Change::ItemRemove: RemoveItem(d, c.name); break;
                case Change::EventAdd: AddEvent(d, c.name); break;
                case Change::EventRemove: RemoveEvent(d, c.name); break;
            }
        }
        // Tested after the row's changes, so step n itself is included. The tolerance absorbs
        // rounding and is far below the 0.1 between the closest steps. The last row's NAN compares
        // false with everything, so a number such as 7.5 runs through to the end.
        if (std::fabs(cp.number - n) < 1e-9) return;
    }
}

// Accepts plain decimals with spaces or tabs around them: " 3.1 " has its first and last useful
// characters at 1 and 3, giving a length of 3. On false, out may still have been written, so
// callers must go by the result.
bool TitleSceneManager::ParseDecimal(const std::string& text, double& out) {
    size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    std::string t = text.substr(b, e - b + 1);
    // strtod would also take words such as "nan" and "inf", hexadecimal and exponents. Restricting
    // the characters first keeps those out.
    for (char ch : t)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+')) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole text must have been used: "1-2" stops at the minus and fails, and "." converts
    // nothing. A row of digits too long for a double becomes infinite and fails the last test.
    return end && *end == '\0' && end != t.c_str() && std::isfinite(out);
}

void TitleSceneManager::TestDataLoad() {
    std::string entry = _debugInputField ? _debugInputField->text : "";
    double n = 0;
    if (!ParseDecimal(entry, n)) {
        ShowMessage("数字を入力してください");
        return;
    }
    auto& data = Game();
    // Zero applies no checkpoint, so the current data is kept and merely saved.
    if (n != 0) ApplyCheckpoints(data, n);
    data.Save();
    // The loaded story can be continued at once, without going back through the title.
    if (_continueButton) WindowKit::SetButtonEnabled(*_continueButton, data.HasCompletedQuest(QuestName::オープニングを見た));
    ShowMessage("テストデータ " + entry + " を読み込みました");
    PushTestModeButton();
}

// Clears progress and settings alike, then logs what the game data holds after the reset.
void TitleSceneManager::PushResetButton() {
    auto* save = SaveDataManager::Instance();
    save->GameData().Reset();
    save->ConfigData().Reset();
    auto& d = save->GameData();
    for (auto& [name, value] : d.GetQuestData()) ke::Log::line(name + ":" + (value ? "True" : "False"));
    for (auto& item : d.GetItemData()) ke::Log::line("ItemData:" + item);
    for (auto& ev : d.GetEventData()) ke::Log::line("EventData:" + ev);
    ke::Log::line("PlayableCharacter:" + d.GetPlayableCharacter());
    ShowMessage("すべてのデータを消去しました");
}
