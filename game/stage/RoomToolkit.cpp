#include "game/stage/RoomToolkit.hpp"

#include <algorithm>
#include <map>

#include "engine/core/Log.hpp"
#include "engine/gfx/Animator.hpp"
#include "engine/gfx/SpriteRenderer.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/scene/Scene.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Player.hpp"
#include "game/stage/Events.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/stage/Stage.hpp"
#include "game/tiles/RoomMap.hpp"

namespace {
// The faint lights that keep a dark room readable.
constexpr float PLAYER_GLOW_RADIUS = 1.75f, PLAYER_GLOW_INTENSITY = 0.6f;
constexpr float SPOT_GLOW_RADIUS = 1.5f, SPOT_GLOW_INTENSITY = 0.3f;

ke::Light2D& Glow(ke::GameObject& o, float radius, float intensity) {
    auto& l = o.addComponent<ke::Light2D>();
    l.radius = radius;
    l.intensity = intensity;
    l.innerRadius = 0.3f;
    l.color = {1.0f, 0.95f, 0.85f, 1};
    l.setEnabled(false);
    return l;
}

// The object carrying the light of that name: the object itself, else its first child with one.
ke::Light2D* LightOf(ke::GameObject* o) { return o ? o->getComponentInChildren<ke::Light2D>() : nullptr; }

RoomLighting* LightingOf(const Stage& s) {
    auto* scene = s.gameObject().scene();
    std::vector<RoomLighting*> found;
    if (scene) scene->collect(found);
    return found.empty() ? nullptr : found.front();
}
}  // namespace

ke::Light2D& AddLight(ke::GameObject& object, const RoomLight& light) {
    auto& l = object.addComponent<ke::Light2D>();
    l.radius = light.radius;
    l.intensity = light.intensity;
    l.color = light.color;
    l.flicker = light.flicker;
    l.innerRadius = 0.2f;
    l.setEnabled(light.on);
    return l;
}

void FitRoomToolkit(ke::GameObject& room, const RoomMap& map) {
    // Switchable colliders: one object a name, holding every shape of that name.
    ke::GameObject* colliders = nullptr;
    std::map<std::string, ke::ShapesCollider2D*> named;
    for (const RoomCollider& c : map.colliders) {
        if (c.name.empty()) continue;
        auto& shapes = named[c.name];
        if (!shapes) {
            if (!colliders) colliders = &room.addChild("Colliders");
            shapes = &colliders->addChild(c.name).addComponent<ke::ShapesCollider2D>();
            shapes->setEnabled(c.enabled);
        }
        if (c.polygon.empty()) shapes->addRect(c.area);
        else if (c.open) shapes->addPolyline(c.polygon);
        else shapes->addPolygon(c.polygon);
    }

    ke::GameObject* objects = room.find("Objects");
    ke::GameObject* characters = room.find("Characters");
    for (const RoomProp& p : map.props) {
        ke::GameObject* o = objects ? objects->find(p.name) : nullptr;
        if (!o) continue;
        if (p.solid) {
            bool hasArea = p.area.w > 0 && p.area.h > 0;
            ke::Vec2 size = hasArea ? ke::Vec2{p.area.w, p.area.h} : ke::Vec2{1, 1};
            ke::Vec2 offset = hasArea ? p.area.center() - p.position : ke::Vec2{0, 0.5f};
            o->addComponent<ke::BoxCollider2D>(size, offset);
        }
        if (!p.effect.empty()) {
            o->addComponent<Effect>();
            if (p.effect == "Once") o->addComponent<OnceEffect>().state = p.state;
            if (auto* sprite = o->getComponent<ke::SpriteRenderer>()) sprite->sortingLayer = ke::SortingLayer::Effects;
            o->setActive(false);
        }
        if (p.light) AddLight(*o, *p.light);
    }
    for (const RoomCharacter& c : map.characters)
        if (c.light)
            if (auto* o = characters ? characters->find(c.name) : nullptr) AddLight(*o, *c.light).offset = {0, 0.5f};
    if (auto* markers = room.find("Markers"))
        for (const RoomMarker& m : map.markers)
            if (m.light)
                if (auto* o = markers->find(m.name)) AddLight(*o, *m.light);

    auto& lighting = room.addComponent<RoomLighting>();
    if (map.darkness) {
        auto& g = lighting.Global();
        g.color = map.darkness->color;
        g.intensity = map.darkness->intensity;
    }
    if (map.playerLight && objects) {
        auto& carried = objects->addChild(RoomLighting::PLAYER_LIGHT);
        carried.addComponent<FollowPlayer>();
        AddLight(carried, *map.playerLight);
    }
}

// --- the room's light ------------------------------------------------------------------------------

ke::GlobalLight2D& RoomLighting::Global() {
    if (!_global) _global = &gameObject().addComponent<ke::GlobalLight2D>();
    return *_global;
}

void RoomLighting::TweenAmbient(float intensity, float seconds) {
    auto& g = Global();
    _tween.kill();
    if (seconds <= 0) {
        g.intensity = intensity;
        return;
    }
    ke::GlobalLight2D* gp = &g;
    _tween = ke::Tweens::to<float>([gp] { return gp->intensity; }, [gp](float v) { gp->intensity = v; }, intensity, seconds)
                 .setLink(aliveToken())
                 .handle();
}

void RoomLighting::lateUpdate() {
    bool dark = IsDark();
    if (dark && !_playerGlow) {
        // Made when the room first goes dark: one for the player, one on every search spot.
        _playerGlow = &gameObject().addChild("_playerGlow");
        _playerGlow->addComponent<FollowPlayer>();
        Glow(*_playerGlow, PLAYER_GLOW_RADIUS, PLAYER_GLOW_INTENSITY);
        std::vector<SearchEvent*> spots;
        if (auto* scene = gameObject().scene()) scene->collect(spots);
        for (SearchEvent* s : spots) {
            Glow(s->gameObject(), SPOT_GLOW_RADIUS, SPOT_GLOW_INTENSITY);
            _spotGlows.push_back({&s->gameObject(), s->gameObject().aliveToken()});
        }
    }
    if (!_playerGlow) return;
    if (auto* l = _playerGlow->getComponent<ke::Light2D>()) l->setEnabled(dark);
    for (auto& [o, alive] : _spotGlows)
        if (!alive.expired())
            if (auto* l = o->getComponent<ke::Light2D>()) {
                auto* spot = o->getComponent<SearchEvent>();
                l->setEnabled(dark && spot && spot->IsBehavior());  // a disarmed spot has nothing to find
            }
}

void FollowPlayer::lateUpdate() {
    auto* pm = PlayerManager::InstanceIfPresent();
    Player* p = pm ? pm->GetPlayer() : nullptr;
    if (p) gameObject().setPosition(p->Position() + offset);
}

// --- the stage's operations --------------------------------------------------------------------------

bool Stage::SetCollider(const std::string& name, bool enabled) {
    ke::GameObject* o = FindObject(name);
    std::vector<ke::Collider2D*> found;
    if (o) o->getComponentsInChildren(found);
    int switched = 0;
    for (ke::Collider2D* c : found)
        if (!c->isTrigger) {
            c->setEnabled(enabled);
            ++switched;
        }
    return switched > 0;
}

bool Stage::SetLight(const std::string& name, bool on) {
    ke::Light2D* l = LightOf(FindObject(name));
    if (l) l->setEnabled(on);
    return l != nullptr;
}

bool Stage::TweenLight(const std::string& name, float intensity, float seconds) {
    ke::Light2D* l = LightOf(FindObject(name));
    if (!l) return false;
    l->setEnabled(true);
    if (seconds <= 0) l->intensity = intensity;
    else l->tweenIntensity(intensity, seconds);
    return true;
}

void Stage::TweenRoomLight(float intensity, float seconds) {
    RoomLighting* lighting = LightingOf(*this);
    if (!lighting) lighting = &gameObject().addComponent<RoomLighting>();
    lighting->TweenAmbient(std::clamp(intensity, 0.0f, 1.0f), seconds);
}

ke::Task Stage::PlayOnceEffect(ke::GameObject& effect) {
    auto* once = effect.getComponent<OnceEffect>();
    if (!once) {
        ke::Log::error("PlayOnceEffect: " + effect.name() + " is not a once-effect (map property Effect \"Once\")");
        co_return;
    }
    once->Play();
    // Checked once a frame: GCC 12 releases a token captured by a predicate written in the
    // co_await itself twice.
    const ke::AliveToken alive = effect.aliveToken();
    do co_await ke::nextFrame();
    while (!alive.expired() && effect.activeSelf());
}

std::string Stage::GetStringVariable(const std::string& name) const {
    return _flowchart ? _flowchart->GetStringVariable(name) : std::string();
}
