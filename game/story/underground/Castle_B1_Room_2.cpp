#include "game/story/underground/Castle_B1_Room_2.hpp"

#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Emotions.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/Player.hpp"
#include "game/core/StoryVocabulary.hpp"
#include "game/core/Transition.hpp"
#include "game/stage/Events.hpp"
#include "game/stage/RoomToolkit.hpp"
#include "game/stage/Rooms.hpp"
#include "game/stage/StageCommands.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* a = AudioManager::InstanceIfPresent()) a->PlaySE(name);
}
using Type = OnceEmotions::Type;

// Where the party stands to face the slime, and where it steps up to strike.
constexpr float HERO_STAND_Y = -9, REAR_STAND_Y = -9.75f, STRIKE_Y = -7.75f, SPELL_Y = -8.75f;
}  // namespace

Castle_B1_Room_2::Castle_B1_Room_2() {
    Handler("二人で戦う", [this] { startTask(二人で戦う()); });
    Handler("三人で戦う", [this] { startTask(三人で戦う()); });
    Handler("二人_0", HandlerEnd::StartsBlock(二人_1), [this] {
        startTask([](Castle_B1_Room_2* self) -> ke::Task {
            co_await self->二人の攻撃();
            self->FlowchartStart(self->二人_1);
        }(this));
    });
    Handler("三人_0", HandlerEnd::StartsBlock(三人_1), [this] {
        startTask([](Castle_B1_Room_2* self) -> ke::Task {
            co_await self->二人の攻撃();
            self->FlowchartStart(self->三人_1);
        }(this));
    });
    Handler("二人の攻撃", [this] { startTask(二人の攻撃()); });
    Handler("スライムに殺される", HandlerEnd::ChangesScene(), [this] { startTask(スライムに殺される()); });
    Handler("魔法使いの攻撃", HandlerEnd::StartsBlock(三人_2), [this] { startTask(魔法使いの攻撃()); });
    Handler("集合する", HandlerEnd::GivesControl(), [this] { startTask(集合する()); });
    Handler("冒険を再開", HandlerEnd::GivesControl(), [this] { startTask(冒険を再開()); });

    Handler("扉を調べる", [this] {
        if (!HasCompletedQuest(QuestName::錆びた扉を開いた)) FlowchartStart(扉);
        else OpenTheDoor();
    });
    Handler("扉を開く", [this] {
        OpenTheDoor();
        CompleteQuest(QuestName::錆びた扉を開いた);
    });
    Handler("松明をつける", [this] { 松明をつける(); });
    Handler("NPCに松明をつける", [this] { NPCに松明をつける(); });
    Handler("ガイコツを調べる", [this] { FlowchartStart(ガイコツ); });
    Handler("血のメモを読む", [this] { CompleteQuest(QuestName::血のメモを読んだ); });
    FigureGestures(*this, "_hero").Emotions("ShowHeroEmotion", {Type::Bikkuri});
    FigureGestures(*this, "_witch").Emotions("ShowWitchEmotion", {Type::Dots, Type::Hirameki});

    Handler("GameOver", HandlerEnd::ChangesScene(), [this] {
        GameOver(SceneName::CASTLE_1F_CENTER, CharacterPosition::CASTLE_1F_CENTER_INIT, CharacterDirection::DOWN,
                 GameOverMessage::スライムに殺される);
    });
}

ke::Task Castle_B1_Room_2::Enter() {
    // The rusted door shows closed on every entry.
    _openedDoor->setActive(false);
    _closedDoor->setActive(true);
    if (HasCompletedQuest(QuestName::スライムを倒した)) {
        松明をつける();
        for (auto* figure : {_hero.get(), _fighter.get(), _witch.get()}) figure->SetActive(false);
        _slime->setActive(false);
        co_await FadeOut(0.5f);
        GameStart();
        co_return;
    }
    // The battle: the party walks in as figures; nobody plays until it is over.
    HideControls();
    if (auto* p = Player()) {
        p->Inactive();
        p->SetActive(false);
    }
    bool withWitch = HasCompletedQuest(QuestName::とても古そうな書物を渡した);
    _hero->SetActive(true);
    _fighter->SetActive(true);
    _witch->SetActive(withWitch);
    _slime->setActive(true);
    NPCに松明をつける();
    if (auto* cam = CameraController::InstanceIfPresent()) cam->StartTargetFollowing(&_hero->gameObject());
    startTask(FadeOut(3));
    co_await Opening(withWitch);
}

void Castle_B1_Room_2::松明をつける() { SetLight(RoomLighting::PLAYER_LIGHT, true); }

void Castle_B1_Room_2::NPCに松明をつける() { SetLight(_hero.name(), true); }

void Castle_B1_Room_2::OpenTheDoor() {
    PlaySe("system_jail_door");
    _openedDoor->setActive(true);
    _closedDoor->setActive(false);
    _doorEvent->Inactive();
}

ke::Task Castle_B1_Room_2::二人で戦う() { co_await Opening(false); }
ke::Task Castle_B1_Room_2::三人で戦う() { co_await Opening(true); }

ke::Task Castle_B1_Room_2::Opening(bool withWitch) {
    _hero->startTask(_hero->MoveY(HERO_STAND_Y, Character::Speed::NORMAL));
    if (withWitch) _fighter->startTask(_fighter->MoveY(REAR_STAND_Y, Character::Speed::NORMAL));
    // The step waits for the last of the party to arrive.
    Npc& last = withWitch ? *_witch : *_fighter;
    co_await last.MoveY(REAR_STAND_Y, Character::Speed::NORMAL);
    for (auto* figure : {_hero.get(), _fighter.get(), _witch.get()}) figure->ChangeAnimation(CharacterDirection::UP, Character::Status::IDLE);
    co_await ke::wait(0.5);
    _hero->OnceEmotions()->Show(Type::Bikkuri);
    _fighter->OnceEmotions()->Show(Type::Bikkuri, false);
    if (withWitch) _witch->OnceEmotions()->Show(Type::Bikkuri, false);
    co_await ke::wait(2);
    FlowchartStart(withWitch ? 三人_0 : 二人_0);
}

ke::Task Castle_B1_Room_2::StrikeTheSlime(Npc& attacker, const char* effect) {
    co_await attacker.MoveY(STRIKE_Y, Character::Speed::VERY_FAST);
    attacker.Jump(2, 0.3f, 0.25f);
    attacker.ChangeAnimation(CharacterDirection::UP, Character::Status::IDLE);
    co_await ke::wait(0.5);
    startTask(Attack(*_slime, effect));
    co_await ke::wait(3);
}

ke::Task Castle_B1_Room_2::二人の攻撃() {
    co_await StrikeTheSlime(*_fighter, "Assassination");
    _fighter->OnceEmotions()->Show(Type::Question);
    co_await ke::wait(2);
    co_await StrikeTheSlime(*_hero, "Slash");
    _fighter->OnceEmotions()->Show(Type::Dots);
    _hero->OnceEmotions()->Show(Type::Dots);
    co_await ke::wait(2.5);
}

ke::Task Castle_B1_Room_2::スライムに殺される() {
    _powerUpEffect->setActive(true);
    ke::Tweens::scale(*_slime, {1.5f, 1.5f}, 2).setLink(_slime->aliveToken());
    co_await ke::wait(2);
    _fighter->Jump(1, 0.3f, 0.25f);
    _hero->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(1);
    ke::Tweens::move(*_slime, {_slime->position().x, -15}, 10).setEase(ke::Ease::Linear).setLink(_slime->aliveToken());
    co_await ke::wait(1);
    startTask(Attack(_hero->gameObject(), "Acid"));
    co_await ke::wait(1);
    _fighter->Fade(0, 0.5f);
    _hero->Fade(0, 0.5f);
    co_await ke::wait(2);
    startTask(FallGrave(_hero->gameObject(), true));
    co_await FallGrave(_fighter->gameObject(), false);
    CallHandler("GameOver");
}

ke::Task Castle_B1_Room_2::魔法使いの攻撃() {
    const std::string walkUp = "WalkUp";
    _hero->startTask(_hero->FixedDirectionMoveY(SPELL_Y, walkUp, Character::Speed::NORMAL));
    _fighter->startTask(_fighter->FixedDirectionMoveY(SPELL_Y, walkUp, Character::Speed::NORMAL));
    co_await _witch->FixedDirectionMoveY(SPELL_Y, walkUp, Character::Speed::NORMAL);
    for (auto* figure : {_hero.get(), _fighter.get(), _witch.get()}) figure->ChangeAnimation(CharacterDirection::UP, Character::Status::IDLE);
    co_await ke::wait(1);
    _magicCircle->setActive(true);
    co_await ke::wait(1.25);
    _witch->Jump(2, 0.3f, 0.25f);
    co_await ke::wait(0.5);
    for (auto& fire : _fires) {
        startTask(PlayOnceEffect(*fire));
        PlaySe("effect_fire");
        co_await ke::wait(0.5);
    }
    _slime->setActive(false);
    _magicCircle->setActive(false);
    co_await ke::wait(1);
    _hero->Jump(1, 0.3f, 0.25f);
    _fighter->Jump(1, 0.3f, 0.25f);
    co_await ke::wait(1.5);
    _witch->OnceEmotions()->Show(Type::Find);
    co_await ke::wait(2);
    FlowchartStart(三人_2);
}

ke::Task Castle_B1_Room_2::集合する() {
    _witch->ChangeAnimation(CharacterDirection::LEFT, Character::Status::IDLE);
    co_await ke::wait(0.5);
    co_await _witch->MoveX(_hero->gameObject().position().x, Character::Speed::NORMAL);
    co_await ke::wait(0.25);
    _witch->SetActive(false);
    co_await ke::wait(1);
    _fighter->OnceEmotions()->Show(Type::Dots);
    _hero->OnceEmotions()->Show(Type::Dots);
    co_await ke::wait(2);
    _fighter->ChangeAnimation(CharacterDirection::RIGHT, Character::Status::IDLE);
    co_await ke::wait(0.5);
    co_await _fighter->MoveX(_hero->gameObject().position().x, Character::Speed::NORMAL);
    co_await ke::wait(0.25);
    _fighter->SetActive(false);
    co_await FadeIn(0.75f);
    松明をつける();
    ke::Vec2 at = _hero->gameObject().position();
    _hero->SetActive(false);
    if (auto* p = Player()) {
        p->SetActive(true);
        p->ChangePosition(at);
    }
    co_await ke::nextFrame();  // shown again, its body starts on its first picture: face up after that
    if (auto* p = Player()) {
        p->ChangeDirection(CharacterDirection::UP);
        p->ChangeAnimation(Player::GetAnimationName(CharacterDirection::UP));
        if (auto* cam = CameraController::InstanceIfPresent()) {
            cam->DestroyTargetInfo();
            cam->StartTargetFollowing(&p->gameObject());
        }
    }
    CompleteQuest(QuestName::スライムを倒した);
    co_await ke::wait(1);
    co_await 冒険を再開();
}

ke::Task Castle_B1_Room_2::冒険を再開() {
    co_await FadeOut(0.5f);
    if (auto* a = AudioManager::InstanceIfPresent()) a->UnmuteBGM();
    GameStart();
}

static const RoomRegistration<Castle_B1_Room_2> registration{SceneName::CASTLE_B1_ROOM_2};
