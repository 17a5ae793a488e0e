#include "game/camera/CameraController.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"

// --- follow camera -------------------------------------------------------------------------------

void FollowCamera2D::AddFollowTarget(ke::GameObject* target, float h, float v, float /*blendIn*/, ke::Vec2 offset) {
    if (!target) return;
    _targets.push_back({target, target->aliveToken(), h, v, offset});
}

void FollowCamera2D::RemoveAllFollowTargets(float) { _targets.clear(); }

bool FollowCamera2D::HasTargets() const {
    return std::any_of(_targets.begin(), _targets.end(), [](const Target& t) { return !t.alive.expired(); });
}

void FollowCamera2D::MoveInstantly(ke::Vec2 p) {
    _position = p;
    gameObject().setPosition(p);
}

ke::Vec2 FollowCamera2D::ClampToBounds(ke::Vec2 c, ke::Vec2 view, const ke::Rect& b) {
    auto axis = [](float v, float half, float lo, float size) {
        if (size <= 2 * half) return lo + size / 2;  // the room is narrower than the view: centre it
        return std::clamp(v, lo + half, lo + size - half);
    };
    return {axis(c.x, view.x / 2, b.x, b.w), axis(c.y, view.y / 2, b.y, b.h)};
}

void FollowCamera2D::Follow(float dt) {
    std::erase_if(_targets, [](const Target& t) { return t.alive.expired(); });
    _position = gameObject().position();  // scripted moves may have put the camera elsewhere
    if (_targets.empty()) return;
    ke::Vec2 sum;
    float wh = 0, wv = 0;
    for (auto& t : _targets) {
        ke::Vec2 p = t.object->position() + t.offset;
        sum.x += p.x * t.h;
        sum.y += p.y * t.v;
        wh += t.h;
        wv += t.v;
    }
    ke::Vec2 goal{wh > 0 ? sum.x / wh : _position.x, wv > 0 ? sum.y / wv : _position.y};
    // The dead zone: the camera moves only as far as keeps the target inside it.
    ke::Vec2 half = settings.deadZone * 0.5f;
    ke::Vec2 want = _position;
    if (goal.x > want.x + half.x) want.x = goal.x - half.x;
    if (goal.x < want.x - half.x) want.x = goal.x + half.x;
    if (goal.y > want.y + half.y) want.y = goal.y - half.y;
    if (goal.y < want.y - half.y) want.y = goal.y + half.y;
    float k = settings.smoothTime > 0 ? 1.0f - std::exp(-dt * 3.0f / settings.smoothTime) : 1.0f;
    ke::Vec2 next = _position + (want - _position) * k;
    if (settings.bounds) {
        ke::Vec2 view = ke::Renderer::instance().ready() ? ke::Renderer::instance().viewSizeWorld()
                                                         : ke::Vec2{12.8f, 19.2f};
        next = ClampToBounds(next, view, *settings.bounds);
    }
    _position = next;
    gameObject().setPosition(next);
}

void FollowCamera2D::lateUpdate() { Follow(ke::Time::deltaTime()); }

void MainCamera::lateUpdate() {
    auto& r = ke::Renderer::instance();
    auto& cam = r.camera();
    cam.halfHeight = halfHeight;
    ke::Vec2 at = gameObject().position() + shakeOffset;
    // Whoever moved the camera (the follow, a cut-scene's move or jump, a shake), the picture
    // stays inside the room: nothing beyond the map's edge is shown. Across a room smaller than
    // the view, the whole room stays in the picture, where the scene placed it.
    auto* follow = gameObject().getComponent<FollowCamera2D>();
    if (follow && follow->settings.bounds && r.ready()) {
        const ke::Rect& b = *follow->settings.bounds;
        ke::Vec2 half = r.viewSizeWorld() * 0.5f;
        auto axis = [](float v, float half, float lo, float size) {
            float first = lo + half, last = lo + size - half;
            return std::clamp(v, std::min(first, last), std::max(first, last));
        };
        at = {axis(at.x, half.x, b.x, b.w), axis(at.y, half.y, b.y, b.h)};
    }
    cam.position = at;
}

// --- controller ----------------------------------------------------------------------------------

float CameraController::SpeedOf(Speed speed) {
    switch (speed) {
        case Speed::SLOW: return 0.5f;
        case Speed::RELAXED: return 0.75f;
        case Speed::NORMAL: return 1.0f;
        case Speed::FAST: return 2.0f;
        case Speed::VERY_FAST: return 3.0f;
    }
    return 1.0f;
}

ke::Vec2 CameraController::Position() const { return _mainCameraTran ? _mainCameraTran->position() : ke::Vec2{}; }

void CameraController::Initialize() {
    auto* cam = ke::SceneManager::instance().findObjectOfType<MainCamera>();
    _mainCamera = cam;
    _mainCameraTran = cam ? &cam->gameObject() : nullptr;
    _follow = _mainCameraTran ? _mainCameraTran->getComponent<FollowCamera2D>() : nullptr;
    _uiCameraTran = gameObject().find("UI Camera");
}

void CameraController::Reset() {
    _isActive = false;
    if (_follow) {
        _follow->RemoveAllFollowTargets(0);
        _follow->settings.bounds.reset();
    }
    _target = nullptr;
    _targetAlive.reset();
    _targetPosition = {0, 0};
    if (_mainCameraTran) _mainCameraTran->setPosition({0, 0});
    if (_follow) _follow->SetPosition({0, 0});
    if (_uiCameraTran) _uiCameraTran->setPosition({0, 0});
}

void CameraController::StartTargetFollowing(ke::GameObject* target) {
    if (!target) return;
    _target = target;
    _targetAlive = target->aliveToken();
    _targetPosition = target->position();
    if (_follow) _follow->AddFollowTarget(target, 1, 1, 0, {0, 0});
    _isActive = true;
}

void CameraController::DestroyTargetInfo() {
    _isActive = false;
    _targetPosition = {0, 0};
    _target = nullptr;
    _targetAlive.reset();
    if (_follow) _follow->RemoveAllFollowTargets(0);
}

void CameraController::Move(ke::GameObject* target, float duration, ke::Ease ease) {
    if (target) Move(target->position(), duration, ease);
}

void CameraController::Move(ke::Vec2 target, float duration, ke::Ease ease) {
    for (ke::GameObject* o : {_mainCameraTran, _uiCameraTran}) {
        if (!o) continue;
        auto& t = ke::Tweens::move(*o, target, duration);
        t.setEase(ease);
        ++_moves;
        _isMove = true;
        auto alive = aliveToken();
        t.onComplete([this, alive] {
            if (alive.expired()) return;
            if (--_moves <= 0) {
                _moves = 0;
                _isMove = false;
            }
        });
    }
}

ke::Task CameraController::AxisMove(bool horizontal, float target, Speed speed, ke::Ease ease) {
    float distance = horizontal ? GetDistanceX(target) : GetDistanceY(target);
    float duration = DecideMoveDuration(distance, speed);
    for (ke::GameObject* o : {_mainCameraTran, _uiCameraTran}) {
        if (!o) continue;
        auto& t = horizontal ? ke::Tweens::to<float>([o] { return o->position().x; },
                                                     [o](float x) { o->setPosition({x, o->position().y}); }, target, duration)
                             : ke::Tweens::to<float>([o] { return o->position().y; },
                                                     [o](float y) { o->setPosition({o->position().x, y}); }, target, duration);
        t.setEase(ease).setLink(o->aliveToken());
    }
    co_await ke::wait(duration);
}

ke::Task CameraController::MoveX(float x, Speed speed, ke::Ease ease) { return AxisMove(true, x, speed, ease); }
ke::Task CameraController::MoveY(float y, Speed speed, ke::Ease ease) { return AxisMove(false, y, speed, ease); }

void CameraController::SetPosition(ke::Vec2 pos) {
    if (_mainCameraTran) _mainCameraTran->setPosition(pos);
    if (_uiCameraTran) _uiCameraTran->setPosition(pos);
    if (_follow) {
        _follow->SetPosition(pos);
        _follow->MoveInstantly(pos);
    }
}

void CameraController::Shake(float duration, float strength, int vibrato, float randomness, bool fadeout) {
    MainCamera* cam = _mainCamera;
    if (!cam) return;
    ke::Tweens::shake([cam] { return cam->shakeOffset; }, [cam](ke::Vec2 v) { cam->shakeOffset = v; }, duration,
                      {strength, strength}, vibrato, randomness, false, fadeout)
        .onComplete([cam] { cam->shakeOffset = {0, 0}; })
        .setLink(cam->aliveToken());
}

void CameraController::SetRoomBounds(std::optional<ke::Rect> bounds) {
    if (_follow) _follow->settings.bounds = bounds;
}

void CameraController::SetFollowSettings(const FollowCamera2D::Settings& s) {
    if (_follow) _follow->settings = s;
}

void CameraController::fixedUpdate() {
    ke::GameObject* t = Target();
    if (!_isActive && !t) return;
    if (!t) return;
    _targetPosition = t->position();
    if (_uiCameraTran) _uiCameraTran->setPosition(_targetPosition);
}

// --- wiring --------------------------------------------------------------------------------------

void BuildCameraObjects(ke::Scene& master) {
    auto& cam = master.createObject("Main Camera");
    cam.addComponent<FollowCamera2D>();
    cam.addComponent<MainCamera>();
    auto& fit = cam.addComponent<CameraSizeUpdater>();
    fit._isAlwaysUpdate = true;  // desktop windows change shape
    auto& ctrl = master.createObject("CameraController");
    ctrl.addChild("UI Camera");
    ctrl.addComponent<CameraController>();
}

void RegisterCamera() {
    SceneRegistry::Get().masterExtras.push_back(BuildCameraObjects);
    auto& hooks = GameHooks::Get();
    hooks.startUpServices.push_back([] {
        if (auto* c = CameraController::Instance()) c->Initialize();
    });
    hooks.preTransition.push_back([] {
        if (auto* c = CameraController::InstanceIfPresent()) c->DestroyTargetInfo();
    });
    hooks.onCovered.push_back([] {
        if (auto* c = CameraController::InstanceIfPresent()) c->Reset();
    });
    StateDump::Get().Add("camera", [] {
        auto* c = CameraController::InstanceIfPresent();
        if (!c) return nlohmann::json(nullptr);
        ke::Vec2 p = c->Position();
        auto& rc = ke::Renderer::instance().camera();
        // What the picture shows (left, bottom, right, top), and whether all of it lies in the room.
        ke::Vec2 half = ke::Renderer::instance().viewSizeWorld() * 0.5f;
        ke::Rect view{rc.position.x - half.x, rc.position.y - half.y, 2 * half.x, 2 * half.y};
        nlohmann::json inside = nullptr;
        if (auto* f = c->Follow(); f && f->settings.bounds) {
            const ke::Rect& b = *f->settings.bounds;
            constexpr float e = 1e-3f;
            inside = view.x >= b.x - e && view.y >= b.y - e && view.x + view.w <= b.x + b.w + e && view.y + view.h <= b.y + b.h + e;
        }
        return nlohmann::json{{"position", {p.x, p.y}},
                              {"view", {view.x, view.y, view.x + view.w, view.y + view.h}},
                              {"viewInsideRoom", inside},
                              {"isActive", c->IsActive()},
                              {"isMove", c->IsMove()},
                              {"following", c->Target() ? c->Target()->name() : ""},
                              {"halfHeight", rc.halfHeight},
                              // the window and the part of it the world is drawn on, in pixels
                              {"window", {ke::Renderer::instance().windowWidth(), ke::Renderer::instance().windowHeight()}},
                              {"viewport", {ke::Renderer::instance().viewport().x, ke::Renderer::instance().viewport().y,
                                            ke::Renderer::instance().viewport().w, ke::Renderer::instance().viewport().h}}};
    });
}
