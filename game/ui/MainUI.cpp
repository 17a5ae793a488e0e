/*
 * Places and fades the bars that frame play and the letterbox bars for cut-scenes. Each part
 * recomputes its rectangles every frame from its parent's size, so a change of screen or safe area
 * is followed without an event. Showing and hiding the header and footer goes through a canvas
 * group's alpha and touch flag, and the footer copies both to the groups it carries. The mask
 * keeps two offsets that a single tween changes and that placement turns into bar positions.
 */
#include "game/ui/MainUI.hpp"

#include <algorithm>
#include <memory>

#include "engine/platform/Renderer.hpp"

#include "game/ui/UiFade.hpp"

// --- header -------------------------------------------------------------------------------------

void HeaderUI::Initialize() { _canvasGroup = gameObject().getComponent<ke::CanvasGroup>(); }

namespace {
// The bar's art carried on to the screen's edge: the band named "Edge" under the bar, from its
// side (top or bottom) to the screen's own edge.
void StretchBar(ke::GameObject& bar, bool top) {
    auto* rect = bar.getComponent<ke::UIRect>();
    auto* parent = bar.parent() ? bar.parent()->getComponent<ke::UIRect>() : nullptr;
    if (!rect || !parent) return;
    rect->rect.x = 0;
    rect->rect.w = parent->rect.w;
    auto* edge = bar.find("Edge");
    auto* edgeRect = edge ? edge->getComponent<ke::UIRect>() : nullptr;
    if (!edgeRect) return;
    ke::Rect screen = ke::Renderer::instance().screenReference();
    ke::Rect at = rect->absolute();
    // How far the screen goes on past the bar. A top bar at absolute y 60 on a screen starting at
    // 0 gives 60, so the band gets y -60 and height 60 and ends where the bar begins.
    float beyond = top ? at.y - screen.y : screen.y + screen.h - (at.y + at.h);
    // A bar that already reaches or passes the screen's edge gets a band of height 0, not a
    // negative one.
    beyond = std::max(0.0f, beyond);
    // The band is a child of the bar, so its rectangle is written relative to the bar's absolute
    // corner.
    edgeRect->rect = {screen.x - at.x, top ? -beyond : at.h, screen.w, beyond};
}
}  // namespace

void HeaderUI::Place() {
    StretchBar(gameObject(), true);
    auto* rect = gameObject().getComponent<ke::UIRect>();
    if (auto* hint = gameObject().find("HintButton"))
        if (auto* h = hint->getComponent<ke::UIRect>(); h && rect) h->rect.x = rect->rect.w - 24 - h->rect.w;
}

void HeaderUI::Show() {
    if (!_canvasGroup) return;
    _fade.kill();
    _canvasGroup->blocksRaycasts = true;
    _fade = UiFade::To(_canvasGroup, 1.0f, UiFade::WINDOW_FADE, gameObject().aliveToken());
}

void HeaderUI::Hide() {
    if (!_canvasGroup) return;
    // A fade still running would raise the alpha again after it is set to 0 below, so it is killed
    // first.
    _fade.kill();
    _canvasGroup->blocksRaycasts = false;
    _canvasGroup->alpha = 0;
}

// --- footer -------------------------------------------------------------------------------------

void FooterUI::Initialize() {
    _canvasGroup = gameObject().getComponent<ke::CanvasGroup>();
    _rect = gameObject().getComponent<ke::UIRect>();
    Place();
}

void FooterUI::Carry(ke::CanvasGroup* group) {
    if (!group) return;
    _carried.push_back(group);
    if (_canvasGroup) {
        // A group that joins late takes the footer's present state, so it matches before the next
        // Show or Hide.
        group->alpha = _canvasGroup->alpha;
        group->blocksRaycasts = _canvasGroup->blocksRaycasts;
    }
}

void FooterUI::Apply(float alpha, bool touches) {
    if (_canvasGroup) {
        _canvasGroup->alpha = alpha;
        _canvasGroup->blocksRaycasts = touches;
    }
    for (auto* g : _carried) {
        g->alpha = alpha;
        g->blocksRaycasts = touches;
    }
}

void FooterUI::InitializePosition(const ke::UIRect*) {
    _anchoredPosition = {0, ANCHORED_Y};
    Place();
}

void FooterUI::Place() {
    if (!_rect) return;
    auto* parent = gameObject().parent();
    auto* frame = parent ? parent->getComponent<ke::UIRect>() : nullptr;
    float height = frame ? frame->rect.h : ke::Renderer::REFERENCE_HEIGHT;
    // The anchor counts up from the bottom while y counts down from the top: in a frame 2000 high,
    // a bar of 168 anchored at 10 gets y 1822. This comes before StretchBar, which measures the
    // edge band from the bar's absolute position.
    _rect->rect.y = height - _anchoredPosition.y - _rect->rect.h;
    StretchBar(gameObject(), false);
    // StretchBar sets x to 0, so the anchored x is written after it.
    _rect->rect.x = _anchoredPosition.x;
}

void FooterUI::Show() {
    if (!_canvasGroup) return;
    _fade.kill();
    // Turns touches on at once and brings the carried groups to the footer's alpha, so all of them
    // fade from the same value.
    Apply(_canvasGroup->alpha, true);
    _fade = UiFade::To(_canvasGroup, 1.0f, UiFade::WINDOW_FADE, gameObject().aliveToken(), [this](float a) {
        for (auto* g : _carried) g->alpha = a;
    });
}

void FooterUI::Hide() {
    if (!_canvasGroup) return;
    _fade.kill();
    Apply(0, false);
}

// --- main HUD -----------------------------------------------------------------------------------

void MainUI::Initialize() {
    if (HeaderUI) HeaderUI->Initialize();
    if (FooterUI) FooterUI->Initialize();
}

void MainUI::InitializeFooterPosition() {
    if (FooterUI) FooterUI->InitializePosition(_mainCanvasScaler);
}

void MainUI::Show() {
    if (_mainCanvas) _mainCanvas->setActive(true);
    for (auto* c : _carriedCanvases) c->setActive(true);
}

void MainUI::Hide() {
    if (_mainCanvas) _mainCanvas->setActive(false);
    for (auto* c : _carriedCanvases) c->setActive(false);
}

// --- letterbox mask -----------------------------------------------------------------------------

void EventMaskController::Place() {
    for (ke::UIRect* bar : {_header, _footer}) {
        if (!bar) continue;
        auto* parent = bar->gameObject().parent();
        if (auto* frame = parent ? parent->getComponent<ke::UIRect>() : nullptr) {
            bar->rect.x = 0;
            bar->rect.w = frame->rect.w;  // across the whole screen
        }
    }
    if (_header) _header->rect.y = -_headerY;
    if (_footer) {
        auto* parent = _footer->gameObject().parent();
        auto* frame = parent ? parent->getComponent<ke::UIRect>() : nullptr;
        float height = frame ? frame->rect.h : ke::Renderer::REFERENCE_HEIGHT;
        // At offset 0 the bar rests on the bottom edge; a negative offset pushes it down. With
        // height 2000, a bar of 200 and offset -40, y is 1840 instead of 1800.
        _footer->rect.y = height - _footer->rect.h - _footerY;
    }
}

void EventMaskController::To(float alpha, float headerY, float footerY, float duration) {
    _tween.kill();
    // With no duration the end state is set directly, and no tween is started.
    if (duration <= 0) {
        if (_canvasGroup) _canvasGroup->alpha = alpha;
        _headerY = headerY;
        _footerY = footerY;
        Place();
        return;
    }
    // One tween moves every part together.
    float a0 = _canvasGroup ? _canvasGroup->alpha : alpha, h0 = _headerY, f0 = _footerY;
    // The tween runs a plain progress from 0 to 1, shared by its getter and setter, and every part
    // is interpolated from the value it had at the start. Halfway through ShowMask from the hidden
    // state, alpha is 0.5 and the offsets are 20 and -20. Starting from the present values lets a
    // slide reverse midway without a jump.
    auto progress = std::make_shared<float>(0.0f);
    _tween = ke::Tweens::to<float>([progress] { return *progress; },
                                   [this, progress, a0, h0, f0, alpha, headerY, footerY](float t) {
                                       *progress = t;
                                       if (_canvasGroup) _canvasGroup->alpha = a0 + (alpha - a0) * t;
                                       _headerY = h0 + (headerY - h0) * t;
                                       _footerY = f0 + (footerY - f0) * t;
                                       Place();
                                   },
                                   1.0f, duration)
                 .setLink(gameObject().aliveToken())
                 .handle();
}

void EventMaskController::ShowMask(float duration) { To(1, 0, 0, duration); }
void EventMaskController::HideMask(float duration) { To(0, HIDDEN_OFFSET, -HIDDEN_OFFSET, duration); }
void EventMaskController::ShowImmediatelyMask() { To(1, 0, 0, 0); }
void EventMaskController::HideImmediatelyMask() { To(0, HIDDEN_OFFSET, -HIDDEN_OFFSET, 0); }
