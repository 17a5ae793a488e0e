#pragma once
// The king's room at the top of the castle. The captain stands before the king; the holy water
// forces the monster in him to show itself: Sigurd and Freya appear beside Rain, the captain turns
// into the manticore, the king flees, and the last battle is fought here. With the demon-slaying
// sword the party wins and the story goes on to the celebration; without it the monster wipes the
// party out, and every later entry sets the battle up again at once. Any other item used on the
// captain gets Rain killed.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class BattleBars;

class Castle_3F_KingsRoom : public Stage {
public:
    Castle_3F_KingsRoom();

protected:
    ke::Task Enter() override;

private:
    static constexpr TalkOptions CUT = {.activate = false};  // every cut-scene block keeps control
    const Block 王様 = UsesBlock("王様", {.changeDir = false});
    const Block 兵士長 = UsesBlock("兵士長");
    const Block イベント_聖水以外を使う = UsesBlock("聖水以外を使う", CUT);
    const Block イベント_聖水を使った = UsesBlock("聖水を使った", CUT);
    const Block イベント_姿を現す = UsesBlock("姿を現す", CUT);
    const Block イベント_王様逃げる = UsesBlock("王様逃げる", CUT);
    const Block イベント_戦闘開始前 = UsesBlock("戦闘開始前", CUT);
    const Block イベント_リトライ = UsesBlock("聖水を使った後からリトライ", CUT);
    const Block イベント_シグルドの攻撃_0 = UsesBlock("シグルドの攻撃_0", CUT);
    const Block イベント_退魔の剣を使う = UsesBlock("退魔の剣を使う", CUT);
    const Block イベント_全滅 = UsesBlock("ボスの攻撃で全滅_0", CUT);
    const Block イベント_弱体化する = UsesBlock("弱体化する", CUT);
    const Block イベント_チャンス到来 = UsesBlock("チャンス到来", CUT);
    const Block イベント_ボスを倒す = UsesBlock("ボスを倒す", CUT);
    const Block イベント_ボスを倒した後 = UsesBlock("ボスを倒した後", CUT);

    Part<Npc> _king = Needs<Npc>("_king");
    Part<Npc> _knightLeader = Needs<Npc>("_knightLeader");
    Part<Npc> _manticore = Needs<Npc>("_manticore");
    Part<Npc> _hero = Needs<Npc>("_hero");
    Part<Npc> _fighter = Needs<Npc>("_fighter");
    Part<Npc> _witch = Needs<Npc>("_witch");
    Part<ke::GameObject> _healEffect = Needs<ke::GameObject>("_healEffect");
    Part<ke::GameObject> _warpEffect = Needs<ke::GameObject>("_warpEffect");
    Part<ke::GameObject> _bossAttack_nail_0 = Needs<ke::GameObject>("_bossAttack_nail_0");
    Part<ke::GameObject> _bossAttack_nail_1 = Needs<ke::GameObject>("_bossAttack_nail_1");
    Part<ke::GameObject> _magicCircle = Needs<ke::GameObject>("_magicCircle");
    Part<ke::GameObject> _fire0 = Needs<ke::GameObject>("_fire0");
    Part<ke::GameObject> _fire1 = Needs<ke::GameObject>("_fire1");
    Part<ke::GameObject> _fire2 = Needs<ke::GameObject>("_fire2");
    Part<ke::GameObject> _sword1 = Needs<ke::GameObject>("_sword1");
    Part<ke::GameObject> _sword2 = Needs<ke::GameObject>("_sword2");
    Part<ke::GameObject> _sword3 = Needs<ke::GameObject>("_sword3");
    Part<ke::GameObject> _sword4 = Needs<ke::GameObject>("_sword4");
    Part<ke::GameObject> _sword5 = Needs<ke::GameObject>("_sword5");
    Part<ke::GameObject> _magicFire = Needs<ke::GameObject>("_magicFire");
    Part<ke::GameObject> _down0 = Needs<ke::GameObject>("_down0");
    Part<ke::GameObject> _down1 = Needs<ke::GameObject>("_down1");
    Part<ke::GameObject> _swordItem = Needs<ke::GameObject>("_swordItem");
    Part<ke::GameObject> _swordLight = Needs<ke::GameObject>("_swordLight");
    Part<ke::GameObject> _battleCameraPosition = Needs<ke::GameObject>("_battleCameraPosition");
    Part<ke::GameObject> _battleEndCameraPosition = Needs<ke::GameObject>("_battleEndCameraPosition");

    BattleBars* _bars = nullptr;  // the party's three bars and the manticore's, made at the start

    // Cut-scenes before the battle.
    ke::Task 画面暗転();
    ke::Task 聖水を使う();
    void ShowDokunAnim();
    ke::Task 姿を現す_0();
    ke::Task 姿を現す_1();
    ke::Task 王様逃げる();
    void 聖水を使った後から始める準備();
    ke::Task 違うアイテムを使ってしまう();
    void ShowParty();
    // The battle.
    ke::Task 戦闘開始準備();
    ke::Task ボスの攻撃_0();
    ke::Task シグルドの攻撃(bool second);
    ke::Task フレイアの攻撃_0();
    ke::Task フレイアの攻撃_1();
    ke::Task レインの攻撃_普通();
    ke::Task ボスの攻撃_全滅_0();
    ke::Task レインの攻撃_退魔の剣();
    ke::Task ボスの攻撃_弱体化();
    ke::Task レインの攻撃_1();
    ke::Task ボスを倒す();
    ke::Task ボスが消える();
    ke::Task 退出(Npc& member, bool straight);
    void DamageTo(Npc& member, size_t bar, float damage, float shake, float strength);
    void DamageToParty(float damage, float shake, float strength);
    ke::Task BossLeaps();
    ke::Task BossTwoBlows(float damage, float shake, float strength, float pause, const char* fireSe);
    ke::Task WitchCasts();
    ke::Task Strike(Npc& member, float back, float forward, float rest, ke::GameObject& slash, float damage, float strength);
    void エンディングへ();
};
