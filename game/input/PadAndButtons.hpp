#pragma once
// The nine-cell pad (a joystick that lights the cell of the direction pushed), the dash button
// (held to walk fast) and the search button (tapped to examine the spot in front of the player).
#include <cstdint>
#include <vector>

#include "engine/platform/Renderer.hpp"
#include "engine/ui/UI.hpp"
#include "game/input/Joystick.hpp"

class VirtualPadImageLoader : public ke::Component {
public:
    ke::TextureRegion _initialSprite, _changedSprite;
    const ke::TextureRegion& GetInitialSprite() const { return _initialSprite; }
    const ke::TextureRegion& GetChangedSprite() const { return _changedSprite; }
};

class VirtualPad : public Joystick {
public:
    enum class Position : int32_t {
        UP_LEFT = 0, UP = 1, UP_RIGHT = 2,
        LEFT = 3, CENTER = 4, RIGHT = 5,
        DOWN_LEFT = 6, DOWN = 7, DOWN_RIGHT = 8,
    };
    // The cell for a non-zero stick vector (floored degrees of its angle).
    static Position CellFromInput(ke::Vec2 input);

    Position CurrentPosition() const { return _currentPosition; }
    const std::vector<ke::Image*>& ImageList() const { return _imageList; }
    void LoadImage();
    void InitializeHandlePosition();
    void start() override;
    void onPointerUp(const ke::PointerEvent& e) override;
    // Every way of letting go (the finger, a released key, a hidden pad) puts the lit cell out.
    void ResetHandle() override;

protected:
    void OnInputChanged() override;

private:
    void HighlightReset();
    void SetCellSprite(Position p, bool pressed);
    std::vector<ke::Image*> _imageList;
    VirtualPadImageLoader* _imageLoader = nullptr;
    ke::TextureRegion _initialSprite, _changedSprite;
    Position _currentPosition = Position::CENTER;
};

class DashButton : public ke::Component, public ke::PointerHandler {
public:
    bool IsInSpeedUp() const { return _isInSpeedUp; }
    void PointerDown();
    void PointerUp();
    void onPointerDown(const ke::PointerEvent&) override { PointerDown(); }
    void onPointerUp(const ke::PointerEvent&) override { PointerUp(); }

    bool ShowsHeld() const { return _iconPlaced && _held; }

private:
    void ShowHeld(bool held);
    bool _isInSpeedUp = false;
    bool _held = false, _iconPlaced = false;
    float _iconY = 0;
};

class SearchButton : public ke::Component {
public:
    void PushSearchButton();
};
