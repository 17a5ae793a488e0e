#pragma once
// The say dialog of the Talk scene: a framed window at the bottom of the screen with the
// speaker's name plate, portrait and the line, typed glyph by glyph with the typing sound.
// A tap (anywhere while it shows, or Space / Enter / gamepad A) shows the whole line while it
// types, and goes on once it is typed out. A small ▼ bobs after a line that is complete.
// Markup in the line: [b], [em] and [strong] are marked with a wash of colour behind the words;
// [pause=500/] holds the typing for 500 ms there ([pause/] half a second).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/dialogue/Markup.hpp"
#include "engine/dialogue/Speakers.hpp"
#include "engine/text/Text.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"

class WriterAudioExtension;
class SayDialogExtension;

// The line as typed so far, and the ▼ after a complete line.
class SayText : public ke::UIGraphic {
public:
    SayDialogExtension* dialog = nullptr;
    ke::TextStyle style;
    static constexpr size_t MAX_LINES = 3;
    SayText() { raycastTarget = false; }
    void draw(ke::Renderer& r, ke::Rect abs, float alpha) override;
};

// Catches taps on the whole screen while the dialog shows (draws nothing).
class SayTapArea : public ke::UIGraphic, public ke::PointerHandler {
public:
    SayDialogExtension* dialog = nullptr;
    void draw(ke::Renderer&, ke::Rect, float) override {}
    void onPointerClick(const ke::PointerEvent&) override;
};

class SayDialogExtension : public ke::Component {
public:
    // Typing speeds by the text-speed setting (slow, normal, fast; instant shows the whole line).
    static constexpr float CHARACTERS_PER_SECOND[3] = {14.0f, 28.0f, 56.0f};
    static constexpr float FULL_STOP_PAUSE = 0.22f;  // after 。！？… while typing
    static constexpr float COMMA_PAUSE = 0.08f;      // after 、，
    static constexpr float FADE_DURATION = 0.25f;
    static constexpr float DEFAULT_PAUSE = 0.5f;     // [pause/] without a length
    static constexpr float MAX_PAUSE = 10.0f;        // a longer [pause] is cut to this

    // Parts, set when the Talk scene builds the dialog.
    ke::CanvasGroup* canvasGroup = nullptr;
    ke::GameObject* nameplate = nullptr;    // the name-plate object
    ke::Label* nameText = nullptr;
    ke::GameObject* characterImage = nullptr;  // the portrait object
    ke::Image* characterPicture = nullptr;
    ke::UIRect* storyRect = nullptr;        // where the line goes (moves right beside a portrait)
    WriterAudioExtension* writerAudio = nullptr;
    // The line on screen was read before: holding Ctrl, the gamepad's right shoulder, a second
    // finger, or Space / Enter / A for a moment runs through it.
    bool alreadyRead = false;
    static constexpr float SKIP_LINE_SECONDS = 0.1f;   // a skipped line stays this long
    static constexpr float HOLD_TO_SKIP_SECONDS = 0.4f;

    // Shown: alpha 1 and touches on, then the object on; hidden: alpha 0, touches off, object off.
    virtual void SetActive(bool state);
    // Sets or clears the speaker of the line about to show (the name plate, portrait, dimming).
    virtual void SetCharacter(const ke::dialogue::Speaker* character);

    // Shows a line and types it; `onRead` runs once, on the tap after it is typed out.
    void Say(const std::string& text, std::function<void()> onRead);
    // The same with the line's markup: positions count code points of `text`.
    void Say(const std::string& text, const std::vector<ke::dialogue::MarkupAttribute>& attributes,
             std::function<void()> onRead);
    // A tap: shows the whole line while typing, else goes on. False when no line waits.
    bool Tap();
    // Fades out (unless another line comes first) and hides.
    void FadeWhenDone();
    void HideNow();

    bool IsShowing() const { return gameObject().activeSelf() && canvasGroup && canvasGroup->alpha > 0; }
    bool HasLine() const { return static_cast<bool>(_onRead); }
    bool IsTyping() const { return _hasLine && _visible < _total; }
    bool LineComplete() const { return _hasLine && _visible >= _total; }
    const std::string& Text() const { return _text; }
    int VisibleGlyphs() const { return _visible; }
    int TotalGlyphs() const { return _total; }
    // Glyph ranges [first, end) of the emphasised words, and the pauses (glyphs typed, seconds).
    const std::vector<std::pair<int, int>>& Emphasis() const { return _emphasis; }
    const std::vector<std::pair<int, float>>& Pauses() const { return _pauses; }
    std::string NameShown() const;  // "" when the plate is hidden
    // The setting's typing speed (0 slow .. 3 instant).
    static int TextSpeed();
    // Whether the player holds a skip control now.
    bool SkipHeld() const;

    void update() override;

private:
    void TypeOn(float seconds);
    void Finish();
    void Hide();
    ke::Task Fade();

    std::string _text;
    std::u32string _codepoints;  // the glyphs of the line (newlines left out), for pauses
    std::vector<std::pair<int, int>> _emphasis;
    std::vector<std::pair<int, float>> _pauses;
    float MarkupPauseAt(int glyphs) const;
    bool _hasLine = false;
    int _visible = 0, _total = 0;
    float _progress = 0, _pause = 0;
    std::function<void()> _onRead;
    bool _fading = false;
    float _confirmHeld = 0, _shownComplete = 0;
};
