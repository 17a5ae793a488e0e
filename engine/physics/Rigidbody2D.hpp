#pragma once
// A 2D physics body on a scene object. The body's position is the object's world position: the world
// reads it before each step (so moving the object teleports the body) and writes it back after.
// Rotation is not simulated (top-down figures); colliders on the object and on its children that have
// no body of their own move with it.
#include <cstdint>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

class b2Body;

namespace ke {

enum class BodyType { Static, Kinematic, Dynamic };

class Rigidbody2D : public Component {
public:
    explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : _type(type) {}
    ~Rigidbody2D() override;

    BodyType bodyType() const { return _type; }
    void setBodyType(BodyType t) { _type = t; }

    // Linear velocity in units per second. Setting it wakes a sleeping body (even to zero), as a
    // character that keeps steering should stay awake.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);

    bool fixedRotation() const { return _fixedRotation; }
    void setFixedRotation(bool f);

    // Sleep: a sleeping body does not move and its trigger contacts are kept but not reported as
    // staying until it wakes. A body falls asleep by itself after resting a while when allowed.
    void sleep();
    void wakeUp();
    bool isAwake() const;
    bool isSleeping() const { return !isAwake(); }
    bool sleepingAllowed() const { return _sleepingAllowed; }
    void setSleepingAllowed(bool allowed);

    // A body that is not simulated (or disabled, or on an inactive object) takes no part in the world:
    // no collisions, no triggers; its colliders count as gone.
    bool simulated() const { return _simulated; }
    void setSimulated(bool s) { _simulated = s; }

    float linearDamping = 0;  // per second
    float mass() const;       // from the colliders' density, 0 before the first step

    b2Body* box2dBody() const { return _body; }

    void awake() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    BodyType _type;
    bool _fixedRotation = true;
    bool _sleepingAllowed = true;
    bool _simulated = true;
    b2Body* _body = nullptr;
    Vec2 _pendingVelocity;
    bool _pendingAwake = true;
    Vec2 _lastSynced;  // the object's position when the world last wrote or read it
    bool _registered = false;
};

}  // namespace ke
