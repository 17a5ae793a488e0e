#pragma once
// 2D colliders as components. A collider belongs to the nearest body on its object or an ancestor
// (so hit boxes on children move with the character); with no body it is a static collider that
// follows its object when the object is moved.
//
// Switching a collider off (setEnabled(false), or its object going inactive) takes it out of the
// world at the next step or query: trigger areas it was in get their exit call then. A destroyed
// collider delivers its exits at once, to the other side only.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/scene/GameObject.hpp"

class b2Body;
class b2Fixture;

namespace ke {

class Rigidbody2D;

class Collider2D : public Component {
public:
    ~Collider2D() override;

    Vec2 offset;             // from the object's position, in units (scaled with the object)
    bool isTrigger = false;  // a trigger area reports overlaps and blocks nothing
    std::string tag;         // "Player", "PlayerHit", "NPC"...
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    float friction = 0;
    float restitution = 0;
    float density = 1;

    bool compareTag(std::string_view t) const { return tag == t; }
    // The body this collider moves with, or null for a static collider. Valid after a step or query.
    Rigidbody2D* attachedRigidbody() const { return _owner; }
    // Whether the collider is in the world now (as of the last step or query).
    bool inWorld() const { return !_fixtures.empty(); }
    // World-space bounding box of the shapes as the object stands now.
    Rect bounds() const;
    uint32_t id() const { return _id; }

    void awake() override;
    void onDestroy() override;

    // A shape in the object's units before scale, relative to the object's position (offset included).
    struct Shape {
        enum Kind { Circle, Polygon, Edge } kind = Polygon;
        Vec2 center;                // circles
        float radius = 0;           // circles
        std::vector<Vec2> points;   // polygons: convex, counter-clockwise, at most 8; edges: the two ends
    };
    virtual void buildShapes(std::vector<Shape>& out) const = 0;

protected:
    // A few numbers that describe the shape: when they change the fixtures are rebuilt.
    virtual std::array<float, 4> shapeKey() const = 0;

private:
    friend class PhysicsWorld;
    uint32_t _id = 0;
    bool _registered = false;
    std::vector<b2Fixture*> _fixtures;
    b2Body* _fixtureBody = nullptr;  // the body the fixtures are on
    b2Body* _ownBody = nullptr;      // a static body of our own when no Rigidbody2D owns us
    Rigidbody2D* _owner = nullptr;
    uint64_t _ownerVersion = ~0ull;
    GameObject* _ownerParentSeen = nullptr;
    struct BuildKey {
        std::array<float, 4> shape{};
        Vec2 rel, scale, offset;
        bool trigger = false;
        uint16_t category = 0, mask = 0;
        float friction = 0, restitution = 0, density = 0;
        bool operator==(const BuildKey&) const = default;
    } _built;
    Vec2 _ownBodyPos;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1, 1};
    BoxCollider2D() = default;
    explicit BoxCollider2D(Vec2 s, Vec2 off = {}) : size(s) { offset = off; }
    void buildShapes(std::vector<Shape>& out) const override;

protected:
    std::array<float, 4> shapeKey() const override { return {size.x, size.y, 0, 0}; }
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    CircleCollider2D() = default;
    explicit CircleCollider2D(float r, Vec2 off = {}) : radius(r) { offset = off; }
    void buildShapes(std::vector<Shape>& out) const override;

protected:
    std::array<float, 4> shapeKey() const override { return {radius, 0, 0, 0}; }
};

enum class CapsuleDirection { Vertical, Horizontal };

// A capsule: a box with a half circle on each end (on the long axis). When the long side is not
// longer than the short one it is a circle.
class CapsuleCollider2D : public Collider2D {
public:
    Vec2 size{0.5f, 1};
    CapsuleDirection direction = CapsuleDirection::Vertical;
    CapsuleCollider2D() = default;
    CapsuleCollider2D(Vec2 s, CapsuleDirection d, Vec2 off = {}) : size(s), direction(d) { offset = off; }
    void buildShapes(std::vector<Shape>& out) const override;

protected:
    std::array<float, 4> shapeKey() const override {
        return {size.x, size.y, direction == CapsuleDirection::Vertical ? 0.f : 1.f, 0};
    }
};

// Walls and obstacles of a map: any number of rectangles and polygons (concave ones are cut into
// triangles), in units relative to the object. Static unless a body owns it.
class ShapesCollider2D : public Collider2D {
public:
    void addRect(Rect r);  // x, y = bottom-left
    void addPolygon(const std::vector<Vec2>& points);  // either winding; convex or not
    void addPolyline(const std::vector<Vec2>& points);  // an open line of thin wall segments
    void addCircle(Vec2 center, float radius);
    void clearShapes();
    size_t shapeCount() const { return _shapes.size(); }
    void buildShapes(std::vector<Shape>& out) const override;

protected:
    std::array<float, 4> shapeKey() const override { return {static_cast<float>(_version), 0, 0, 0}; }

private:
    std::vector<Shape> _shapes;
    uint32_t _version = 0;
};

// Makes the static walls of a room on `object`: one collider holding every rectangle and polygon
// (and open polylines, if given), in units relative to the object (absolute when it stands at 0, 0).
ShapesCollider2D& addStaticColliders(GameObject& object, const std::vector<Rect>& rects,
                                     const std::vector<std::vector<Vec2>>& polygons, std::string tag = {},
                                     const std::vector<std::vector<Vec2>>& polylines = {});

// Cuts a simple polygon (either winding) into convex pieces of at most 8 points each, counter-clockwise.
// Degenerate pieces are dropped.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& polygon);

}  // namespace ke
