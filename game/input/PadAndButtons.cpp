#include "game/input/PadAndButtons.hpp"

#include <cmath>

#include "engine/gfx/UiImage.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "game/characters/Player.hpp"
#include "game/characters/PlayerManager.hpp"

VirtualPad::Position VirtualPad::CellFromInput(ke::Vec2 input) {
    ke::Vec2 n = input.normalized();
    float degrees = std::floor(std::atan2(n.y, n.x) * 57.29578f);
    if (degrees < 0) degrees += 360;
    if (degrees >= 22.5f && degrees < 67.5f) return Position::UP_RIGHT;
    if (degrees >= 67.5f && degrees < 112.5f) return Position::UP;
    if (degrees >= 112.5f && degrees < 157.5f) return Position::UP_LEFT;
    if (degrees >= 157.5f && degrees < 202.5f) return Position::LEFT;
    if (degrees >= 202.5f && degrees < 247.5f) return Position::DOWN_LEFT;
    if (degrees >= 247.5f && degrees < 292.5f) return Position::DOWN;
    if (degrees >= 292.5f && degrees < 337.5f) return Position::DOWN_RIGHT;
    return Position::RIGHT;
}

void VirtualPad::start() {
    Joystick::start();
    _imageList.clear();
    bool complete = true;
    if (auto* base = gameObject().find("Background/Base")) {
        for (auto& child : base->children()) {
            if (child->name() != "Child") {
                complete = false;
                break;
            }
            _imageList.push_back(child->getComponent<ke::Image>());
        }
    }
    _imageLoader = gameObject().getComponent<VirtualPadImageLoader>();
    if (complete) {
        LoadImage();
        for (size_t i = 0; i < _imageList.size(); ++i) SetCellSprite(static_cast<Position>(i), false);
    }
}

void VirtualPad::LoadImage() {
    if (!_imageLoader) return;
    _initialSprite = _imageLoader->GetInitialSprite();
    _changedSprite = _imageLoader->GetChangedSprite();
}

void VirtualPad::SetCellSprite(Position p, bool pressed) {
    auto i = static_cast<size_t>(p);
    if (i >= _imageList.size() || !_imageList[i]) return;
    _imageList[i]->region = pressed ? _changedSprite : _initialSprite;
}

void VirtualPad::OnInputChanged() {
    // Let go (a key released, the finger off): no cell stays lit.
    if (_input.x == 0 && _input.y == 0) return HighlightReset();
    Position cell = CellFromInput(_input);
    if (cell != _currentPosition) SetCellSprite(_currentPosition, false);
    _currentPosition = cell;
    SetCellSprite(cell, true);
}

void VirtualPad::HighlightReset() {
    if (_currentPosition != Position::CENTER) SetCellSprite(_currentPosition, false);
    _currentPosition = Position::CENTER;
    SetCellSprite(Position::CENTER, false);
}

void VirtualPad::ResetHandle() {
    Joystick::ResetHandle();
    HighlightReset();
}

void VirtualPad::onPointerUp(const ke::PointerEvent& e) {
    Joystick::onPointerUp(e);
    HighlightReset();
}

void VirtualPad::InitializeHandlePosition() {
    ResetHandle();
    HighlightReset();
}

namespace {
Player* currentPlayer() {
    auto* pm = PlayerManager::InstanceIfPresent();
    return pm ? pm->GetPlayer() : nullptr;
}
}  // namespace

void DashButton::PointerDown() {
    auto* p = currentPlayer();
    if (!p || !p->IsActive()) return;
    _isInSpeedUp = true;
    ShowHeld(true);
    p->WalkFast();
}

void DashButton::PointerUp() {
    _isInSpeedUp = false;
    ShowHeld(false);
    if (auto* p = currentPlayer()) p->WalkNormally();
}

void DashButton::ShowHeld(bool held) {
    _held = held;
    // Pressed in while held: the pressed art and the icon a little lower.
    if (auto* img = gameObject().getComponent<ke::Image>()) {
        ke::TextureRegion art = ke::uiRegion(held ? "round_button_pressed" : "round_button");
        if (art.valid()) img->region = art;
    }
    if (auto* icon = gameObject().find("Icon"))
        if (auto* r = icon->getComponent<ke::UIRect>()) {
            if (!_iconPlaced) _iconY = r->rect.y, _iconPlaced = true;
            r->rect.y = _iconY + (held ? 8.0f : 0.0f);
        }
}

void SearchButton::PushSearchButton() {
    auto* p = currentPlayer();
    if (!p || !p->IsActive()) return;
    auto& hooks = CharacterHooks::Get();
    if (!hooks.nearSearchPosition || !hooks.nearSearchPosition() || !hooks.searchEventBegin) return;
    hooks.searchEventBegin();
}
