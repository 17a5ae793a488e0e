#pragma once
// The machine room behind the iron door of the big underground room: the power switch that
// stopped the castle's water, and the drain switch behind its panel of coloured switches.
#include "engine/core/Task.hpp"
#include "game/stage/Stage.hpp"

class DrainageSwitchController;

class Castle_B1_PowerRoom : public Stage {
public:
    Castle_B1_PowerRoom();

    DrainageSwitchController* Panel() const { return _drainageSwitchController; }

protected:
    ke::Task Enter() override;

private:
    const Block 動力スイッチ = UsesBlock("動力スイッチ");
    const Block 排水スイッチ = UsesBlock("排水スイッチ", {.activate = false});
    const Block 排水スイッチを作動させる = UsesBlock("排水スイッチを作動させる");
    const Block 排水スイッチすでにON = UsesBlock("排水スイッチすでにON");
    const Block 看板_1 = UsesBlock("看板_1");
    const Block 看板_2 = UsesBlock("看板_2");
    const Block 壊れたつぼ = UsesBlock("壊れたつぼ");

    Part<ke::GameObject> _powerSwitch = Needs<ke::GameObject>("_powerSwitch");
    Part<ke::GameObject> _drainageSwitch = Needs<ke::GameObject>("_drainageSwitch");
    DrainageSwitchController* _drainageSwitchController = nullptr;

    void ShowSwitches();
    void 松明をつける();
    void CorrectDrainageSwitch();
    void CloseDrainageUI();
    ke::Task スイッチの音();
};
