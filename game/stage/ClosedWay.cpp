#include "game/stage/ClosedWay.hpp"

#include "engine/physics/Collider2D.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/Stage.hpp"

std::string ClosedWaySource() {
    const std::string variable = std::string("$") + CLOSED_WAY_VARIABLE;
    return std::string("\ntitle: ") + CLOSED_WAY_BLOCK + "\n---\n<<declare " + variable + " = \"\">>\n{" + variable + "}\n===\n";
}

void ClosedWay::onTriggerEnter2D(ke::Collider2D& other) {
    if (!other.compareTag("Player")) return;
    auto* em = EventManager::InstanceIfPresent();
    if (em && em->IsDuringEvent()) return;
    if (auto* stage = Stage::Current()) stage->TurnBackFromClosedWay(line, backStep);
}
