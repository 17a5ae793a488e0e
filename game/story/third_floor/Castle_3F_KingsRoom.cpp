/*
 * Plays the story from the holy water through the last battle to the ending as a set of cut-scene
 * coroutines, started by handlers under fixed names. A cut-scene moves the figures, shows effects
 * and lowers the bars, then starts a block or awaits the next cut-scene itself. The quest 聖水を使った
 * decides in Enter between the quiet room and an immediate retry, and 退魔の剣を手に入れた splits the battle
 * into its winning and losing branch. Enter must have run before the battle steps, since it makes
 * the bars they use.
 */
#include "game/story/third_floor/Castle_3F_KingsRoom.hpp"

#include "engine/gfx/Sprites.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/core/Constants.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/RoomObjects.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"
#include "game/widgets/StoryCanvas.hpp"

namespace {
using Speed = Character::Speed;
using Status = Character::Status;
using Emotion = OnceEmotions::Type;
namespace Anim = Constants::CharacterAnimation;

// The blows scripted below add up against these. On the losing branch a member takes 15, 20 and
// 20, which is 55 of 50; on the winning branch 15, 5 and 5, which is only 25. The manticore takes
// 25, 20, 30, 40, 40 and 50 when it loses, 205 of 200. Damage asked for through the DamageTo
// handlers comes on top. Nothing here tests a bar for being empty: the order of the scenes decides
// who falls, so recheck the sums when changing a blow.
constexpr float PARTY_HP = 50, BOSS_HP = 200;
// These index the list given to MakeBattleBars in Enter, so the two orders must change together.
// The manticore's bar is addressed as 3, the place after the witch.
constexpr size_t HERO = 0, FIGHTER = 1, WITCH = 2;  // the party's bars, in the order they are made
const ke::Vec2 BOSS_LEAP{0.5f, 0};                   // where the manticore lands when it strikes
const std::string DOKUN = "Dokun";                   // the heartbeat over the captain

// Without an audio manager the sound is dropped and the scene plays on in silence.
void PlaySe(const char* name) {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(name);
}

// A once-effect replays from its start each time; any other effect object is simply shown.
void ShowEffect(ke::GameObject& effect) {
    if (auto* once = effect.getComponent<OnceEffect>()) once->Play();
    else effect.setActive(true);
}
}  // namespace

// Binds handler names to this room's functions. A cut-scene that takes time goes to startTask, so
// its handler returns while the scene runs on over later frames. The HandlerEnd beside it names
// the block or scene change it leads to; keep that in step when the end of a cut-scene changes.
Castle_3F_KingsRoom::Castle_3F_KingsRoom() {
    Handler("王様と話す", [this] { FlowchartStart(王様); });
    Handler("兵士長と話す", [this] { FlowchartStart(兵士長); });
    // Only the holy water does anything to the captain; anything else and he strikes.
    Handler("アイテムを使う_聖水", HandlerEnd::StartsBlock(イベント_聖水を使った), [this] {
        if (CheckSelectItem(ItemName::聖水)) startTask(画面暗転());
        else FlowchartStart(イベント_聖水以外を使う);
    });
    // 画面暗転 awaits 聖水を使う as its last step, so these are two entrances to one scene. Calling both
    // would use the water twice.
    Handler("画面暗転", HandlerEnd::StartsBlock(イベント_聖水を使った), [this] { startTask(画面暗転()); });
    Handler("聖水を使う", HandlerEnd::StartsBlock(イベント_聖水を使った), [this] { startTask(聖水を使う()); });
    Handler("ShowDokunAnim", [this] { ShowDokunAnim(); });
    Handler("姿を現す_0", HandlerEnd::StartsBlock(イベント_姿を現す), [this] { startTask(姿を現す_0()); });
    Handler("姿を現す_1", HandlerEnd::StartsBlock(イベント_王様逃げる), [this] { startTask(姿を現す_1()); });
    Handler("王様逃げる", HandlerEnd::StartsBlock(イベント_戦闘開始前), [this] { startTask(王様逃げる()); });
    Handler("聖水を使った後から始める準備", [this] { 聖水を使った後から始める準備(); });
    Handler("違うアイテムを使ってしまう", HandlerEnd::ChangesScene(), [this] { startTask(違うアイテムを使ってしまう()); });
    // Being killed by the captain and losing to the manticore lead back to the same place on the
    // first floor; only the message differs.
    Handler("GameOver", HandlerEnd::ChangesScene(), [this] {
        GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::兵士長に殺される);
    });

    // The battle: a chain of cut-scenes and blocks, each block ending in the next cut-scene.
    Handler("戦闘開始準備", HandlerEnd::StartsBlock(イベント_シグルドの攻撃_0), [this] { startTask(戦闘開始準備()); });
    Handler("ボスの攻撃_0", HandlerEnd::StartsBlock(イベント_シグルドの攻撃_0), [this] { startTask(ボスの攻撃_0()); });
    // With the sword the chain goes on to "退魔の剣を使う"; without it to the wipe-out's block.
    Handler("シグルドの攻撃_0", HandlerEnd::StartsBlock(イベント_退魔の剣を使う), [this] { startTask(シグルドの攻撃(false)); });
    Handler("フレイアの攻撃_0", HandlerEnd::StartsBlock(イベント_退魔の剣を使う), [this] { startTask(フレイアの攻撃_0()); });
    Handler("レインの攻撃_普通", HandlerEnd::StartsBlock(イベント_全滅), [this] { startTask(レインの攻撃_普通()); });
    Handler("ボスの攻撃_全滅_0", HandlerEnd::ChangesScene(), [this] { startTask(ボスの攻撃_全滅_0()); });
    Handler("GameOverManticore", HandlerEnd::ChangesScene(), [this] {
        GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::マンティコアに殺される);
    });
    // The sword's picture and its light are separate objects. Enter hides the picture, this shows
    // it, and ボスが消える hides it again after the light has gone down.
    Handler("退魔の剣を出す", [this] {
        _swordItem->setActive(true);
        PlaySe(AUDIO::SE_EFFECT_SPOWN_SWORD);
    });
    // Raises the light to 1.5 over 2 seconds; 退魔の剣を消す brings it back to 0 over 3.
    Handler("退魔の剣が光りだす", [this] {
        PlaySe(AUDIO::SE_EFFECT_SCIENCE);
        TweenLight(_swordLight.name(), 1.5f, 2);
    });
    Handler("退魔の剣を消す", [this] { TweenLight(_swordLight.name(), 0, 3); });
    Handler("レインの攻撃_退魔の剣", HandlerEnd::StartsBlock(イベント_弱体化する), [this] { startTask(レインの攻撃_退魔の剣()); });
    Handler("ボスの攻撃_弱体化", HandlerEnd::StartsBlock(イベント_チャンス到来), [this] { startTask(ボスの攻撃_弱体化()); });
    // Sigurd's second attack runs on through フレイアの攻撃_1, レインの攻撃_1 and ボスを倒す without a block in
    // between, which is why these four handlers name the same end. The later ones enter the chain
    // further along; calling one after this would play its part a second time.
    Handler("シグルドの攻撃_1", HandlerEnd::StartsBlock(イベント_ボスを倒す), [this] { startTask(シグルドの攻撃(true)); });
    Handler("フレイアの攻撃_1", HandlerEnd::StartsBlock(イベント_ボスを倒す), [this] { startTask(フレイアの攻撃_1()); });
    Handler("レインの攻撃_1", HandlerEnd::StartsBlock(イベント_ボスを倒す), [this] { startTask(レインの攻撃_1()); });
    Handler("ボスを倒す", HandlerEnd::StartsBlock(イベント_ボスを倒す), [this] { startTask(ボスを倒す()); });
    Handler("ボスが消える", HandlerEnd::StartsBlock(イベント_ボスを倒した後), [this] { startTask(ボスが消える()); });
    // The arguments are damage, shake time and shake strength, given as text. Missing ones fall
    // back to 0, 1 and 0.1, so a lone "15" means 15 damage with the usual shake. Text that does
    // not begin with a number makes std::stof throw.
    Handler("DamageToHero", [this](const HandlerArgs& a) {
        DamageTo(*_hero, HERO, a.size() > 0 ? std::stof(a[0]) : 0, a.size() > 1 ? std::stof(a[1]) : 1, a.size() > 2 ? std::stof(a[2]) : 0.1f);
    });
    Handler("DamageToFighter", [this](const HandlerArgs& a) {
        DamageTo(*_fighter, FIGHTER, a.size() > 0 ? std::stof(a[0]) : 0, a.size() > 1 ? std::stof(a[1]) : 1, a.size() > 2 ? std::stof(a[2]) : 0.1f);
    });
    Handler("DamageToWitch", [this](const HandlerArgs& a) {
        DamageTo(*_witch, WITCH, a.size() > 0 ? std::stof(a[0]) : 0, a.size() > 1 ? std::stof(a[1]) : 1, a.size() > 2 ? std::stof(a[2]) : 0.1f);
    });
    // The boss's damage is read as a whole number, unlike the party's: "12.5" counts as 12.
    Handler("DamageToBoss", [this](const HandlerArgs& a) {
        DamageTo(*_manticore, 3, a.size() > 0 ? static_cast<float>(std::stoi(a[0])) : 0, a.size() > 1 ? std::stof(a[1]) : 1,
                 a.size() > 2 ? std::stof(a[2]) : 0.1f);
    });
    Handler("レインの向き変更_右", [this] { _hero->ChangeAnimation(CharacterDirection::RIGHT, Status::IDLE); });
    Handler("レインの向き変更_下", [this] { _hero->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE); });
    Handler("フレイアの向き変更", [this] { _witch->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE); });
    // The members walk out together: each exit returns at once.
    Handler("シグルド退出", [this] { _fighter->startTask(退出(*_fighter, false)); });
    Handler("フレイア退出", [this] { _witch->startTask(退出(*_witch, false)); });
    Handler("レイン退出", [this] { _hero->startTask(退出(*_hero, true)); });
    Handler("エンディングへ", HandlerEnd::ChangesScene(), [this] { エンディングへ(); });

    FigureGestures(*this, "_hero").Jump("JumpHero").Emotions("ShowHeroEmotion", {Emotion::Dots, Emotion::Find});
    FigureGestures(*this, "_fighter").Jump("JumpFighter").Emotions("ShowFighterEmotion", {Emotion::Dots});
    FigureGestures(*this, "_witch").Jump("JumpWitch").Emotions("ShowWitchEmotion", {Emotion::Bikkuri, Emotion::Find, Emotion::Dots, Emotion::Anger});
    FigureGestures(*this, "_manticore").Emotions("ShowManticoreEmotion", {Emotion::Bikkuri});
}

// Sets up what both ways into the room need, then chooses between them by the quest.
ke::Task Castle_3F_KingsRoom::Enter() {
    ke::addSpriteFrame(*_swordItem, "demon_sword", ke::SortingLayer::Effects);
    _swordItem->setActive(false);
    // Made before the branch, because a retry goes into the battle without passing through the
    // rest of this function. The names stand in the order of HERO, FIGHTER and WITCH.
    _bars = &StoryCanvas::MakeBattleBars(gameObject(), {{"レイン", PARTY_HP}, {"シグルド", PARTY_HP}, {"フレイア", PARTY_HP}},
                                         {"マンティコア", BOSS_HP});
    // This has to come before the retry's preparation, which shows the same four figures again.
    for (auto* member : {_hero.get(), _fighter.get(), _witch.get(), _manticore.get()}) member->SetActive(false);

    if (HasCompletedQuest(QuestName::聖水を使った)) {
        // A retry after the party was wiped out: straight back into the battle, nobody playing.
        聖水を使った後から始める準備();
        // The figures and the camera are already in place when the screen clears. GameStart is not
        // called on this branch, so the block takes over instead of the player.
        co_await FadeOut(3);
        co_await ke::wait(1);
        FlowchartStart(イベント_リトライ);
        co_return;
    }
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlayBGM(AUDIO::BGM_CASTLE);
    co_await FadeOut(0.5f);
    GameStart();
}

// Swaps the playable character for the three party figures. From here on Rain is the _hero figure,
// so the cut-scenes move and damage that one and not the player.
void Castle_3F_KingsRoom::ShowParty() {
    if (auto* p = Player()) {
        p->Inactive();
        p->SetActive(false);
    }
    for (auto* member : {_hero.get(), _fighter.get(), _witch.get()}) {
        member->SetActive(true);
        member->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    }
}

// Brings the room to the state the cut-scenes would have left it in: party and manticore present,
// king and captain gone, music stopping and the camera on the battlefield. It can be called by
// Enter or by its handler.
void Castle_3F_KingsRoom::聖水を使った後から始める準備() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1);
    auto* cam = CameraController::InstanceIfPresent();
    // The follow target is dropped before the camera is placed, so that the fixed position is not
    // given up again for a moving figure.
    if (cam) cam->DestroyTargetInfo();
    HideControls();
    InitializeUiPosition();
    ShowParty();
    _king->SetActive(false);
    _knightLeader->SetActive(false);
    _manticore->SetActive(true);
    _manticore->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    if (cam) cam->SetPosition(_battleCameraPosition->position());
}

// Here FadeIn covers the screen and FadeOut clears it. The party appears and the others turn round
// between the two, so the swap of player and figure is not seen.
ke::Task Castle_3F_KingsRoom::画面暗転() {
    co_await FadeIn(0.75f);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(1);
    ShowParty();
    // The player has just been switched off, so the camera is given the _hero figure to follow in
    // his place.
    if (auto* cam = CameraController::InstanceIfPresent()) {
        cam->DestroyTargetInfo();
        cam->StartTargetFollowing(&_hero->gameObject());
    }
    _knightLeader->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    _king->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    co_await ke::wait(1);
    co_await FadeOut(0.5f);
    InitializeUiPosition();
    co_await ke::wait(1);
    co_await 聖水を使う();
}

// The effect, the heartbeat and the captain's start take 7 seconds of waiting (3, 2 and 2) before
// the water is spent.
ke::Task Castle_3F_KingsRoom::聖水を使う() {
    ShowEffect(*_healEffect);
    co_await ke::wait(3);
    ShowDokunAnim();
    co_await ke::wait(2);
    if (auto* e = _knightLeader->OnceEmotions()) e->Show(Emotion::Bikkuri, true);
    co_await ke::wait(2);
    // The full bottle is exchanged for an empty one in the same step as the quest is completed,
    // with no wait between them.
    RemoveItem(ItemName::聖水);
    GetItem(ItemName::空きビン, false);
    // Enter reads this quest: once it is complete, entering the room leads straight to the battle.
    // It is set before the block starts, so a defeat later on already finds it.
    CompleteQuest(QuestName::聖水を使った);
    FlowchartStart(イベント_聖水を使った);
}

void Castle_3F_KingsRoom::ShowDokunAnim() {
    // One beat, riding on the captain while it plays, then gone.
    ke::GameObject* beat = SpawnSprite(_knightLeader->gameObject(), DOKUN, DOKUN, "Play", {0, 0}, ke::SortingLayer::Effects);
    beat->setLocalPosition({0, 0});
    PlaySe(AUDIO::SE_EFFECT_DOKUN);
    // The lambda captures nothing and gets the beat as parameters, because a coroutine keeps its
    // parameters in its own frame while captures would vanish with the temporary lambda. The token
    // is checked after the wait, as the beat may have been destroyed within that second.
    startTask([](ke::GameObject* self, ke::AliveToken alive) -> ke::Task {
        co_await ke::wait(1);
        if (!alive.expired()) self->destroy();
    }(beat, beat->aliveToken()));
}

// Captain and king move at the same time. The king hops 1 second after the captain sets off and
// dashes away 0.75 seconds later, but only the captain's walk is waited for.
ke::Task Castle_3F_KingsRoom::姿を現す_0() {
    ShowDokunAnim();
    co_await ke::wait(2);
    // Lives in this coroutine's frame and is written through a pointer by the captain's task. The
    // loop below keeps the frame alive until that has happened; leaving earlier would let the task
    // write to dead memory.
    bool walked = false;
    _knightLeader->startTask([](Npc* captain, bool* done) -> ke::Task {
        co_await captain->FixedDirectionMoveY(0.5f, Anim::WALK_DOWN, Speed::VERY_SLOW);
        captain->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
        *done = true;
    }(_knightLeader.get(), &walked));
    co_await ke::wait(1);
    _king->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(0.75);
    _king->startTask([](Npc* king) -> ke::Task {
        co_await king->MoveX(4, Speed::DASH);
        king->ChangeAnimation(CharacterDirection::LEFT, Status::IDLE);
    }(_king.get()));
    while (!walked) co_await ke::nextFrame();
    co_await ke::wait(1);
    FlowchartStart(イベント_姿を現す);
}

ke::Task Castle_3F_KingsRoom::姿を現す_1() {
    // A beat lasts 1 second, so the last four follow one another without a gap. The waits add up
    // to 8 seconds.
    for (float after : {2.f, 2.f, 1.f, 1.f, 1.f, 1.f}) {  // the beats come faster
        ShowDokunAnim();
        co_await ke::wait(after);
    }
    ShowEffect(*_warpEffect);
    PlaySe(AUDIO::SE_EFFECT_WARP);
    co_await ke::wait(0.5);
    // The exchange comes half a second after the warp effect starts, so the effect is already
    // showing. The manticore takes the captain's position, wherever his walk has left him.
    _knightLeader->SetActive(false);
    _manticore->SetActive(true);
    _manticore->ChangePosition(_knightLeader->gameObject().position());
    _manticore->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    co_await ke::wait(1.5);
    _king->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(1.5);
    FlowchartStart(イベント_王様逃げる);
}

// The three moves are awaited in turn, so the king walks round a corner instead of cutting across.
// He is hidden once he has reached the last point.
ke::Task Castle_3F_KingsRoom::王様逃げる() {
    co_await _king->MoveY(-4, Speed::DASH);
    co_await _king->MoveX(0.5f, Speed::DASH);
    co_await _king->MoveY(-8, Speed::DASH);
    _king->SetActive(false);
    co_await ke::wait(1);
    FlowchartStart(イベント_戦闘開始前);
}

// The party is not on stage yet, so the player's own character is struck down, not the _hero
// figure. Attack, death and grave follow one another, and without a player the scene goes straight
// to the game-over. The type is written ::Player because the member function Player hides its
// name.
ke::Task Castle_3F_KingsRoom::違うアイテムを使ってしまう() {
    _knightLeader->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(0.5);
    ::Player* p = Player();
    if (p) {
        co_await Attack(p->gameObject(), "Punch");
        co_await Death(*p);
        co_await FallGrave(p->gameObject(), true);
    }
    CallHandler("GameOver");
}

// --- the battle -------------------------------------------------------------------------------

void Castle_3F_KingsRoom::DamageTo(Npc& member, size_t bar, float damage, float shake, float strength) {
    // Shake, blink and bar start together and are not awaited, so callers add their own pause. The
    // bar's number has to match the member, since nothing here checks it.
    member.Shake(shake, strength, 10, 90, false, false);
    member.Blink(0.1f, 5);
    if (_bars) _bars->Bar(bar).Decrease(damage);
}

// Called without a wait in between, so the three are hit at the same moment and lose the same
// amount.
void Castle_3F_KingsRoom::DamageToParty(float damage, float shake, float strength) {
    DamageTo(*_hero, HERO, damage, shake, strength);
    DamageTo(*_fighter, FIGHTER, damage, shake, strength);
    DamageTo(*_witch, WITCH, damage, shake, strength);
}

// The jump is started and not awaited; the quarter of a second is what holds back the claws that
// the callers show next.
ke::Task Castle_3F_KingsRoom::BossLeaps() {
    _manticore->JumpMove(BOSS_LEAP, Anim::WALK_DOWN, 0.5f, 0.25f);
    co_await ke::wait(0.25);
}

// Starts the music first and shows the bars 1.5 seconds later, full. The first blow is awaited at
// the end, so one handler covers the opening up to Sigurd's block.
ke::Task Castle_3F_KingsRoom::戦闘開始準備() {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlayBGM(AUDIO::BGM_BOSSBATTLE);
    co_await ke::wait(1.5);
    if (auto* cam = CameraController::InstanceIfPresent()) cam->DestroyTargetInfo();
    _bars->Bar(HERO).Show(true, PARTY_HP);
    _bars->Bar(FIGHTER).Show(true, PARTY_HP);
    _bars->Bar(WITCH).Show(true, PARTY_HP);
    _bars->Boss().Show(true, BOSS_HP);
    PlaySe(AUDIO::SE_SYSTEM_HP_GUAGE);
    for (auto* member : {_hero.get(), _fighter.get(), _witch.get()}) member->ChangeAnimation(CharacterDirection::UP, Status::WALK);
    co_await ke::wait(1.5);
    co_await ボスの攻撃_0();
}

ke::Task Castle_3F_KingsRoom::ボスの攻撃_0() {
    PlaySe(AUDIO::SE_EFFECT_MONSTER_VOICE);
    co_await ke::wait(0.5);
    co_await BossLeaps();
    ShowEffect(*_bossAttack_nail_0);
    PlaySe(AUDIO::SE_EFFECT_NAIL_0);
    co_await ke::wait(1.5);
    // The first blow leaves the three at 35 of 50.
    DamageToParty(15, 1, 0.25f);
    // Takes the manticore back from the y of 0 where its leap landed.
    co_await _manticore->FixedDirectionMoveY(1, Anim::WALK_DOWN, Speed::NORMAL);
    co_await ke::wait(1.5);
    FlowchartStart(イベント_シグルドの攻撃_0);
}

// A blow on the manticore: the member steps back facing it, rushes in, strikes and steps back.
ke::Task Castle_3F_KingsRoom::Strike(Npc& member, float back, float forward, float rest, ke::GameObject& slash, float damage,
                                     float strength) {
    // back, forward and rest are y values to move to, not distances, which is why all three are
    // negative. The fighter goes to -3.5, rushes to -1 and ends at -3.25. FixedDirectionMoveY
    // keeps the upward walk while he retreats, so he does not turn his back.
    co_await member.FixedDirectionMoveY(back, Anim::WALK_UP, Speed::FAST);
    co_await ke::wait(0.5);
    co_await member.MoveY(forward, Speed::LIMITED_EXPRESS);
    ShowEffect(slash);
    PlaySe(AUDIO::SE_EFFECT_SLASH);
    co_await ke::wait(0.25);
    // The damage comes a quarter of a second after the slash appears, so the shake answers the
    // blow.
    DamageTo(*_manticore, 3, damage, 1, strength);
    co_await member.FixedDirectionMoveY(rest, Anim::WALK_UP, Speed::FAST);
    member.ChangeAnimation(CharacterDirection::UP, Status::WALK);
}

// One function serves both of Sigurd's turns: the first does 25 damage, the second 40 with another
// slash and a harder shake. The flag also picks which of Freya's turns follows, so it decides the
// rest of the chain.
ke::Task Castle_3F_KingsRoom::シグルドの攻撃(bool second) {
    co_await Strike(*_fighter, -3.5f, -1, -3.25f, second ? *_sword4 : *_sword3, second ? 40 : 25, second ? 0.25f : 0.1f);
    co_await ke::wait(second ? 1 : 0.5);
    if (second) co_await フレイアの攻撃_1();
    else co_await フレイアの攻撃_0();
}

// Freya draws her circle and hops twice as she casts.
ke::Task Castle_3F_KingsRoom::WitchCasts() {
    ShowEffect(*_magicCircle);
    PlaySe(AUDIO::SE_EFFECT_MAGIC_CIRCLE);
    co_await ke::wait(1.25);
    // Only half a second is waited after the jump starts, and the fire is shown by the caller.
    _witch->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(0.5);
}

ke::Task Castle_3F_KingsRoom::フレイアの攻撃_0() {
    co_await WitchCasts();
    ShowEffect(*_fire0);
    PlaySe(AUDIO::SE_EFFECT_FIRE);
    co_await ke::wait(0.5);
    ShowEffect(*_fire1);
    PlaySe(AUDIO::SE_EFFECT_FIRE_EXPLOSION);
    // The damage falls with the explosion, half a second after the first fire.
    DamageTo(*_manticore, 3, 20, 1, 0.1f);
    _magicCircle->setActive(false);  // shown again on the second turn
    co_await ke::wait(1.25);
    // The fork of the battle. With the sword a block takes over; without it Rain's ordinary attack
    // follows at once and ends in the wipe-out's block.
    if (HasCompletedQuest(QuestName::退魔の剣を手に入れた)) FlowchartStart(イベント_退魔の剣を使う);
    else co_await レインの攻撃_普通();
}

ke::Task Castle_3F_KingsRoom::フレイアの攻撃_1() {
    co_await WitchCasts();
    ShowEffect(*_fire2);
    PlaySe(AUDIO::SE_EFFECT_FIRE_EXPLOSION);
    co_await ke::wait(0.5);
    DamageTo(*_manticore, 3, 40, 1, 0.25f);
    _magicCircle->setActive(false);
    co_await ke::wait(1.75);
    co_await レインの攻撃_1();
}

// The same moves as with the demon-slaying sword but half its damage, 15 against 30. After it the
// manticore has lost 25, 20 and 15, so 140 of 200 remain.
ke::Task Castle_3F_KingsRoom::レインの攻撃_普通() {
    co_await Strike(*_hero, -2.75f, -1, -2.5f, *_sword1, 15, 0.1f);
    co_await ke::wait(0.5);
    FlowchartStart(イベント_全滅);
}

// The monster's two blows on the whole party: claws from a leap, then fire.
ke::Task Castle_3F_KingsRoom::BossTwoBlows(float damage, float shake, float strength, float pause, const char* fireSe) {
    // The damage is dealt twice to the whole party, so a call with 20 costs a member 40 and one
    // with 5 costs 10. The pause lies between the claws and the second jump.
    co_await ke::wait(0.5);
    co_await BossLeaps();
    ShowEffect(*_bossAttack_nail_1);
    PlaySe(AUDIO::SE_EFFECT_NAIL_1);
    co_await ke::wait(0.5);
    DamageToParty(damage, shake, strength);
    co_await ke::wait(pause);
    _manticore->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(0.5);
    ShowEffect(*_magicFire);
    PlaySe(fireSe);
    co_await ke::wait(0.5);
    DamageToParty(damage, shake, strength);
    co_await ke::wait(1);
}

ke::Task Castle_3F_KingsRoom::ボスの攻撃_全滅_0() {
    // With 35 left from the first blow, two times 20 takes the three past empty.
    co_await BossTwoBlows(20, 1, 0.25f, 1, AUDIO::SE_EFFECT_FIRE_EXPLOSION);
    // The party's bars go before the graves fall; the manticore's is left on screen.
    for (size_t bar : {HERO, FIGHTER, WITCH}) _bars->Bar(bar).Hide(0.25f);
    for (auto* member : {_hero.get(), _fighter.get(), _witch.get()}) member->Fade(0, 0.5f);
    co_await ke::wait(0.5);
    // The three graves fall at once: two run as tasks of their own and only the fighter's is
    // awaited before the game-over.
    startTask(FallGrave(_hero->gameObject(), true));
    startTask(FallGrave(_witch->gameObject(), false));
    co_await FallGrave(_fighter->gameObject(), false);
    CallHandler("GameOverManticore");
}

// After this blow the manticore has lost 75 and stands at 125, which the second round's 130 more
// than covers. The two effects then show the curse, and a block takes over.
ke::Task Castle_3F_KingsRoom::レインの攻撃_退魔の剣() {
    co_await ke::wait(0.5);
    co_await Strike(*_hero, -2.75f, -1, -2.5f, *_sword2, 30, 0.1f);
    co_await ke::wait(1);
    ShowEffect(*_down0);
    ShowEffect(*_down1);
    PlaySe(AUDIO::SE_EFFECT_CURSE);
    co_await ke::wait(1.5);
    FlowchartStart(イベント_弱体化する);
}

// The same two blows as in the wipe-out, but 5 damage instead of 20, and with a weaker shake. The
// party keeps 25 of 50.
ke::Task Castle_3F_KingsRoom::ボスの攻撃_弱体化() {
    co_await BossTwoBlows(5, 0.25f, 0.1f, 1.5f, AUDIO::SE_EFFECT_FIRE);
    co_await _manticore->FixedDirectionMoveY(1, Anim::WALK_DOWN, Speed::NORMAL);
    co_await ke::wait(1.25);
    FlowchartStart(イベント_チャンス到来);
}

// Follows the pattern of Strike, written out because Rain also hops as he strikes, with a sound of
// its own and a longer pause before he retreats.
ke::Task Castle_3F_KingsRoom::レインの攻撃_1() {
    co_await _hero->FixedDirectionMoveY(-2.75f, Anim::WALK_UP, Speed::FAST);
    co_await ke::wait(0.5);
    co_await _hero->MoveY(-1, Speed::LIMITED_EXPRESS);
    _hero->Jump(2, 0.3f, 0.25f);
    ShowEffect(*_sword5);
    PlaySe(AUDIO::SE_EFFECT_SPECIAL_ATTACK);
    co_await ke::wait(0.25);
    DamageTo(*_manticore, 3, 50, 1, 0.25f);
    co_await ke::wait(0.5);
    co_await _hero->FixedDirectionMoveY(-2.5f, Anim::WALK_UP, Speed::FAST);
    _hero->ChangeAnimation(CharacterDirection::UP, Status::WALK);
    co_await ke::wait(1);
    co_await ボスを倒す();
}

// Pushes the manticore back by a quarter at a time, from 1 to 1.25 and then 1.5. It stays visible
// here; ボスが消える removes it.
ke::Task Castle_3F_KingsRoom::ボスを倒す() {
    co_await _manticore->FixedDirectionMoveY(1.25f, Anim::WALK_DOWN, Speed::SLOW);
    co_await ke::wait(1);
    co_await _manticore->FixedDirectionMoveY(1.5f, Anim::WALK_DOWN, Speed::SLOW);
    co_await ke::wait(1);
    FlowchartStart(イベント_ボスを倒す);
}

ke::Task Castle_3F_KingsRoom::ボスが消える() {
    // Bars, shaking, fading and the sword's light share a length of 3 seconds and run side by
    // side. The wait of 5 seconds outlasts them and matches the fading of the music.
    _bars->HideAll(3);
    ke::Tweens::shakePosition(_manticore->gameObject(), 3, {0.1f, 0.1f}, 10, 90, false, false);
    _manticore->Fade(0, 3);
    CallHandler("退魔の剣を消す");
    PlaySe(AUDIO::SE_EFFECT_BLOCK);
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(5);
    co_await ke::wait(5);
    for (auto* member : {_hero.get(), _fighter.get(), _witch.get()}) member->ChangeAnimation(CharacterDirection::UP, Status::IDLE);
    // Hidden only now, when its light has had time to go out.
    _swordItem->setActive(false);
    co_await CameraMoveY(_battleEndCameraPosition->position().y, CameraController::Speed::NORMAL, ke::Ease::Linear);
    co_await ke::wait(0.5);
    _hero->ChangeAnimation(CharacterDirection::DOWN, Status::IDLE);
    _fighter->ChangeAnimation(CharacterDirection::RIGHT, Status::IDLE);
    _witch->ChangeAnimation(CharacterDirection::LEFT, Status::IDLE);
    co_await ke::wait(1);
    FlowchartStart(イベント_ボスを倒した後);
}

// Sigurd and Freya come in from the sides: they go down to -5 and across to 0.5 before leaving.
// Rain passes straight and skips both moves.
ke::Task Castle_3F_KingsRoom::退出(Npc& member, bool straight) {
    if (!straight) {
        co_await member.MoveY(-5, Speed::FAST);
        co_await member.MoveX(0.5f, Speed::FAST);
    }
    co_await member.MoveY(-8, Speed::FAST);
    member.SetActive(false);
}

void Castle_3F_KingsRoom::エンディングへ() {
    // The battle does not pass through GameStart on its way here, so the event flag is cleared by
    // hand before leaving.
    if (auto* events = EventManager::InstanceIfPresent()) events->SetIsDuringEvent(false);
    // Set before the transition begins, so that the starting place is known by the time the next
    // scene comes up.
    PlayerManager::Instance()->SetInitialPlace(CharacterPosition::ENDING_0_INIT, CharacterDirection::UP);
    TransitionManager::Instance()->FadeInTransition(SceneName::ENDING_0, 5, 1.5f);
}

// The object's constructor registers the room during static initialisation, before anything asks
// for the scene by name.
static const RoomRegistration<Castle_3F_KingsRoom> registration{SceneName::CASTLE_3F_KINGS_ROOM};
