#pragma once
// Fitting the game to the screen: the main camera's size for any screen shape, and UI panels kept
// inside the device's safe area (clear of notches and rounded corners).
#include <cstdint>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/ui/UI.hpp"

// The device's safe area in reference pixels (origin top-left). On the desktop it is the whole
// screen (on a tall phone more than the base layout's 1920 rows) unless set (the --safe-area option).
struct DeviceScreen {
    static ke::Rect SafeArea();
    static void SetSafeArea(ke::Rect area);
    static void ClearSafeArea();
    // "x,y,w,h" in reference pixels; false when it does not read as four numbers with w, h > 0.
    static bool ParseSafeArea(const std::string& text, ke::Rect& out);
};

class CameraSizeUpdater : public ke::Component {
public:
    enum class BaseType : int32_t { Both = 0, Width = 1, Height = 2 };
    BaseType _baseType = BaseType::Both;
    float _baseWidth = 1280;
    float _baseHeight = 1920;
    float _pixelPerUnit = 100;
    bool _isAlwaysUpdate = false;
    float _currentAspect = 0;

    // The view's half-height for a screen aspect (height / width).
    static float HalfHeightFor(BaseType type, float baseWidth, float baseHeight, float pixelPerUnit, float aspect);
    // Fits for a screen of that size; false when the aspect had not changed.
    bool Fit(float screenWidth, float screenHeight);
    float HalfHeight() const { return _halfHeight; }

    void start() override;
    void update() override;

private:
    void FitToScreen();
    float _halfHeight = 9.6f;
};

class SafeAreaPanel : public ke::Component {
public:
    ke::Rect m_currentArea;
    // Applies the area to the panel's rectangle (relative to its parent); false when unchanged.
    bool Apply(ke::Rect area);
    void start() override { Apply(DeviceScreen::SafeArea()); }
    void update() override { Apply(DeviceScreen::SafeArea()); }

private:
    bool _applied = false;
};

class SafeArea : public ke::Component {
public:
    void awake() override;
};

// Stretches a UI rectangle over the whole screen, whatever its shape: covers, shades, bars.
class FullScreenRect : public ke::Component {
public:
    void Apply();
    void start() override { Apply(); }
    void update() override { Apply(); }
};

// Keeps a UI rectangle at a fixed place from its parent's corners (so controls stay at the bottom
// of a safe-area panel of any height).
class AnchoredRect : public ke::Component {
public:
    enum class Corner { BottomLeft, BottomRight, Stretch };
    Corner corner = Corner::BottomLeft;
    ke::Vec2 margin;  // from the corner's sides, reference pixels
    ke::Vec2 size;
    void Apply();
    void start() override { Apply(); }
    void update() override { Apply(); }
};
