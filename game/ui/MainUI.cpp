#include "game/ui/MainUI.hpp"

#include <memory>

#include "game/ui/UiFade.hpp"

// --- header -------------------------------------------------------------------------------------

void HeaderUI::Initialize() { _canvasGroup = gameObject().getComponent<ke::CanvasGroup>(); }

void HeaderUI::Show() {
    if (!_canvasGroup) return;
    _fade.kill();
    _canvasGroup->blocksRaycasts = true;
    _fade = UiFade::To(_canvasGroup, 1.0f, UiFade::WINDOW_FADE, gameObject().aliveToken());
}

void HeaderUI::Hide() {
    if (!_canvasGroup) return;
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
    _rect->rect.x = _anchoredPosition.x;
    _rect->rect.y = height - _anchoredPosition.y - _rect->rect.h;
}

void FooterUI::Show() {
    if (!_canvasGroup) return;
    _fade.kill();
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
    if (_header) _header->rect.y = -_headerY;
    if (_footer) {
        auto* parent = _footer->gameObject().parent();
        auto* frame = parent ? parent->getComponent<ke::UIRect>() : nullptr;
        float height = frame ? frame->rect.h : ke::Renderer::REFERENCE_HEIGHT;
        _footer->rect.y = height - _footer->rect.h - _footerY;
    }
}

void EventMaskController::To(float alpha, float headerY, float footerY, float duration) {
    _tween.kill();
    if (duration <= 0) {
        if (_canvasGroup) _canvasGroup->alpha = alpha;
        _headerY = headerY;
        _footerY = footerY;
        Place();
        return;
    }
    // One tween moves every part together.
    float a0 = _canvasGroup ? _canvasGroup->alpha : alpha, h0 = _headerY, f0 = _footerY;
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
