#pragma once
// Building blocks of the game's windows, drawn with the UI art sheet: a dimmed full-screen
// backdrop, a framed panel, text, buttons with a caption, and the canvas and group of a window.
// Positions and sizes are reference pixels relative to the parent.
#include <functional>
#include <string>

#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"

namespace WindowKit {

inline const ke::Color INK = ke::Color::rgb8(250, 244, 226);
inline const ke::Color DARK_INK = ke::Color::rgb8(42, 30, 36);
inline const ke::Color GOLD = ke::Color::rgb8(236, 196, 92);

// Reference pixels per art pixel of the UI sheet's frames and buttons.
inline constexpr float ART_SCALE = 8;

// Gives an image a frame of the UI sheet, nine-sliced with `border` art pixels at `scale`; a plain
// `fallback` fill when the sheet lacks it.
ke::Image& FrameArt(ke::Image& img, const std::string& frame, int border, ke::Color fallback, float scale = ART_SCALE);

// A window layer: Canvas (sortOrder) + CanvasGroup + full-screen UIRect. Starts as given.
ke::GameObject& WindowCanvas(ke::GameObject& parent, const std::string& name, int sortOrder);
// A full-screen image that dims what is under it and swallows touches.
ke::GameObject& Backdrop(ke::GameObject& parent, float alpha = 0.6f);
// A framed panel ("window_frame" art, or a plain fill when the sheet is missing).
ke::GameObject& Panel(ke::GameObject& parent, const std::string& name, ke::Rect rect, bool dark = false);
ke::Label& Text(ke::GameObject& parent, const std::string& name, ke::Rect rect, const std::string& text,
                float size = 56, ke::TextAlign align = ke::TextAlign::Center, ke::Color color = INK);
// A button with a caption; `red` uses the warning art.
ke::Button& CaptionButton(ke::GameObject& parent, const std::string& name, ke::Rect rect, const std::string& caption,
                          std::function<void()> onClick, bool red = false, float textSize = 52);

// Gives a label (or a button's caption) its English text for phones not set to Japanese.
void English(ke::GameObject& labelOrButton, const std::string& text);

// Enabled: tappable and drawn as usual; disabled: not tappable, greyed out.
void SetButtonEnabled(ke::Button& button, bool enabled);

}  // namespace WindowKit
