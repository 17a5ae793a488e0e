#pragma once
// What a room's map puts on its objects beyond their kind, fitted when the room is built:
// - colliders with a name: an object of that name under "Colliders", switched by SetCollider;
// - solid props (`Solid`): a collider on the prop, gone when the prop is hidden;
// - effect props (`Effect` "Once" / "Loop"): start hidden; a once-effect hides itself at its end;
// - lights: the room's darkness (`AmbientLight`), lights on props, characters and markers
//   (`Light`), a light carried by the player (`PlayerLight`), all switched and tweened by name.
// In a dark room the player and the search spots keep a faint light of their own, so the figure
// and what can be searched stay readable on a small screen.
#include "engine/light/Light2D.hpp"
#include "engine/scene/GameObject.hpp"

struct RoomMap;
struct RoomLight;

// After BuildRoom has made the characters, props and search spots under `room`.
void FitRoomToolkit(ke::GameObject& room, const RoomMap& map);

// The light of a dark room that is not from a source. Lives on the room object.
class RoomLighting : public ke::Component {
public:
    static constexpr const char* PLAYER_LIGHT = "_playerLight";
    // Below this room light, the player and the search spots get their faint own light.
    static constexpr float READABLE_BELOW = 0.35f;

    // The room's darkness, made on first use (a room lit at 1 draws nothing).
    ke::GlobalLight2D& Global();
    bool IsDark() const { return _global && _global->intensity < READABLE_BELOW; }
    void TweenAmbient(float intensity, float seconds);

    void lateUpdate() override;

private:
    ke::GlobalLight2D* _global = nullptr;
    ke::TweenHandle _tween;
    // the faint lights of readability
    ke::GameObject* _playerGlow = nullptr;
    std::vector<std::pair<ke::GameObject*, ke::AliveToken>> _spotGlows;
    friend void FitRoomToolkit(ke::GameObject&, const RoomMap&);
};

// A light that stands where the room's player stands (the carried torch), whoever the player is.
class FollowPlayer : public ke::Component {
public:
    ke::Vec2 offset{0, 0.5f};
    void lateUpdate() override;
};

// Puts a light of the map's description on an object.
ke::Light2D& AddLight(ke::GameObject& object, const RoomLight& light);
