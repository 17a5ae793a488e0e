/*
 * Small helpers that the watched scenes call in place of talking to the managers themselves. The
 * camera, audio and event managers are optional here and skipped when absent, while PlayerManager
 * and TransitionManager must exist by the time CutTo runs. The two overlays are built by one
 * routine and differ in frame, tint and the component that is added on top.
 */
#include "game/story/prologue/Prologue.hpp"

#include "engine/gfx/Atlas.hpp"
#include "engine/scene/GameObject.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Effects.hpp"
#include "game/characters/Npc.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/stage/StageCommands.hpp"

namespace Prologue {

void Balloon(Npc* who, Emotion type, bool sound) {
    if (who) FigureEmotion(*who, type, sound);
}

void CutTo(const char* scene, ke::Vec2 arrival, CharacterDirection facing, float musicFade, float duration, float interval) {
    if (auto* audio = AudioManager::InstanceIfPresent()) audio->StopBGM(musicFade);
    if (auto* em = EventManager::InstanceIfPresent()) em->SetIsDuringEvent(false);
    // The arrival place is stored before the transition is started, so it is already set when the
    // next scene loads.
    PlayerManager::Instance()->SetInitialPlace(arrival, facing);
    TransitionManager::Instance()->FadeInTransition(scene, duration, interval);
}

void CameraAt(const ke::GameObject* point) {
    auto* cam = CameraController::InstanceIfPresent();
    if (!cam || !point) return;
    // Following ends first; a camera still tied to a target could be pulled away from the point
    // again.
    cam->StopTargetFollowing();
    cam->SetPosition(point->position());
}

void CameraTo(const ke::GameObject* point, float seconds) {
    // Glides from wherever the camera is now, so a CameraAt beforehand fixes the start of the
    // move. Unlike CameraAt it makes no call to stop the following.
    if (auto* cam = CameraController::InstanceIfPresent(); cam && point) cam->Move(point->position(), seconds, ke::Ease::OutSine);
}

namespace {
ke::GameObject& Overlay(ke::GameObject& effects, const char* name, const char* frame, ke::Color tint) {
    auto& o = effects.addChild(name);
    auto& layer = o.addComponent<MaterialLayer>();
    // Each overlay gets a material of its own, so changing one does not touch the other.
    layer.material = std::make_shared<SharedMaterial>();
    // A null frame means no picture: the sunlight passes none and is left with its tint alone.
    layer.frame = frame ? ke::Atlases::findFrame(frame) : nullptr;
    layer.tint = tint;
    return o;
}
}  // namespace

ke::GameObject& AddFog(ke::GameObject& effects) {
    // See-through and under the room's objects: the people, the doors and whatever can be
    // searched stand clear of the mist.
    auto& o = Overlay(effects, "_smoke", "smoke", {0.92f, 0.93f, 0.97f, 0.7f});
    o.getComponent<MaterialLayer>()->behindObjects = true;
    o.addComponent<Smoke>();
    // The fog is handed back inactive; the caller has to activate it when the scene wants it.
    o.setActive(false);
    return o;
}

ke::GameObject& AddSunlight(ke::GameObject& effects) {
    auto& o = Overlay(effects, "_sunLight", nullptr, {1.0f, 0.9f, 0.55f, 0.14f});
    o.addComponent<SunLight>();
    return o;
}

}  // namespace Prologue
