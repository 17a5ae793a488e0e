#include "game/characters/Effects.hpp"

#include <cmath>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/Atlas.hpp"
#include "engine/gfx/UiImage.hpp"
#include "engine/platform/App.hpp"
#include "game/audio/AudioManager.hpp"

// --- Blinker -------------------------------------------------------------------------------------

ke::SpriteRenderer* Blinker::Sprite() {
    if (!_sprite) _sprite = gameObject().getComponent<ke::SpriteRenderer>();
    return _sprite;
}

void Blinker::SetHidden(bool hidden) {
    _isBlink = hidden;
    if (auto* s = Sprite()) s->color.a = hidden ? 0.0f : 1.0f;
}

void Blinker::Blink(float duration, int count) {
    _tween.kill();
    auto alive = aliveToken();
    auto& t = ke::Tweens::to<float>([this] { return _clock; }, [this](float v) { _clock = v; }, 1.0f, duration);
    t.from(0.0f);
    t.setLoops(2 * count, ke::LoopType::Restart)
        .setLink(gameObject().aliveToken())
        .onStepComplete([this, alive] {
            if (!alive.expired()) SetHidden(!_isBlink);
        })
        .onComplete([this, alive] {
            if (!alive.expired()) SetHidden(false);
        });
    _tween = t.handle();
    SetHidden(false);
}

// --- shared materials and layers -----------------------------------------------------------------

SharedMaterialPtr GetSharedMaterial(const std::string& name) {
    static std::map<std::string, std::weak_ptr<SharedMaterial>> materials;
    if (auto m = materials[name].lock()) return m;
    auto m = std::make_shared<SharedMaterial>();
    materials[name] = m;
    return m;
}

void MaterialLayer::renderWorld(ke::Renderer& r) {
    if (!material || material->color.a <= 0) return;
    ke::Color c{tint.r * material->color.r, tint.g * material->color.g, tint.b * material->color.b,
                tint.a * material->color.a};
    ke::Vec2 view = r.viewSizeWorld();
    ke::Vec2 centre = r.camera().position;
    if (!frame) {
        r.fillWorld({centre.x - view.x / 2, centre.y - view.y / 2, view.x, view.y}, c);
        return;
    }
    float w = static_cast<float>(frame->width()) / ke::Renderer::PIXELS_PER_UNIT;
    float h = static_cast<float>(frame->height()) / ke::Renderer::PIXELS_PER_UNIT;
    if (w <= 0 || h <= 0) return;
    // The drift moves the tile in whole art pixels, as every sprite of the room stands.
    auto pixels = [](float offset, int size) {
        return std::round(offset * static_cast<float>(size)) / ke::Renderer::PIXELS_PER_UNIT;
    };
    float ox = pixels(material->textureOffset.x, frame->width()), oy = pixels(material->textureOffset.y, frame->height());
    float x0 = std::floor((centre.x - view.x / 2 - ox) / w) * w + ox;
    float y0 = std::floor((centre.y - view.y / 2 - oy) / h) * h + oy;
    for (float y = y0; y < centre.y + view.y / 2; y += h)
        for (float x = x0; x < centre.x + view.x / 2; x += w) r.drawWorld(frame->region, {x, y}, {0, 0}, c);
}

static void FadeMaterial(const SharedMaterialPtr& m, float alpha, float duration, const ke::AliveToken& link) {
    if (!m) return;
    SharedMaterial* p = m.get();
    ke::Tweens::to<float>([p] { return p->color.a; }, [p](float a) { p->color.a = a; }, alpha, duration).setLink(link);
}

ke::Vec2 Smoke::OffsetAt(double time, float speedX, float speedY) {
    auto wrap = [time](float speed) {
        double t = time * speed;
        return static_cast<float>(t - std::floor(t));
    };
    return {wrap(speedX), wrap(speedY)};
}

void Smoke::awake() {
    if (auto* layer = gameObject().getComponent<MaterialLayer>()) _material = layer->material;
    if (!_material) _material = std::make_shared<SharedMaterial>();
    SetAlpha(0);
}
void Smoke::update() {
    if (_material) _material->textureOffset = OffsetAt(ke::Time::gameTime(), _scrollSpeedX, _scrollSpeedY);
}
void Smoke::SetAlpha(float alpha) {
    if (_material) _material->color = ke::Color{1, 1, 1, alpha};
}
void Smoke::Fadein(float duration, float alpha) { FadeMaterial(_material, alpha, duration, aliveToken()); }
void Smoke::Fadeout(float duration, float alpha) { FadeMaterial(_material, alpha, duration, aliveToken()); }

void SunLight::awake() {
    if (auto* layer = gameObject().getComponent<MaterialLayer>()) _material = layer->material;
    if (!_material) _material = std::make_shared<SharedMaterial>();
    SetAlpha(0);
}
void SunLight::SetAlpha(float alpha) {
    if (_material) _material->color = ke::Color{1, 1, 1, alpha};
}
void SunLight::Fadein(float duration, float alpha) { FadeMaterial(_material, alpha, duration, aliveToken()); }
void SunLight::Fadeout(float duration, float alpha) { FadeMaterial(_material, alpha, duration, aliveToken()); }

// --- health bar ----------------------------------------------------------------------------------

void HpBar::draw(ke::Renderer& r, ke::Rect abs, float alpha) {
    float k = maxValue > 0 ? std::clamp(value / maxValue, 0.0f, 1.0f) : 0.0f;
    r.fillScreen(abs, ke::Color::rgb8(40, 34, 60).withAlpha(alpha));
    ke::Rect fill{abs.x + 6, abs.y + 6, (abs.w - 12) * k, abs.h - 12};
    ke::Color c = k > 0.3f ? ke::Color::rgb8(92, 190, 96) : ke::Color::rgb8(214, 72, 64);
    if (fill.w > 0) r.fillScreen(fill, c.withAlpha(alpha));
}

void HpSlider::awake() {
    if (auto* child = gameObject().find("HpSlider")) _slider = child->getComponent<HpBar>();
    _canvasGroup = gameObject().getComponent<ke::CanvasGroup>();
}

void HpSlider::Show(bool initialize, float maxHP) {
    if (_canvasGroup) {
        _fade.kill();
        ke::CanvasGroup* g = _canvasGroup;
        _fade = ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.25f)
                    .setLink(aliveToken())
                    .handle();
    }
    if (initialize && _slider) {
        _slider->maxValue = maxHP;
        TweenValue(maxHP);
    }
}

void HpSlider::Hide(float duration) {
    if (!_canvasGroup) return;
    _fade.kill();
    ke::CanvasGroup* g = _canvasGroup;
    _fade = ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 0.0f, duration)
                .setLink(aliveToken())
                .handle();
}

void HpSlider::Decrease(float value) { TweenValue(CurrentHP() - value); }
void HpSlider::Increase(float value) { TweenValue(value); }

void HpSlider::TweenValue(float to) {
    if (!_slider) return;
    _value.kill();
    HpBar* s = _slider;
    _value = ke::Tweens::to<float>([s] { return s->value; }, [s](float v) { s->value = std::clamp(v, 0.0f, s->maxValue); },
                                   to, CHANGE_DURATION)
                 .setLink(aliveToken())
                 .handle();
}

// --- pixel snapping ------------------------------------------------------------------------------

namespace {
std::vector<PixelObjectBase*>& snapped() {
    static auto* s = new std::vector<PixelObjectBase*>;  // outlives scenes torn down at exit
    return *s;
}
}  // namespace

void PixelObjectBase::lateUpdate() {
    if (_snapped) return;
    cashPosition = gameObject().localPosition();
    // nearbyint rounds halves to the even neighbour.
    gameObject().setLocalPosition({std::nearbyint(cashPosition.x), std::nearbyint(cashPosition.y)});
    _snapped = true;
    snapped().push_back(this);
}

void PixelObjectBase::RestoreAfterDraw() {
    if (!_snapped) return;
    gameObject().setLocalPosition(cashPosition);
    _snapped = false;
}

void PixelObjectBase::RestoreAll() {
    auto list = std::move(snapped());
    snapped().clear();
    for (auto* p : list) p->RestoreAfterDraw();
}

void PixelObjectBase::onDestroy() { std::erase(snapped(), this); }

void InstallPixelSnapping() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    ke::App::instance().overlayHooks.push_back([] { PixelObjectBase::RestoreAll(); });
}

// --- animation callbacks -------------------------------------------------------------------------

void AnimationCallback::PlaySE(const std::string& name) {
    if (name.empty()) {
        ke::Log::error("SE名が指定されていません");
        return;
    }
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(name);
}

void OnceEffect::Play() {
    gameObject().setActive(true);
    _lastUpdate = -2;  // the next update starts it over
}

void OnceEffect::update() {
    auto* anim = gameObject().getComponent<ke::Animator>();
    const long long now = static_cast<long long>(ke::Time::frameCount());
    const bool shownAgain = now > _lastUpdate + 1;
    _lastUpdate = now;
    if (!anim || !anim->current()) {
        gameObject().setActive(false);  // nothing to play: gone at once rather than shown for good
        return;
    }
    if (shownAgain) {
        anim->replay(state.empty() ? anim->current()->name : state);
        return;
    }
    if (anim->normalizedTime() >= 1.0f) gameObject().setActive(false);
}
