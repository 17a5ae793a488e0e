#pragma once
// Sizes of the on-screen controls (reference pixels) and the input subsystem's registration.
inline constexpr float CONTROLLER_BASE_SIZE = 360;
inline constexpr float CONTROLLER_KNOB_SIZE = 160;
inline constexpr float SEARCH_BUTTON_SIZE = 230;
inline constexpr float DASH_BUTTON_SIZE = 190;

void RegisterInput();
