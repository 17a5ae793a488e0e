#include "engine/physics/PhysicsWorld.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/scene/Scene.hpp"

namespace ke {

namespace {

bool s_worldAlive = false;  // false once the process-wide world is gone (static destruction)

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        default: return b2_dynamicBody;
    }
}

// Marked for destruction (itself or an ancestor) or in a scene being unloaded: gets no more calls.
bool doomed(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->destroyed()) return true;
    return o.scene() && o.scene()->unloading();
}

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

bool filtersPass(const b2Fixture* a, const b2Fixture* b) {
    const b2Filter& fa = a->GetFilterData();
    const b2Filter& fb = b->GetFilterData();
    return (fa.maskBits & fb.categoryBits) != 0 && (fa.categoryBits & fb.maskBits) != 0;
}

bool fixturesOverlap(const b2Fixture* a, const b2Fixture* b) {
    const b2Shape* sa = a->GetShape();
    const b2Shape* sb = b->GetShape();
    const b2Transform& ta = a->GetBody()->GetTransform();
    const b2Transform& tb = b->GetBody()->GetTransform();
    for (int32 i = 0; i < sa->GetChildCount(); ++i)
        for (int32 j = 0; j < sb->GetChildCount(); ++j)
            if (b2TestOverlap(a->GetAABB(i), b->GetAABB(j)) && b2TestOverlap(sa, i, sb, j, ta, tb)) return true;
    return false;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

}  // namespace

// ---- Rigidbody2D -------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() {
    if (_registered && s_worldAlive) PhysicsWorld::instance().removeBody(*this);
}

void Rigidbody2D::awake() { PhysicsWorld::instance().addBody(*this); }

void Rigidbody2D::onDestroy() {
    if (_registered) PhysicsWorld::instance().removeBody(*this);
}

Vec2 Rigidbody2D::velocity() const { return _body ? fromB2(_body->GetLinearVelocity()) : _pendingVelocity; }

void Rigidbody2D::setVelocity(Vec2 v) {
    if (_body) {
        if (_body->GetType() == b2_staticBody) return;
        _body->SetLinearVelocity(toB2(v));
        _body->SetAwake(true);
    } else {
        _pendingVelocity = v;
        _pendingAwake = true;
    }
}

void Rigidbody2D::setFixedRotation(bool f) {
    _fixedRotation = f;
    if (_body) _body->SetFixedRotation(f);
}

void Rigidbody2D::sleep() {
    if (_body) _body->SetAwake(false);
    else {
        _pendingAwake = false;
        _pendingVelocity = {};
    }
}

void Rigidbody2D::wakeUp() {
    if (_body) _body->SetAwake(true);
    else _pendingAwake = true;
}

bool Rigidbody2D::isAwake() const { return _body ? _body->IsAwake() : _pendingAwake; }

void Rigidbody2D::setSleepingAllowed(bool allowed) {
    _sleepingAllowed = allowed;
    if (_body) _body->SetSleepingAllowed(allowed);
}

float Rigidbody2D::mass() const { return _body ? _body->GetMass() : 0.0f; }

// ---- Collider2D --------------------------------------------------------------------------------

Collider2D::~Collider2D() {
    if (_registered && s_worldAlive) PhysicsWorld::instance().removeCollider(*this, false);
}

void Collider2D::awake() { PhysicsWorld::instance().addCollider(*this); }

void Collider2D::onDestroy() {
    if (_registered) PhysicsWorld::instance().removeCollider(*this, true);
}

// ---- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::instance() {
    static PhysicsWorld world;
    return world;
}

PhysicsWorld::PhysicsWorld() : _world(std::make_unique<b2World>(b2Vec2(0, 0))) { s_worldAlive = true; }

PhysicsWorld::~PhysicsWorld() {
    s_worldAlive = false;
    reset();
}

void PhysicsWorld::reset() {
    for (Rigidbody2D* rb : _bodies) {
        rb->_body = nullptr;
        rb->_registered = false;
    }
    for (Collider2D* c : _colliders) {
        c->_fixtures.clear();
        c->_fixtureBody = c->_ownBody = nullptr;
        c->_owner = nullptr;
        c->_registered = false;
    }
    _bodies.clear();
    _colliders.clear();
    _byId.clear();
    _pairs.clear();
    _scratch.clear();
    _world = std::make_unique<b2World>(b2Vec2(0, 0));
    _nextId = 1;
    _steps = 0;
    ++_bodyVersion;
}

size_t PhysicsWorld::bodyCount() const { return static_cast<size_t>(_world->GetBodyCount()); }

void PhysicsWorld::addBody(Rigidbody2D& rb) {
    _bodies.push_back(&rb);
    rb._registered = true;
    ++_bodyVersion;
}

void PhysicsWorld::removeBody(Rigidbody2D& rb) {
    std::erase(_bodies, &rb);
    rb._registered = false;
    ++_bodyVersion;
    for (Collider2D* c : _colliders)
        if (c->_owner == &rb) c->_owner = nullptr;
    if (!rb._body) return;
    // The body takes its fixtures with it; colliders on it rebuild elsewhere or report their exits.
    for (Collider2D* c : _colliders)
        if (c->_fixtureBody == rb._body) {
            c->_fixtures.clear();
            c->_fixtureBody = nullptr;
        }
    _world->DestroyBody(rb._body);
    rb._body = nullptr;
}

void PhysicsWorld::addCollider(Collider2D& c) {
    c._id = _nextId++;
    c._registered = true;
    _colliders.push_back(&c);
    _byId[c._id] = &c;
}

void PhysicsWorld::removeCollider(Collider2D& c, bool notify) {
    if (!c._registered || !s_worldAlive) return;
    // Pairs of this collider end now; the other side hears of it unless it is going too.
    std::vector<Pair> ended;
    std::erase_if(_pairs, [&](const Pair& p) {
        bool mine = static_cast<uint32_t>(p.key >> 32) == c._id || static_cast<uint32_t>(p.key) == c._id;
        if (mine) ended.push_back(p);
        return mine;
    });
    if (notify)
        for (const Pair& p : ended) {
            uint32_t a = static_cast<uint32_t>(p.key >> 32), b = static_cast<uint32_t>(p.key);
            Collider2D* other = colliderById(a == c._id ? b : a);
            if (other && !doomed(other->gameObject())) deliver(*other, c, p.trigger, Phase::Exit);
        }
    destroyFixtures(c);
    if (c._ownBody) {
        _world->DestroyBody(c._ownBody);
        c._ownBody = nullptr;
    }
    std::erase(_colliders, &c);
    _byId.erase(c._id);
    c._registered = false;
    c._owner = nullptr;
}

Collider2D* PhysicsWorld::colliderById(uint32_t id) const {
    auto it = _byId.find(id);
    return it == _byId.end() ? nullptr : it->second;
}

void PhysicsWorld::destroyFixtures(Collider2D& c) {
    if (c._fixtureBody)
        for (b2Fixture* f : c._fixtures) c._fixtureBody->DestroyFixture(f);
    c._fixtures.clear();
    c._fixtureBody = nullptr;
}

Rigidbody2D* PhysicsWorld::findOwner(Collider2D& c) {
    GameObject* parent = c.gameObject().parent();
    if (c._ownerVersion == _bodyVersion && c._ownerParentSeen == parent) return c._owner;
    c._owner = nullptr;
    for (GameObject* o = &c.gameObject(); o; o = o->parent())
        if (auto* rb = o->getComponent<Rigidbody2D>(); rb && rb->_registered) {
            c._owner = rb;
            break;
        }
    c._ownerVersion = _bodyVersion;
    c._ownerParentSeen = parent;
    return c._owner;
}

void PhysicsWorld::syncBody(Rigidbody2D& rb) {
    bool want = rb.isActiveAndEnabled() && rb._simulated;
    GameObject& obj = rb.gameObject();
    if (!rb._body) {
        if (!want) return;
        b2BodyDef def;
        def.type = toB2(rb._type);
        Vec2 p = obj.position();
        def.position = toB2(p);
        def.fixedRotation = rb._fixedRotation;
        def.allowSleep = rb._sleepingAllowed;
        def.awake = rb._pendingAwake;
        def.linearVelocity = toB2(rb._pendingVelocity);
        def.linearDamping = rb.linearDamping;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
        rb._body = _world->CreateBody(&def);
        rb._lastSynced = p;
        return;
    }
    b2Body* body = rb._body;
    if (body->IsEnabled() != want) body->SetEnabled(want);
    if (!want) return;
    if (body->GetType() != toB2(rb._type)) body->SetType(toB2(rb._type));
    if (body->GetLinearDamping() != rb.linearDamping) body->SetLinearDamping(rb.linearDamping);
    Vec2 p = obj.position();
    if (!(p == rb._lastSynced)) {  // moved by a script or a tween: the body goes there
        body->SetTransform(toB2(p), 0);
        rb._lastSynced = p;
    }
}

void PhysicsWorld::syncCollider(Collider2D& c) {
    Rigidbody2D* owner = findOwner(c);
    bool want = c.isActiveAndEnabled();
    if (owner && !owner->_body) want = false;  // a body that never took part yet
    if (!want) {
        destroyFixtures(c);
        return;
    }
    GameObject& obj = c.gameObject();
    Vec2 pos = obj.position();
    b2Body* body;
    Collider2D::BuildKey key;
    if (owner) {
        if (c._ownBody) {
            destroyFixtures(c);
            _world->DestroyBody(c._ownBody);
            c._ownBody = nullptr;
        }
        body = owner->_body;
        key.rel = &owner->gameObject() == &obj ? Vec2{} : pos - owner->gameObject().position();
    } else {
        if (!c._ownBody) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position = toB2(pos);
            c._ownBody = _world->CreateBody(&def);
            c._ownBodyPos = pos;
        } else if (!(pos == c._ownBodyPos)) {
            c._ownBody->SetTransform(toB2(pos), 0);
            c._ownBodyPos = pos;
        }
        body = c._ownBody;
    }
    Vec2 s = obj.lossyScale();
    key.scale = {std::fabs(s.x), std::fabs(s.y)};
    key.shape = c.shapeKey();
    key.offset = c.offset;
    key.trigger = c.isTrigger;
    key.category = c.categoryBits;
    key.mask = c.maskBits;
    key.friction = c.friction;
    key.restitution = c.restitution;
    key.density = c.density;
    // Offsets of child colliders come from subtracting positions and wobble in the last bits as the
    // body moves: only a real change rebuilds.
    if (c._fixtureBody == body && std::fabs(key.rel.x - c._built.rel.x) < 1e-4f && std::fabs(key.rel.y - c._built.rel.y) < 1e-4f) {
        key.rel = c._built.rel;
        if (key == c._built) return;
    }

    destroyFixtures(c);
    std::vector<Collider2D::Shape> shapes;
    c.buildShapes(shapes);
    b2FixtureDef def;
    def.density = c.density;
    def.friction = c.friction;
    def.restitution = c.restitution;
    def.isSensor = c.isTrigger;
    def.filter.categoryBits = c.categoryBits;
    def.filter.maskBits = c.maskBits;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    auto place = [&](Vec2 p) { return b2Vec2(key.rel.x + p.x * key.scale.x, key.rel.y + p.y * key.scale.y); };
    for (const auto& sh : shapes) {
        if (sh.kind == Collider2D::Shape::Circle) {
            b2CircleShape circle;
            circle.m_p = place(sh.center);
            circle.m_radius = sh.radius * std::max(key.scale.x, key.scale.y);
            if (circle.m_radius <= b2_linearSlop) continue;
            def.shape = &circle;
            c._fixtures.push_back(body->CreateFixture(&def));
        } else if (sh.kind == Collider2D::Shape::Edge) {
            if (sh.points.size() != 2) continue;
            b2EdgeShape edge;
            edge.SetTwoSided(place(sh.points[0]), place(sh.points[1]));
            if ((edge.m_vertex2 - edge.m_vertex1).LengthSquared() <= b2_linearSlop * b2_linearSlop) continue;
            def.shape = &edge;
            c._fixtures.push_back(body->CreateFixture(&def));
        } else {
            if (sh.points.size() < 3 || sh.points.size() > b2_maxPolygonVertices) continue;
            b2Vec2 pts[b2_maxPolygonVertices];
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (size_t i = 0; i < sh.points.size(); ++i) {
                pts[i] = place(sh.points[i]);
                x0 = std::min(x0, pts[i].x);
                x1 = std::max(x1, pts[i].x);
                y0 = std::min(y0, pts[i].y);
                y1 = std::max(y1, pts[i].y);
            }
            if (x1 - x0 < 4 * b2_linearSlop || y1 - y0 < 4 * b2_linearSlop) continue;  // too thin for Box2D
            b2PolygonShape poly;
            poly.Set(pts, static_cast<int32>(sh.points.size()));
            def.shape = &poly;
            c._fixtures.push_back(body->CreateFixture(&def));
        }
    }
    c._fixtureBody = body;
    c._built = key;
}

void PhysicsWorld::sync() {
    // Snapshots: a body or collider may register while we look at them (no one goes: destruction
    // waits for the end of the frame).
    for (size_t i = 0; i < _bodies.size(); ++i) syncBody(*_bodies[i]);
    for (size_t i = 0; i < _colliders.size(); ++i) syncCollider(*_colliders[i]);
}

void PhysicsWorld::step(float dt) {
    if (_inStep) return;
    _inStep = true;
    sync();
    _world->Step(dt, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    writeBack();
    ++_steps;
    reportContacts();
    _inStep = false;
}

void PhysicsWorld::writeBack() {
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody || !b->IsAwake()) continue;
        GameObject& obj = rb->gameObject();
        obj.setPosition(fromB2(b->GetPosition()));
        rb->_lastSynced = obj.position();
    }
}

void PhysicsWorld::reportContacts() {
    _scratch.clear();
    struct Found {
        uint64_t key;
        bool trigger, awake;
    };
    std::vector<Found> found;
    auto consider = [&](b2Fixture* fa, b2Fixture* fb, bool touching) {
        if (!touching) return;
        Collider2D* ca = colliderOf(fa);
        Collider2D* cb = colliderOf(fb);
        if (!ca || !cb || ca == cb) return;
        bool awake = fa->GetBody()->IsAwake() || fb->GetBody()->IsAwake();
        found.push_back({pairKey(ca->_id, cb->_id), fa->IsSensor() || fb->IsSensor(), awake});
    };
    // Box2D keeps contacts for pairs where at least one body is dynamic. Trigger overlaps are tested
    // on the positions after the step (Box2D's own flag lags a step behind).
    for (b2Contact* k = _world->GetContactList(); k; k = k->GetNext()) {
        b2Fixture* fa = k->GetFixtureA();
        b2Fixture* fb = k->GetFixtureB();
        bool sensor = fa->IsSensor() || fb->IsSensor();
        int32 ia = k->GetChildIndexA(), ib = k->GetChildIndexB();
        // Fixture boxes are tight and current after the step: most candidates end there, cheaply.
        bool touching = sensor ? b2TestOverlap(fa->GetAABB(ia), fb->GetAABB(ib)) &&
                                     b2TestOverlap(fa->GetShape(), ia, fb->GetShape(), ib, fa->GetBody()->GetTransform(),
                                                   fb->GetBody()->GetTransform())
                               : k->IsTouching();
        consider(fa, fb, touching);
    }
    // Kinematic bodies still set off trigger areas that are static or kinematic (a walking figure
    // entering an area), which Box2D does not pair: look those up in the broad phase.
    struct KinematicQuery : b2QueryCallback {
        b2Fixture* self = nullptr;
        std::vector<b2Fixture*> hits;
        bool ReportFixture(b2Fixture* f) override {
            b2Body* b = f->GetBody();
            if (b == self->GetBody() || b->GetType() == b2_dynamicBody) return true;
            if (!self->IsSensor() && !f->IsSensor()) return true;
            if (filtersPass(self, f) && fixturesOverlap(self, f)) hits.push_back(f);
            return true;
        }
    } query;
    for (Rigidbody2D* rb : _bodies) {
        b2Body* b = rb->_body;
        if (!b || !b->IsEnabled() || b->GetType() != b2_kinematicBody) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            query.self = f;
            query.hits.clear();
            for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) _world->QueryAABB(&query, f->GetAABB(i));
            for (b2Fixture* h : query.hits) {
                consider(f, h, true);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
    std::vector<bool> awakeOf;
    for (const Found& f : found) {
        if (!_scratch.empty() && _scratch.back().key == f.key) {
            if (f.awake) awakeOf.back() = true;
            continue;
        }
        _scratch.push_back({f.key, f.trigger});
        awakeOf.push_back(f.awake);
    }

    struct Event {
        Phase phase;
        uint64_t key;
        bool trigger;
    };
    std::vector<Event> exits, enters, stays;
    size_t i = 0, j = 0;
    while (i < _pairs.size() || j < _scratch.size()) {
        if (j == _scratch.size() || (i < _pairs.size() && _pairs[i].key < _scratch[j].key)) {
            exits.push_back({Phase::Exit, _pairs[i].key, _pairs[i].trigger});
            ++i;
        } else if (i == _pairs.size() || _scratch[j].key < _pairs[i].key) {
            enters.push_back({Phase::Enter, _scratch[j].key, _scratch[j].trigger});
            ++j;
        } else {
            if (awakeOf[j]) stays.push_back({Phase::Stay, _scratch[j].key, _scratch[j].trigger});
            ++i;
            ++j;
        }
    }
    _pairs.swap(_scratch);

    for (auto* list : {&exits, &enters, &stays})
        for (const Event& e : *list) {
            // Look both up again: a call before this one may have removed either.
            Collider2D* a = colliderById(static_cast<uint32_t>(e.key >> 32));
            Collider2D* b = colliderById(static_cast<uint32_t>(e.key));
            if (!a || !b) continue;
            deliver(*a, *b, e.trigger, e.phase);
            a = colliderById(static_cast<uint32_t>(e.key >> 32));
            b = colliderById(static_cast<uint32_t>(e.key));
            if (!a || !b) continue;
            deliver(*b, *a, e.trigger, e.phase);
        }
}

void PhysicsWorld::deliver(Collider2D& self, Collider2D& other, bool trigger, Phase phase) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (self._owner && &self._owner->gameObject() != targets[0]) targets[1] = &self._owner->gameObject();
    uint32_t otherId = other._id;
    for (GameObject* obj : targets) {
        if (!obj || doomed(*obj)) continue;
        std::vector<Component*> comps;
        for (auto& c : obj->components()) comps.push_back(c.get());
        for (Component* comp : comps) {
            if (!comp->enabled()) continue;
            if (phase != Phase::Exit && !obj->activeInHierarchy()) continue;
            if (colliderById(otherId) != &other) return;  // removed by an earlier call
            if (trigger) {
                auto* l = dynamic_cast<TriggerListener*>(comp);
                if (!l) continue;
                if (phase == Phase::Enter) l->onTriggerEnter2D(other);
                else if (phase == Phase::Stay) l->onTriggerStay2D(other);
                else l->onTriggerExit2D(other);
            } else {
                auto* l = dynamic_cast<CollisionListener*>(comp);
                if (!l) continue;
                if (phase == Phase::Enter) l->onCollisionEnter2D(other);
                else if (phase == Phase::Stay) l->onCollisionStay2D(other);
                else l->onCollisionExit2D(other);
            }
        }
    }
}

// ---- Queries -----------------------------------------------------------------------------------

namespace {

struct CollectQuery : b2QueryCallback {
    bool includeTriggers;
    uint16_t mask;
    std::function<bool(b2Fixture*)> test;
    std::vector<Collider2D*> out;
    bool ReportFixture(b2Fixture* f) override {
        if (!includeTriggers && f->IsSensor()) return true;
        if ((f->GetFilterData().categoryBits & mask) == 0) return true;
        if (!f->GetBody()->IsEnabled()) return true;
        Collider2D* c = colliderOf(f);
        if (!c || std::find(out.begin(), out.end(), c) != out.end()) return true;
        if (test(f)) out.push_back(c);
        return true;
    }
};

void sortById(std::vector<Collider2D*>& v) {
    std::sort(v.begin(), v.end(), [](Collider2D* a, Collider2D* b) { return a->id() < b->id(); });
}

}  // namespace

std::vector<Collider2D*> PhysicsWorld::overlapPointAll(Vec2 p, bool includeTriggers, uint16_t mask) {
    syncForQuery();
    CollectQuery q;
    q.includeTriggers = includeTriggers;
    q.mask = mask;
    b2Vec2 bp = toB2(p);
    q.test = [&](b2Fixture* f) { return f->TestPoint(bp); };
    b2AABB box;
    box.lowerBound = bp - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = bp + b2Vec2(1e-4f, 1e-4f);
    _world->QueryAABB(&q, box);
    sortById(q.out);
    return q.out;
}

Collider2D* PhysicsWorld::overlapPoint(Vec2 p, bool includeTriggers, uint16_t mask) {
    auto all = overlapPointAll(p, includeTriggers, mask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> PhysicsWorld::overlapBox(Vec2 center, Vec2 size, bool includeTriggers, uint16_t mask) {
    syncForQuery();
    if (size.x <= 0 || size.y <= 0) return {};
    b2PolygonShape box;
    box.SetAsBox(size.x / 2, size.y / 2);
    b2Transform xf(toB2(center), b2Rot(0));
    CollectQuery q;
    q.includeTriggers = includeTriggers;
    q.mask = mask;
    q.test = [&](b2Fixture* f) {
        const b2Shape* s = f->GetShape();
        for (int32 i = 0; i < s->GetChildCount(); ++i)
            if (b2TestOverlap(&box, 0, s, i, xf, f->GetBody()->GetTransform())) return true;
        return false;
    };
    b2AABB aabb;
    aabb.lowerBound = toB2(center - size / 2);
    aabb.upperBound = toB2(center + size / 2);
    _world->QueryAABB(&q, aabb);
    sortById(q.out);
    return q.out;
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, bool includeTriggers, uint16_t mask) {
    syncForQuery();
    RaycastHit2D hit;
    Vec2 d = direction.normalized();
    if (distance <= 0 || d.lengthSquared() == 0) return hit;
    struct Cast : b2RayCastCallback {
        bool includeTriggers;
        uint16_t mask;
        RaycastHit2D* hit;
        float best = 2;
        float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
            if (!includeTriggers && f->IsSensor()) return -1;
            if ((f->GetFilterData().categoryBits & mask) == 0) return -1;
            Collider2D* c = colliderOf(f);
            if (!c) return -1;
            // Equal fractions: the lower id wins, so the answer does not hang on tree order.
            if (fraction < best || (fraction == best && hit->collider && c->id() < hit->collider->id())) {
                best = fraction;
                hit->collider = c;
                hit->point = fromB2(point);
                hit->normal = fromB2(normal);
            }
            return fraction;
        }
    } cast;
    cast.includeTriggers = includeTriggers;
    cast.mask = mask;
    cast.hit = &hit;
    b2Vec2 p1 = toB2(origin), p2 = toB2(origin + d * distance);
    _world->RayCast(&cast, p1, p2);
    if (hit) hit.distance = cast.best * distance;
    return hit;
}

}  // namespace ke
