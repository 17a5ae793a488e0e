#pragma once
// Developer tools: a frame-rate counter and an on-screen view of the last log lines, drawn over
// everything. Both start off. F3 toggles the counter and F4 the log view; on a phone, five quick
// taps in the top-left corner toggle the counter, five in the top-right corner the log view.
#include <string>
#include <vector>

namespace DevTools {

constexpr float CORNER = 160;         // reference pixels of the hidden corners
constexpr int GESTURE_TAPS = 5;
constexpr double GESTURE_SECONDS = 3; // real seconds for the five taps

bool FrameRateShown();
bool LogShown();
void ShowFrameRate(bool on);
void ShowLog(bool on);
// Either tool is on (the screenshot key works only then).
bool Enabled();
// The frames per second over the last half second of real time.
float FrameRate();
// The lines the log view shows now.
std::vector<std::string> LogLines(int max = 14);

// Reads the keys and gestures every frame and draws over everything.
void RegisterDevTools();

}  // namespace DevTools
