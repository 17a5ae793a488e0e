#pragma once
// The 2D physics world: one per process, no gravity, stepped at the fixed rate by the frame loop
// right after the components' fixed updates:
//
//     SceneManager::instance().fixedUpdate();
//     PhysicsWorld::instance().step(Time::FIXED_STEP);
//
// Each step: bodies and colliders are brought in line with their objects (created, switched on or
// off, moved where scripts put them), the world advances, moving bodies write their positions back to
// their objects, then trigger and collision calls go out: exits first, then enters, then stays, each
// once per step per pair of colliders. Calls go to every enabled listener component on each collider's
// object (and on its body's object when that is another one), with the other collider as argument.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"

class b2World;

namespace ke {

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerStay2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}
};

class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void onCollisionEnter2D(Collider2D& /*other*/) {}
    virtual void onCollisionStay2D(Collider2D& /*other*/) {}
    virtual void onCollisionExit2D(Collider2D& /*other*/) {}
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    explicit operator bool() const { return collider != nullptr; }
};

class PhysicsWorld {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    static PhysicsWorld& instance();
    ~PhysicsWorld();

    void step(float dt);
    uint64_t stepCount() const { return _steps; }
    // Drops every body and pair and starts an empty world (tests; clear the scenes first).
    void reset();

    // Queries see the objects where they stand now. Triggers are included unless told otherwise.
    Collider2D* overlapPoint(Vec2 p, bool includeTriggers = true, uint16_t mask = 0xFFFF);
    std::vector<Collider2D*> overlapPointAll(Vec2 p, bool includeTriggers = true, uint16_t mask = 0xFFFF);
    std::vector<Collider2D*> overlapBox(Vec2 center, Vec2 size, bool includeTriggers = true, uint16_t mask = 0xFFFF);
    // The first collider along the ray (triggers skipped by default); a ray starting inside a shape
    // does not hit that shape.
    RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance, bool includeTriggers = false,
                         uint16_t mask = 0xFFFF);

    // Each query first brings the world in line with the objects (a few microseconds in a busy room).
    // Many queries in a row with nothing moving between them can share one: while a QueryBatch
    // lives, queries skip that.
    class QueryBatch {
    public:
        explicit QueryBatch(PhysicsWorld& w) : _w(w) {
            _w.sync();
            ++_w._batchDepth;
        }
        ~QueryBatch() { --_w._batchDepth; }
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;

    private:
        PhysicsWorld& _w;
    };

    // Counters (tests, benchmarks).
    size_t bodyCount() const;
    size_t colliderCount() const { return _colliders.size(); }
    size_t activePairCount() const { return _pairs.size(); }

    b2World& box2d() { return *_world; }

    // Brings bodies and colliders in line with their objects (done by step and by the queries).
    void sync();

private:
    friend class Rigidbody2D;
    friend class Collider2D;
    PhysicsWorld();

    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c, bool notify);

    void syncBody(Rigidbody2D& rb);
    void syncCollider(Collider2D& c);
    void destroyFixtures(Collider2D& c);
    Rigidbody2D* findOwner(Collider2D& c);
    void writeBack();
    void reportContacts();
    Collider2D* colliderById(uint32_t id) const;

    enum class Phase { Enter, Stay, Exit };
    void deliver(Collider2D& self, Collider2D& other, bool trigger, Phase phase);

    std::unique_ptr<b2World> _world;
    std::vector<Rigidbody2D*> _bodies;
    std::vector<Collider2D*> _colliders;
    std::unordered_map<uint32_t, Collider2D*> _byId;
    uint32_t _nextId = 1;
    uint64_t _bodyVersion = 0;  // changes when a body comes or goes: colliders look for their owner again
    uint64_t _steps = 0;

    // Pairs in contact after the last step: key = (smaller id << 32) | larger id, sorted.
    struct Pair {
        uint64_t key;
        bool trigger;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    std::vector<Pair> _pairs, _scratch;
    bool _inStep = false;
    int _batchDepth = 0;
    void syncForQuery() {
        if (_batchDepth == 0) sync();
    }
};

}  // namespace ke
