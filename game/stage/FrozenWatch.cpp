#include "game/stage/FrozenWatch.hpp"

#include <cstdio>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"
#include "game/characters/Player.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/dialogue/FlowchartComponent.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StageServices.hpp"
#include "game/widgets/ButtonRegistry.hpp"

std::string FrozenPlayerWatch::Observe(double now, const Reading& r, double limit) {
    if (!r.watched || r.scene != _scene) {
        _scene = r.scene;
        _lastBlock.clear();
        _frozenSince = -1;
        _reported = false;
    }
    if (!r.runningBlock.empty()) _lastBlock = r.runningBlock;
    if (!r.watched || !r.frozen) {
        _frozenSince = -1;
        _reported = false;
        return {};
    }
    if (_frozenSince < 0) _frozenSince = now;
    if (_reported || now - _frozenSince < limit) return {};
    _reported = true;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", now - _frozenSince);
    return std::string(LINE_PREFIX) + "scene " + r.scene + ", last block " + (_lastBlock.empty() ? "(none)" : _lastBlock) +
           ", no control for " + seconds + " s with no block, choice, scene change, game-over or cut-scene running";
}

FrozenPlayerWatch::Reading FrozenPlayerWatch::Read() {
    Reading r;
    Stage* stage = Stage::Current();
    Player* player = stage ? stage->Player() : nullptr;
    if (!player) return r;
    r.watched = true;
    r.scene = stage->gameObject().scene()->name();
    FlowchartComponent* flowchart = stage->Flowchart();
    if (flowchart) r.runningBlock = flowchart->Raw().executingBlock();
    // Cheapest first: most frames have control or something running.
    if (player->IsActive() || !r.runningBlock.empty() || stage->CurrentState() == Stage::State::TALK) return r;
    if (auto& menu = StageServices::Get().isShowingMenu; menu && menu()) return r;
    if (auto* tm = TransitionManager::InstanceIfPresent(); tm && (tm->IsFade() || tm->ChangePending())) return r;
    if (!stage->tasks().empty()) return r;  // a cut-scene of the room is still on its way
    if (auto& gameOver = StageServices::Get().isShowingGameOver; gameOver && gameOver()) return r;
    // A window the player can still use (the item selection, the menu) is not a freeze.
    auto& buttons = ButtonRegistry::Get();
    for (auto& name : buttons.Names()) {
        auto space = name.find(' ');
        std::string argument = space == std::string::npos ? "" : name.substr(space + 1);
        if (argument == ButtonRegistry::ANY_ARGUMENT) argument = "0";
        if (buttons.CanPress(name.substr(0, space), argument)) return r;
    }
    r.frozen = true;
    return r;
}

void FrozenPlayerWatch::Tick(double now) {
    std::string line = Observe(now, Read());
    if (!line.empty()) ke::Log::error(line);
}
