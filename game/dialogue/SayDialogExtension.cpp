/*
 * Runs one line of dialogue at a time through typing, waiting and hand-over. The caller sets the
 * speaker, the portrait and alreadyRead first, then calls Say, which resets the typing state and
 * turns markup positions into glyph positions. Each update then moves the count of visible glyphs
 * towards the total through TypeOn, and SayText::draw reads that same count to decide how much
 * text, wash and marker to paint. A tap, a key press or a held skip control all end in Tap, which
 * either completes the line or runs its callback once. Hide clears the state again, straight away
 * through HideNow or at the end of Fade.
 */
#include "game/dialogue/SayDialogExtension.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/dialogue/Portraits.hpp"
#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Input.hpp"
#include "engine/text/TextLayout.hpp"
#include "engine/text/Utf8.hpp"
#include "game/dialogue/WriterAudioExtension.hpp"
#include "game/save/SaveDataManager.hpp"

namespace {
bool isFullStop(char32_t c) {
    return c == U'。' || c == U'！' || c == U'？' || c == U'…' || c == U'!' || c == U'?' || c == U'.';
}
bool isComma(char32_t c) { return c == U'、' || c == U'，' || c == U','; }

// The wash behind emphasised words: a marker pen over the lower part of the glyphs.
const ke::Color EMPHASIS_WASH = ke::Color::rgb8(232, 140, 52).withAlpha(0.5f);

bool isEmphasis(const std::string& name) { return name == "b" || name == "em" || name == "strong"; }
}  // namespace

// --- drawing -------------------------------------------------------------------------------------

void SayText::draw(ke::Renderer& r, ke::Rect abs, float alpha) {
    if (!dialog || dialog->Text().empty()) return;
    // Sizes are tried on the whole line, not the visible part, so the text does not change size
    // while it types. A style size of 52 tries 52, 45.5 and 39; the last is kept even if the line
    // still needs more than MAX_LINES.
    ke::TextStyle s = style;
    // A line too long for three lines steps down a size rather than leave the window.
    for (float size : {style.size, style.size * 0.875f, style.size * 0.75f}) {
        s.size = size;
        auto& layout = ke::TextSystem::instance().layout(dialog->Text(), s, abs.w, r);
        if (layout.lines.size() <= MAX_LINES) break;
    }
    s.color = s.color.withAlpha(s.color.a * alpha);
    s.effectColor = s.effectColor.withAlpha(s.effectColor.a * alpha);
    ke::Rect box{abs.x, abs.y, abs.w, 0};
    if (!dialog->Emphasis().empty()) {
        auto& ts = ke::TextSystem::instance();
        const auto& layout = ts.layout(dialog->Text(), s, abs.w, r);
        const int n = static_cast<int>(layout.glyphs.size());
        ke::Color wash = EMPHASIS_WASH.withAlpha(EMPHASIS_WASH.a * alpha);
        for (auto [first, end] : dialog->Emphasis()) {
            // Clipping to the visible glyphs makes the wash grow along with the typing.
            end = std::min({end, dialog->VisibleGlyphs(), n});
            // One band per laid line the range crosses.
            for (int g = first; g < end;) {
                int line = layout.glyphs[static_cast<size_t>(g)].line;
                int last = g;
                while (last + 1 < end && layout.glyphs[static_cast<size_t>(last + 1)].line == line) ++last;
                ke::Vec2 from = ts.caretPosition(r, dialog->Text(), box, s, g);
                float to;
                // The caret of the next glyph gives the right edge only while that glyph is on the
                // same laid line; after a wrap it would lie on the line below. There the last
                // glyph's width is estimated instead: at size 52, 52 for code points from 0x1100
                // up and 26 for the rest.
                if (last + 1 < n && layout.glyphs[static_cast<size_t>(last + 1)].line == line) {
                    to = ts.caretPosition(r, dialog->Text(), box, s, last + 1).x;
                } else {
                    char32_t cp = layout.glyphs[static_cast<size_t>(last)].cp;
                    to = ts.caretPosition(r, dialog->Text(), box, s, last).x + (cp >= 0x1100 ? s.size : s.size * 0.5f);
                }
                r.fillScreen({from.x - 2, from.y + s.size * 0.45f, to - from.x + 4, s.size * 0.55f}, wash);
                g = last + 1;
            }
        }
    }
    ke::drawText(r, dialog->Text(), box, s, dialog->VisibleGlyphs());
    // HasLine tests the callback, so the marker goes as soon as Tap takes it or a fade drops it,
    // though the text is still drawn.
    if (!dialog->LineComplete() || !dialog->HasLine()) return;
    // ▼ after the last glyph, bobbing.
    auto& ts = ke::TextSystem::instance();
    ke::Vec2 end = ts.caretPosition(r, dialog->Text(), box, s, dialog->TotalGlyphs());
    // The result is either 0 or 6, changing every quarter second: at 0.3 s, 0.6 doubles to 1.2,
    // floors to 1 and gives 6. The remainder is taken in double before the cast, so a long running
    // time loses no precision.
    float bob = std::floor(static_cast<float>(std::fmod(ke::Time::realTime() * 2.0, 1.0)) * 2.0f) * 6.0f;
    ke::TextStyle m = s;
    m.size = s.size * 0.75f;
    m.color = ke::Color::rgb8(168, 52, 40).withAlpha(alpha);
    float x = end.x + 8;
    float y = end.y + s.size * 0.2f + bob;
    if (x + m.size > abs.x + abs.w + m.size * 0.5f) x = abs.x + abs.w - m.size;  // no room: at the edge
    ke::drawText(r, "▼", {x, y, 0, 0}, m);
}

void SayTapArea::onPointerClick(const ke::PointerEvent&) {
    if (dialog) dialog->Tap();
}

// --- the dialog ----------------------------------------------------------------------------------

void SayDialogExtension::SetActive(bool state) {
    if (canvasGroup) {
        canvasGroup->alpha = state ? 1.0f : 0.0f;
        canvasGroup->blocksRaycasts = state;
    }
    gameObject().setActive(state);
}

// A null speaker means narration. It also clears the speaking id, so whoever speaks next counts as
// a new speaker and the dimming is worked out again.
void SayDialogExtension::SetCharacter(const ke::dialogue::Speaker* character) {
    if (nameplate) nameplate->setActive(character != nullptr);
    if (!character) {
        if (characterImage) characterImage->setActive(false);
        if (nameText) nameText->text.clear();
        ke::dialogue::setSpeakingCharacter("");
        return;
    }
    std::string previous = ke::dialogue::speakingCharacter();
    ke::dialogue::setSpeakingCharacter(character->id);
    for (ke::dialogue::PortraitStage* stage : ke::dialogue::PortraitStage::activeStages()) {
        if (!stage->dimPortraits) continue;
        if (previous == character->id) continue;  // the same speaker again: the dimming stays as it is
        // Loops over a copy, so setDimmed can't disturb the list being walked.
        for (const auto& c : std::vector(stage->characters())) {
            bool dim = stage->isPresent(c.id) && c.id != character->id;
            stage->setDimmed(c.id, dim);
        }
    }
    // An empty display name shows under the character's own name (its id).
    const std::string& name = character->displayName.empty() ? character->id : character->displayName;
    if (nameText) {
        nameText->text = name;
        nameText->style.color = character->nameColor;
    }
}

std::string SayDialogExtension::NameShown() const {
    if (!nameplate || !nameplate->activeSelf() || !nameText) return "";
    return nameText->text;
}

int SayDialogExtension::TextSpeed() {
    // Without loaded save data there is no setting to read, so the default speed applies.
    if (auto* s = SaveDataManager::InstanceIfPresent(); s && s->IsReady()) return s->ConfigData().TextSpeed;
    return ConfigData::DEFAULT_TEXT_SPEED_VALUE;
}

void SayDialogExtension::Say(const std::string& text, std::function<void()> onRead) {
    Say(text, {}, std::move(onRead));
}

// Pauses at the same glyph count add up, and the sum is capped too: two of 6 s hold for 10 s, not
// 12.
float SayDialogExtension::MarkupPauseAt(int glyphs) const {
    float total = 0;
    for (const auto& [at, seconds] : _pauses)
        if (at == glyphs) total += seconds;
    return std::min(total, MAX_PAUSE);
}

void SayDialogExtension::Say(const std::string& text, const std::vector<ke::dialogue::MarkupAttribute>& attributes,
                             std::function<void()> onRead) {
    // Without this, a running Fade would go on lowering the alpha and then hide the new line.
    stopAllTasks();  // a fade under way
    _fading = false;
    SetActive(true);
    _text = text;
    _codepoints.clear();
    for (char32_t c : ke::utf8::decode(text))
        if (c != U'\n') _codepoints.push_back(c);
    _total = ke::glyphCount(text);
    _visible = 0;
    _progress = 0;
    _pause = 0;
    // Markup positions count code points; glyphs leave out line breaks.
    std::vector<int> glyphOf;
    {
        // For "ab", a line break and "cd" the table is 0, 1, 2, 2, 3, 4, so emphasis at position 3
        // with length 2 becomes glyphs [2, 4). The extra last entry lets a range end at the end of
        // the text and keeps the table non-empty for an empty line.
        int g = 0;
        for (char32_t c : ke::utf8::decode(text)) {
            glyphOf.push_back(g);
            if (c != U'\n') ++g;
        }
        glyphOf.push_back(g);
    }
    auto glyphAt = [&](int position) {
        return glyphOf[static_cast<size_t>(std::clamp(position, 0, static_cast<int>(glyphOf.size()) - 1))];
    };
    _emphasis.clear();
    _pauses.clear();
    for (const auto& a : attributes) {
        if (isEmphasis(a.name) && a.length > 0) {
            _emphasis.emplace_back(glyphAt(a.position), glyphAt(a.position + a.length));
        } else if (a.name == "pause") {
            const ke::dialogue::Value* ms = a.property("pause");
            float seconds = ms && ms->isNumber() ? static_cast<float>(ms->number()) / 1000.0f : DEFAULT_PAUSE;
            if (seconds > 0) _pauses.emplace_back(glyphAt(a.position), std::min(seconds, MAX_PAUSE));
        }
    }
    // TypeOn looks for pauses only after typing a glyph, so one before the first glyph has to be
    // set here.
    _pause = MarkupPauseAt(0);
    _hasLine = true;
    _onRead = std::move(onRead);

    // Beside a portrait the line starts further right.
    bool withPortrait = characterImage && characterImage->activeSelf() && nameplate && nameplate->activeSelf();
    // Reads the portrait and name plate as they are now, so both must be set before Say. The right
    // edge stays at 1192: the width is 888 beside a portrait and 1096 without.
    if (storyRect) {
        float left = withPortrait ? 304.0f : 96.0f;
        storyRect->rect.x = left;
        storyRect->rect.w = 1280.0f - 88.0f - left;
    }
    if (writerAudio) writerAudio->Play(nullptr);
    if (TextSpeed() >= 3) Finish();
}

void SayDialogExtension::Finish() {
    // However many glyphs were still hidden, they make a single OnGlyph call.
    if (_visible < _total && writerAudio) writerAudio->OnGlyph();
    _visible = _total;
    if (writerAudio) writerAudio->OnEnd();
}

bool SayDialogExtension::Tap() {
    if (!_hasLine || !gameObject().activeSelf()) return false;
    if (_visible < _total) {
        Finish();
        return true;
    }
    if (!_onRead) return false;
    // The callback may call Say and store a new one, so it is moved out and the member cleared
    // before it runs.
    auto read = std::move(_onRead);
    _onRead = nullptr;
    read();
    return true;
}

void SayDialogExtension::TypeOn(float seconds) {
    int speed = TextSpeed();
    if (speed >= 3) {
        Finish();
        return;
    }
    // Negative settings use the slowest speed; 3 and above returned earlier, so the index stays in
    // range.
    float cps = CHARACTERS_PER_SECOND[speed < 0 ? 0 : speed];
    // Frame time is spent on a pending pause first, then on glyphs. Whatever a new pause leaves
    // over goes round the loop again, so pause lengths don't depend on the frame rate.
    while (seconds > 0 && _visible < _total) {
        if (_pause > 0) {
            float used = std::min(_pause, seconds);
            _pause -= used;
            seconds -= used;
            continue;
        }
        _progress += seconds * cps;
        seconds = 0;
        while (_progress >= 1.0f && _visible < _total) {
            _progress -= 1.0f;
            char32_t c = _visible < static_cast<int>(_codepoints.size()) ? _codepoints[_visible] : U' ';
            ++_visible;
            if (writerAudio && c != U' ' && c != U'　') writerAudio->OnGlyph();
            // Markup is checked before punctuation and breaks out, so a [pause] right after a full
            // stop replaces the built-in pause instead of adding to it.
            if (float held = MarkupPauseAt(_visible); held > 0 && _visible < _total) {
                _pause = held;
                seconds = _progress / cps;
                _progress = 0;
                break;
            }
            // In a run such as "！？" only the last mark pauses.
            bool nextIsStop = _visible < static_cast<int>(_codepoints.size()) && isFullStop(_codepoints[_visible]);
            if (isFullStop(c) && !nextIsStop) {
                _pause = FULL_STOP_PAUSE;
                seconds = _progress / cps;  // what is left of the frame waits in the pause
                _progress = 0;
                break;
            }
            if (isComma(c)) {
                _pause = COMMA_PAUSE;
                // At 28 glyphs a second, a 0.1 s frame gives 2.8 glyphs of progress. If the first
                // is a comma, the remaining 1.8 turn back into about 0.064 s, which comes off the
                // 0.08 s pause.
                seconds = _progress / cps;
                _progress = 0;
                break;
            }
        }
    }
    if (_visible >= _total && writerAudio) writerAudio->OnEnd();
}

bool SayDialogExtension::SkipHeld() const {
    auto& in = ke::Input::instance();
    return in.keyHeld(SDLK_LCTRL) || in.keyHeld(SDLK_RCTRL) || in.padHeld(ke::PadButton::RightShoulder) ||
           in.pointersDown().size() >= 2 || _confirmHeld >= HOLD_TO_SKIP_SECONDS;
}

void SayDialogExtension::update() {
    auto& in = ke::Input::instance();
    bool confirmHeld = in.keyHeld(SDLK_SPACE) || in.keyHeld(SDLK_RETURN) || in.padHeld(ke::PadButton::A);
    // Any frame without a confirm control held starts the count again.
    _confirmHeld = confirmHeld ? _confirmHeld + ke::Time::realDeltaTime() : 0.0f;
    // Skipping needs a line read before whose callback is still waiting, so it stops by itself at
    // the first unread line.
    if (_hasLine && !_fading && alreadyRead && _onRead && SkipHeld()) {
        if (_visible < _total) Finish();
        _shownComplete += ke::Time::realDeltaTime();
        if (_shownComplete >= SKIP_LINE_SECONDS) {
            _shownComplete = 0;
            Tap();
        }
        // Returning here keeps a confirm press from tapping a second time in the same frame.
        return;
    }
    _shownComplete = 0;
    if (_hasLine && _visible < _total) TypeOn(ke::Time::deltaTime());
    if (!_hasLine || _fading) return;
    if (in.keyPressed(SDLK_SPACE) || in.keyPressed(SDLK_RETURN) || in.keyPressed(SDLK_KP_ENTER) ||
        in.padPressed(ke::PadButton::A))
        Tap();
}

void SayDialogExtension::FadeWhenDone() {
    if (!gameObject().activeSelf() || _fading) return;
    // Dropped before the fade starts, so a tap during it can't move the dialogue on.
    _onRead = nullptr;
    _fading = true;
    startTask(Fade());
}

ke::Task SayDialogExtension::Fade() {
    // Starts from the current alpha and falls evenly: from 1, it is 0.5 after 0.125 s.
    float from = canvasGroup ? canvasGroup->alpha : 1.0f;
    for (float t = 0; t < FADE_DURATION; t += ke::Time::deltaTime()) {
        if (canvasGroup) canvasGroup->alpha = from * (1.0f - t / FADE_DURATION);
        co_await ke::nextFrame();
    }
    // Calls Hide because HideNow would stop all tasks, including this one.
    Hide();
}

void SayDialogExtension::HideNow() {
    stopAllTasks();
    Hide();
}

// A callback still waiting is discarded without being run.
void SayDialogExtension::Hide() {
    _fading = false;
    _hasLine = false;
    _onRead = nullptr;
    _text.clear();
    _emphasis.clear();
    _pauses.clear();
    _visible = _total = 0;
    if (writerAudio) writerAudio->OnEnd();
    SetActive(false);
}
