#pragma once
// The big underground room beyond the jail: the ever-burning torch and the thick stick that
// becomes a torch, the dark passage, the cobra, the four wall torches that clear the rock, the
// pickaxe, the bridge over the channel, the power-room door and, late in the story, the night
// stone under the first torch.
#include <array>

#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class Npc;
class DoorEvent;
class SearchEvent;
class ReachingEvent;

class Castle_B1_Room_1 : public Stage {
public:
    Castle_B1_Room_1();

    static constexpr float DARKNESS_RETREAT_X = 7.5f;  // where the dark passage sends the player back

protected:
    ke::Task Enter() override;

private:
    const Block 看板 = UsesBlock("看板");
    const Block 空の箱 = UsesBlock("空の箱");
    const Block 貼り紙 = UsesBlock("貼り紙");
    const Block 木の棒 = UsesBlock("木の棒");
    const Block つるはし = UsesBlock("つるはし");
    const Block 夜光石 = UsesBlock("夜光石");
    const std::array<Block, 5> 松明 = {UsesBlock("松明_0"), UsesBlock("松明_1"), UsesBlock("松明_2"), UsesBlock("松明_3"),
                                     UsesBlock("松明_4")};
    const Block 動力室の扉 = UsesBlock("動力室の扉");
    const Block イベント_使えない = UsesBlock("使えない");
    const Block イベント_太い木の棒を使う = UsesBlock("太い木の棒を使う");
    const Block イベント_折れた木の棒を使う = UsesBlock("折れた木の棒を使う");
    const Block イベント_道がひらける = UsesBlock("道がひらける");
    const Block イベント_コブラと出会う = UsesBlock("コブラと出会う", {.activate = false});
    const Block イベント_暗闇 = UsesBlock("暗闇", {.activate = false});
    const Block イベント_動力室のカギを使う = UsesBlock("動力室のカギを使う", {.activate = false});

    Part<Npc> _cobra = Needs<Npc>("_cobra");
    Part<ke::GameObject> _woodStick = Needs<ke::GameObject>("_woodStick");
    Part<ke::GameObject> _tsuruhashi = Needs<ke::GameObject>("_tsuruhashi");
    Part<ke::GameObject> _nightStone = Needs<ke::GameObject>("_nightStone");
    Part<SearchEvent> _woodStickSearchEvent = Needs<SearchEvent>("_woodStickSearchEvent");
    Part<SearchEvent> _tsuruhashiSearchEvent = Needs<SearchEvent>("_tsuruhashiSearchEvent");
    Part<SearchEvent> _nightStoneSearchEvent = Needs<SearchEvent>("_nightStoneSearchEvent");
    std::array<Part<ke::GameObject>, 5> _woodLight = {Needs<ke::GameObject>("_woodLight_0"), Needs<ke::GameObject>("_woodLight_1"),
                                                      Needs<ke::GameObject>("_woodLight_2"), Needs<ke::GameObject>("_woodLight_3"),
                                                      Needs<ke::GameObject>("_woodLight_4")};
    std::array<Part<SearchEvent>, 5> _woodLightSearchEvent = {
        Needs<SearchEvent>("_woodLight_0_SearchEvent"), Needs<SearchEvent>("_woodLight_1_SearchEvent"),
        Needs<SearchEvent>("_woodLight_2_SearchEvent"), Needs<SearchEvent>("_woodLight_3_SearchEvent"),
        Needs<SearchEvent>("_woodLight_4_SearchEvent")};
    // The dead torches under the flames: 1 to 4 until they are lit, 0 once it is put out.
    std::array<Part<ke::GameObject>, 5> _deadTorch = {Needs<ke::GameObject>("_torch_0_unlit"), Needs<ke::GameObject>("_torch_1_unlit"),
                                                      Needs<ke::GameObject>("_torch_2_unlit"), Needs<ke::GameObject>("_torch_3_unlit"),
                                                      Needs<ke::GameObject>("_torch_4_unlit")};
    Part<ke::GameObject> _beforeWater = Needs<ke::GameObject>("_beforeWater");
    Part<ke::GameObject> _afterWater = Needs<ke::GameObject>("_afterWater");
    Part<ke::GameObject> _bridge = Needs<ke::GameObject>("_bridge");
    Part<DoorEvent> _door = Needs<DoorEvent>("_door");
    Part<ke::GameObject> _wallBlock = Needs<ke::GameObject>("_wallBlock");
    Part<ReachingEvent> _darknessReachingEvent = Needs<ReachingEvent>("_darknessReachingEvent");
    Part<ReachingEvent> _meetCobraReachingEvent = Needs<ReachingEvent>("_meetCobraReachingEvent");
    Part<ke::GameObject> _waterEffect = Needs<ke::GameObject>("_waterEffect");

    void 松明をつける();
    void LightingTorch(int n);
    void PutOutTorch0();
    void CheckAllTorch();
    bool AllTorchesLit() const;
    void PutAway(Part<ke::GameObject>& thing, Part<SearchEvent>& spot);
    void ShowNightStone(float seconds);
    void FloodOrDrain();
    void BridgeOver(bool over);
    ke::Task OpenTheWay();
    ke::Task 暗闇から離れる();
    ke::Task コブラから離れる();
    ke::Task コブラを倒す();
    ke::Task コブラに倒される();
    ke::Task たいまつに水をかける();
};
