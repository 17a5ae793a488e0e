#include "engine/scene/GameObject.hpp"

#include <cmath>

#include "engine/scene/Scene.hpp"

namespace ke {

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_active || o->_destroyed) return false;
    return true;
}

Vec2 GameObject::position() const {
    if (!_parent) return _transform.localPosition;
    Vec2 ps = _parent->lossyScale();
    float rot = _parent->worldRotation() * 3.14159265358979f / 180.0f;
    Vec2 p{_transform.localPosition.x * ps.x, _transform.localPosition.y * ps.y};
    Vec2 r{p.x * std::cos(rot) - p.y * std::sin(rot), p.x * std::sin(rot) + p.y * std::cos(rot)};
    return _parent->position() + r;
}

void GameObject::setPosition(Vec2 world) {
    if (!_parent) {
        _transform.localPosition = world;
        return;
    }
    Vec2 d = world - _parent->position();
    float rot = -_parent->worldRotation() * 3.14159265358979f / 180.0f;
    Vec2 r{d.x * std::cos(rot) - d.y * std::sin(rot), d.x * std::sin(rot) + d.y * std::cos(rot)};
    Vec2 ps = _parent->lossyScale();
    _transform.localPosition = {ps.x != 0 ? r.x / ps.x : 0, ps.y != 0 ? r.y / ps.y : 0};
}

Vec2 GameObject::lossyScale() const {
    Vec2 s = _transform.localScale;
    if (_parent) {
        Vec2 p = _parent->lossyScale();
        s = {s.x * p.x, s.y * p.y};
    }
    return s;
}

float GameObject::worldRotation() const {
    return _transform.localRotation + (_parent ? _parent->worldRotation() : 0.0f);
}

GameObject& GameObject::addChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name), _scene);
    child->_parent = this;
    _children.push_back(std::move(child));
    return *_children.back();
}

void GameObject::adopt(std::unique_ptr<GameObject> child) {
    child->_parent = this;
    child->_scene = _scene;
    _children.push_back(std::move(child));
}

std::unique_ptr<GameObject> GameObject::detach(GameObject& child) {
    for (auto it = _children.begin(); it != _children.end(); ++it) {
        if (it->get() == &child) {
            auto out = std::move(*it);
            _children.erase(it);
            out->_parent = nullptr;
            return out;
        }
    }
    return nullptr;
}

GameObject* GameObject::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& c : _children) {
        if (c->_destroyed || c->_name != head) continue;
        if (slash == std::string_view::npos) return c.get();
        if (auto* f = c->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* GameObject::findDeep(std::string_view name) const {
    for (auto& c : _children) {
        if (c->_destroyed) continue;
        if (c->_name == name) return c.get();
        if (auto* f = c->findDeep(name)) return f;
    }
    return nullptr;
}

void GameObject::destroy() { _destroyed = true; }

void GameObject::callOnDestroy() {
    for (auto& ch : _children) ch->callOnDestroy();
    for (auto& c : _components) {
        c->_tasks.clear();
        c->onDestroy();
    }
}

}  // namespace ke
