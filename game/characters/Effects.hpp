#pragma once
// Small effects: sprite blinking, the smoke and sun-light layers, the health bar, pixel snapping,
// and the tiny components that animation events and scene buttons call.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/scene/GameObject.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"

// Blinks the sprite on the same object: hidden and shown `count` times, ending visible.
class Blinker : public ke::Component {
public:
    void Blink(float duration, int count);
    bool IsBlink() const { return _isBlink; }
    void onDestroy() override { _tween.kill(); }

private:
    void SetHidden(bool hidden);
    ke::SpriteRenderer* Sprite();
    ke::SpriteRenderer* _sprite = nullptr;
    bool _isBlink = false;
    ke::TweenHandle _tween;
    float _clock = 0;
};

// A colour shared by several renderers (what a shared material is to the layers that use it).
struct SharedMaterial {
    ke::Color color{1, 1, 1, 0};
    ke::Vec2 textureOffset;
};
using SharedMaterialPtr = std::shared_ptr<SharedMaterial>;
// Materials by name: every layer made with the same name fades together.
SharedMaterialPtr GetSharedMaterial(const std::string& name);

// A full-view layer drawn in the world pass over the room, tinted by its material.
class MaterialLayer : public ke::WorldRenderable {
public:
    SharedMaterialPtr material;
    const ke::SpriteFrame* frame = nullptr;  // tiled over the view; none: a plain fill
    ke::Color tint = ke::Color::white();
    // Within its sorting layer: in front of everything (a tint over the room), or behind everything
    // (a layer lying on the floor, under the room's objects).
    bool behindObjects = false;
    void renderWorld(ke::Renderer& r) override;
    float sortY() const override { return behindObjects ? 1e9f : -1e9f; }
};

// A scrolling smoke layer (starts invisible).
class Smoke : public ke::Component {
public:
    float _scrollSpeedX = 0.05f;
    float _scrollSpeedY = 0.05f;
    SharedMaterialPtr _material;

    void awake() override;
    void update() override;
    void SetAlpha(float alpha);
    void Fadein(float duration, float alpha = 1);
    void Fadeout(float duration, float alpha = 0);
    // The texture offset for a game time: how far the tile has drifted, in tiles, wrapped into
    // [0, 1) (the fractional part of time times the scroll speed), so the drift never steps back.
    static ke::Vec2 OffsetAt(double time, float speedX, float speedY);
};

// A light layer whose shared material fades (starts invisible).
class SunLight : public ke::Component {
public:
    SharedMaterialPtr _material;
    void awake() override;
    void SetAlpha(float alpha);
    void Fadein(float duration, float alpha = 1);
    void Fadeout(float duration, float alpha = 0);
};

// The health bar's fill: a value out of a maximum, drawn as a frame with a fill.
class HpBar : public ke::UIGraphic {
public:
    float value = 0;
    float maxValue = 50;
    void draw(ke::Renderer& r, ke::Rect abs, float alpha) override;
};

class HpSlider : public ke::Component {
public:
    static constexpr float CHANGE_DURATION = 0.5f;
    void awake() override;
    float CurrentHP() const { return _slider ? _slider->value : 0; }
    float MaxHP() const { return _slider ? _slider->maxValue : 0; }
    void Show(bool initialize = false, float maxHP = 50);
    void Hide(float duration = 0.25f);
    void Decrease(float value);
    void Increase(float value);

private:
    void TweenValue(float to);
    HpBar* _slider = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::TweenHandle _fade, _value;
};

// Draws its object on whole local units while the logic keeps the exact position.
class PixelObjectBase : public ke::Component {
public:
    ke::Vec2 cashPosition;
    void lateUpdate() override;
    void RestoreAfterDraw();
    static void RestoreAll();  // the frame loop's after-draw step
    void onDestroy() override;

private:
    bool _snapped = false;
};

class Effect : public ke::Component {
public:
    void Show() { gameObject().setActive(true); }
    void Hide() { gameObject().setActive(false); }
    void Destroy() { gameObject().destroy(); }
};

// An effect that plays its animation once each time its object is shown and hides the object at
// the end: showing it again replays it. Effect props of the maps (`Effect` "Once") carry one.
class OnceEffect : public ke::Component {
public:
    std::string state;  // the state to play; empty: the animator's current one
    // Shows the object and plays from the start (also when it is showing).
    void Play();
    bool IsPlaying() const { return gameObject().activeInHierarchy(); }
    void update() override;

private:
    long long _lastUpdate = -2;
};

class AnimationCallback : public ke::Component {
public:
    void Show() { gameObject().setActive(true); }
    void Hide() { gameObject().setActive(false); }
    void Invisible() { gameObject().setActive(false); }
    void SetActive(bool isActive) { gameObject().setActive(isActive); }
    void Destroy() { gameObject().destroy(); }
    void PlaySE(const std::string& name);
};

class AnimDestroy : public ke::Component {
public:
    void OnAnimationFinish() { gameObject().destroy(); }
};

// Installs the after-draw restore of pixel-snapped objects (once).
void InstallPixelSnapping();
