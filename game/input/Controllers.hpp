#pragma once
// Sizes of the on-screen controls (reference pixels) and the input subsystem's registration.
inline constexpr float CONTROLLER_BASE_SIZE = 360;
inline constexpr float CONTROLLER_KNOB_SIZE = 160;
// The nine-cell pad: three cells of 148 a side, each a finger's size (45 pt on a 390-pt-wide phone).
inline constexpr float PAD_SIZE = 444;
inline constexpr float SEARCH_BUTTON_SIZE = 230;
inline constexpr float DASH_BUTTON_SIZE = 190;

void RegisterInput();
