#pragma once
// 2D lights. A room that can be dark has one `GlobalLight2D`: its colour and intensity are the light
// where no source reaches (1 = fully lit, 0 = black). Light sources are `Light2D` components on scene
// objects (a torch on a wall, the torch the player carries as a child object, a glowing stone, a
// sword); they shine while their object is active, from the object's world position. Intensity and
// radius are plain fields, so tweens and room scripts animate them directly.
//
// The GlobalLight2D draws the whole layer once a frame over the world pass (sorting layer Overlay,
// order 1000: anything sorted after it stays unlit). A source of intensity 1 brings full light at its
// centre however dark the room; above 1 it glows. A room in full light draws nothing unless a
// source there is brighter than 1.
#include <cstdint>
#include <vector>

#include "engine/light/LightMap.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/tween/Tween.hpp"

namespace ke {

class Light2D : public Component {
public:
    Light2D();
    ~Light2D() override;

    Color color = Color::white();
    float intensity = 1;      // at the centre; above 1 glows
    float radius = 3;         // world units
    float innerRadius = 0.25f;  // fraction of the radius at full intensity
    float falloff = 1;        // 1 = linear fall to the edge, higher = tighter
    Vec2 offset;              // from the object's position
    // Flicker: 0 = steady; 0.3 = a flame dipping up to 30 % (and its radius a little), changing
    // `flickerRate` times a second, the same way on every run.
    float flicker = 0;
    float flickerRate = 12;
    uint32_t flickerSeed;

    // Tweens from the current value (taken when the tween starts) with the default ease; they stop
    // when the light goes.
    ValueTween<float>& tweenIntensity(float to, float duration);
    ValueTween<float>& tweenRadius(float to, float duration);

    // The light as it shines at game time `t` (flicker applied).
    LightSource sourceAt(double t) const;

    static const std::vector<Light2D*>& all();
};

class GlobalLight2D : public WorldRenderable {
public:
    GlobalLight2D();
    ~GlobalLight2D() override;

    Color color = Color::white();
    float intensity = 1;  // 1 = fully lit, 0 = pitch dark
    LightStyle style;

    Color ambient() const { return {color.r * intensity, color.g * intensity, color.b * intensity, 1}; }
    bool isDark() const;

    void renderWorld(Renderer& r) override;
    float sortY() const override { return 0; }
    void onDestroy() override;

    // What the last frame drew (tests, benchmarks).
    const LightMap& lastMap() const { return _map; }
    int passesLastFrame() const { return _passes; }
    // Builds the layer for a view at game time `t` without drawing; false when nothing needs drawing.
    bool build(const LightView& view, double t);

private:
    void releaseTextures();
    LightMap _map;
    std::vector<float> _signature, _lastSignature;
    bool _lastNeeded = false;
    TexturePtr _mulTex, _addTex;
    void* _texRenderer = nullptr;
    int _passes = 0;
};

}  // namespace ke
