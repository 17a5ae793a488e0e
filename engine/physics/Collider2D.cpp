#include "engine/physics/Collider2D.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/PhysicsWorld.hpp"

namespace ke {

namespace {

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float signedArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

constexpr float MIN_AREA = 1e-4f;  // smaller pieces are dropped (Box2D cannot take them)

// Removes repeated and collinear points.
std::vector<Vec2> cleaned(std::vector<Vec2> p) {
    bool changed = true;
    while (changed && p.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            if ((b - a).lengthSquared() < 1e-8f || std::fabs(cross(a, b, c)) < 1e-7f) {
                p.erase(p.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    return p;
}

bool isConvex(const std::vector<Vec2>& p) {
    for (size_t i = 0; i < p.size(); ++i)
        if (cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) <= 0) return false;
    return true;
}

bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& polygon) {
    std::vector<std::vector<Vec2>> out;
    std::vector<Vec2> p = polygon;
    if (p.size() >= 2 && p.front() == p.back()) p.pop_back();  // closed rings from map files
    if (signedArea(p) < 0) std::reverse(p.begin(), p.end());
    p = cleaned(std::move(p));
    if (p.size() < 3 || signedArea(p) < MIN_AREA) return out;
    if (isConvex(p)) {
        // A fan of pieces of at most 8 points around the first one.
        for (size_t i = 1; i + 1 < p.size(); i += 6) {
            std::vector<Vec2> piece{p[0]};
            for (size_t j = i; j < std::min(p.size(), i + 7); ++j) piece.push_back(p[j]);
            if (piece.size() >= 3 && signedArea(piece) >= MIN_AREA) out.push_back(std::move(piece));
        }
        return out;
    }
    // Ear clipping into triangles.
    std::vector<Vec2> ring = p;
    while (ring.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            size_t ia = (i + ring.size() - 1) % ring.size(), ic = (i + 1) % ring.size();
            Vec2 a = ring[ia], b = ring[i], c = ring[ic];
            if (cross(a, b, c) <= 0) continue;  // reflex corner
            bool empty = true;
            for (size_t j = 0; j < ring.size() && empty; ++j)
                if (j != ia && j != i && j != ic && insideTriangle(ring[j], a, b, c)) empty = false;
            if (!empty) continue;
            if (cross(a, b, c) / 2 >= MIN_AREA) out.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // not a simple polygon: keep what was cut
    }
    if (ring.size() == 3 && signedArea(ring) >= MIN_AREA) out.push_back(ring);
    return out;
}

Rect Collider2D::bounds() const {
    std::vector<Shape> shapes;
    buildShapes(shapes);
    Vec2 s = gameObject().lossyScale();
    s = {std::fabs(s.x), std::fabs(s.y)};
    Vec2 pos = gameObject().position();
    float inf = std::numeric_limits<float>::infinity();
    float x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    auto grow = [&](Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    };
    for (auto& sh : shapes) {
        if (sh.kind == Shape::Circle) {
            Vec2 c{pos.x + sh.center.x * s.x, pos.y + sh.center.y * s.y};
            float r = sh.radius * std::max(s.x, s.y);
            grow({c.x - r, c.y - r});
            grow({c.x + r, c.y + r});
        } else {
            for (Vec2 p : sh.points) grow({pos.x + p.x * s.x, pos.y + p.y * s.y});
        }
    }
    if (x0 > x1) return {pos.x, pos.y, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

static Collider2D::Shape boxShape(Vec2 center, Vec2 size) {
    Collider2D::Shape s;
    s.kind = Collider2D::Shape::Polygon;
    float hx = size.x / 2, hy = size.y / 2;
    s.points = {{center.x - hx, center.y - hy}, {center.x + hx, center.y - hy}, {center.x + hx, center.y + hy},
                {center.x - hx, center.y + hy}};
    return s;
}

static Collider2D::Shape circleShape(Vec2 center, float r) {
    Collider2D::Shape s;
    s.kind = Collider2D::Shape::Circle;
    s.center = center;
    s.radius = r;
    return s;
}

void BoxCollider2D::buildShapes(std::vector<Shape>& out) const {
    if (size.x > 0 && size.y > 0) out.push_back(boxShape(offset, size));
}

void CircleCollider2D::buildShapes(std::vector<Shape>& out) const {
    if (radius > 0) out.push_back(circleShape(offset, radius));
}

void CapsuleCollider2D::buildShapes(std::vector<Shape>& out) const {
    if (size.x <= 0 || size.y <= 0) return;
    bool vertical = direction == CapsuleDirection::Vertical;
    float across = vertical ? size.x : size.y, along = vertical ? size.y : size.x;
    float r = across / 2;
    if (along <= across) {
        out.push_back(circleShape(offset, r));
        return;
    }
    float half = (along - across) / 2;  // from the centre to each end circle's centre
    Vec2 axis = vertical ? Vec2{0, 1} : Vec2{1, 0};
    out.push_back(boxShape(offset, vertical ? Vec2{across, along - across} : Vec2{along - across, across}));
    out.push_back(circleShape(offset + axis * half, r));
    out.push_back(circleShape(offset - axis * half, r));
}

void ShapesCollider2D::addRect(Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    _shapes.push_back(boxShape(r.center(), {r.w, r.h}));
    ++_version;
}

void ShapesCollider2D::addPolygon(const std::vector<Vec2>& points) {
    for (auto& piece : convexPieces(points)) {
        Shape s;
        s.kind = Shape::Polygon;
        s.points = std::move(piece);
        _shapes.push_back(std::move(s));
    }
    ++_version;
}

void ShapesCollider2D::addPolyline(const std::vector<Vec2>& points) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        if ((points[i + 1] - points[i]).lengthSquared() < 1e-8f) continue;
        Shape s;
        s.kind = Shape::Edge;
        s.points = {points[i], points[i + 1]};
        _shapes.push_back(std::move(s));
    }
    ++_version;
}

void ShapesCollider2D::addCircle(Vec2 center, float radius) {
    if (radius <= 0) return;
    _shapes.push_back(circleShape(center, radius));
    ++_version;
}

void ShapesCollider2D::clearShapes() {
    _shapes.clear();
    ++_version;
}

void ShapesCollider2D::buildShapes(std::vector<Shape>& out) const {
    for (const Shape& s : _shapes) {
        Shape moved = s;
        for (Vec2& p : moved.points) p += offset;
        moved.center += offset;
        out.push_back(std::move(moved));
    }
}

ShapesCollider2D& addStaticColliders(GameObject& object, const std::vector<Rect>& rects,
                                     const std::vector<std::vector<Vec2>>& polygons, std::string tag,
                                     const std::vector<std::vector<Vec2>>& polylines) {
    auto& c = object.addComponent<ShapesCollider2D>();
    c.tag = std::move(tag);
    for (const Rect& r : rects) c.addRect(r);
    for (const auto& p : polygons) c.addPolygon(p);
    for (const auto& p : polylines) c.addPolyline(p);
    return c;
}

}  // namespace ke
