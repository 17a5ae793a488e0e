#pragma once
// The main HUD that frames play: a header bar (menu and hint buttons) and a footer bar (item
// button; it also carries the dash and search buttons of the on-screen controller), and the
// letterbox mask that cut-scenes slide in.
#include <vector>

#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"

class HeaderUI : public ke::Component {
public:
    void Initialize();
    // Fades in over 0.25 s and takes touches at once.
    void Show();
    // Stops taking touches and goes transparent at once.
    void Hide();
    ke::CanvasGroup* Group() const { return _canvasGroup; }

    // Across the HUD's whole width, the hint button at its right end, and the bar's colour on up
    // over the screen's edge beyond the safe area (no room shows above the header).
    void update() override { Place(); }

private:
    void Place();
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::TweenHandle _fade;
};

class DashButton;

class FooterUI : public ke::Component {
public:
    static constexpr float ANCHORED_Y = 10;  // reference pixels above the bottom of the HUD

    ::DashButton* DashButton = nullptr;

    void Initialize();
    // Places the footer 10 reference pixels above its bottom anchor.
    void InitializePosition(const ke::UIRect* canvasRect);
    void Show();
    void Hide();
    // Groups shown and hidden with the footer (the dash and search buttons' canvas).
    void Carry(ke::CanvasGroup* group);
    ke::CanvasGroup* Group() const { return _canvasGroup; }
    ke::Vec2 AnchoredPosition() const { return _anchoredPosition; }

    void update() override { Place(); }

private:
    void Apply(float alpha, bool touches);
    void Place();
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::UIRect* _rect = nullptr;
    ke::Vec2 _anchoredPosition{0, ANCHORED_Y};
    std::vector<ke::CanvasGroup*> _carried;
    ke::TweenHandle _fade;
};

class MainUI : public ke::Component {
public:
    ::HeaderUI* HeaderUI = nullptr;
    ::FooterUI* FooterUI = nullptr;
    ke::GameObject* _mainCanvas = nullptr;
    ke::UIRect* _mainCanvasScaler = nullptr;  // the HUD's reference frame (safe area)
    std::vector<ke::GameObject*> _carriedCanvases;  // other canvases that belong to the HUD

    void Initialize();
    void InitializeFooterPosition();
    // Activates / deactivates the HUD canvas (and the dash and search buttons with it).
    void Show();
    void Hide();
    bool IsShown() const { return _mainCanvas && _mainCanvas->activeInHierarchy(); }
    ::HeaderUI* GetHeaderUI() const { return HeaderUI; }
    ::FooterUI* GetFooterUI() const { return FooterUI; }
};

// The letterbox mask: black bars that slide in from the top and bottom for cut-scenes.
class EventMaskController : public ke::Component {
public:
    static constexpr float DEFAULT_DURATION = 1.0f;
    static constexpr float HIDDEN_OFFSET = 40;  // the bars' anchored y when hidden (up / down)

    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::UIRect* _header = nullptr;
    ke::UIRect* _footer = nullptr;

    void ShowMask(float duration = DEFAULT_DURATION);
    void HideMask(float duration = DEFAULT_DURATION);
    void ShowImmediatelyMask();
    void HideImmediatelyMask();
    float Height() const { return _footer ? _footer->rect.h : 0; }
    // Anchored y of the bars: the upper bar from the top edge upwards, the lower bar from the
    // bottom edge (negative is downwards, off the screen).
    float HeaderY() const { return _headerY; }
    float FooterY() const { return _footerY; }

    void update() override { Place(); }

private:
    void To(float alpha, float headerY, float footerY, float duration);
    void Place();
    float _headerY = HIDDEN_OFFSET, _footerY = -HIDDEN_OFFSET;
    ke::TweenHandle _tween;
};
