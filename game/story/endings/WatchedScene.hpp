#pragma once
// The closing scenes after the battle are watched, not played: the player the start sequence made
// stays hidden far outside the map, and the controller and the header and footer bars stay away.
class Stage;

namespace Endings {
void HidePlayerAndControls(Stage& stage);
}  // namespace Endings
