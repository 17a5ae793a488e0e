#pragma once
// Scene objects: named, active or inactive, with children, a transform and components.
// Objects belong to a Scene; destruction is deferred to the end of the frame so that a sequence
// can safely destroy the object that owns it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Task.hpp"

namespace ke {

class GameObject;
class Scene;

// A liveness token: tweens and callbacks hold a weak reference and stop when it expires.
using AliveToken = std::weak_ptr<const void>;

class Component {
public:
    virtual ~Component() = default;
    GameObject& gameObject() const { return *_gameObject; }
    bool enabled() const { return _enabled; }
    void setEnabled(bool e) { _enabled = e; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    AliveToken aliveToken() const { return _alive; }

    // Starts a step sequence owned by this component: it stops when the component goes.
    bool startTask(Task task) { return _tasks.start(std::move(task)); }
    void stopAllTasks() { _tasks.clear(); }
    TaskList& tasks() { return _tasks; }

    // Life cycle, called by the scene manager.
    virtual void awake() {}        // when the component is added
    virtual void start() {}        // before its first update
    virtual void update() {}       // every frame
    virtual void fixedUpdate() {}  // every fixed step
    virtual void lateUpdate() {}   // every frame, after all updates and sequences
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class SceneManager;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _started = false;
    TaskList _tasks;
    std::shared_ptr<const void> _alive = std::make_shared<int>(0);
};

struct Transform {
    Vec2 localPosition;
    float localZ = 0;
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
};

class GameObject {
public:
    GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {}
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return _name; }
    void setName(std::string n) { _name = std::move(n); }
    Scene* scene() const { return _scene; }
    GameObject* parent() const { return _parent; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return _children; }

    bool activeSelf() const { return _active; }
    bool activeInHierarchy() const;
    void setActive(bool active) { _active = active; }

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    Vec2 position() const;  // world position
    void setPosition(Vec2 world);
    Vec2 localPosition() const { return _transform.localPosition; }
    void setLocalPosition(Vec2 p) { _transform.localPosition = p; }
    Vec2 lossyScale() const;
    float worldRotation() const;

    GameObject& addChild(std::string name);
    // Moves an existing object (and its subtree) under this one.
    void adopt(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> detach(GameObject& child);
    // Child by name, or by path of names ("HitCollisions/Up"). Null when absent.
    GameObject* find(std::string_view path) const;
    // First descendant (depth first) of that name.
    GameObject* findDeep(std::string_view name) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        c->_gameObject = this;
        _components.push_back(std::move(c));
        ref.awake();
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->getComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : _children) ch->getComponentsInChildren<T>(out);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

    // Marks the object for destruction at the end of the frame.
    void destroy();
    bool destroyed() const { return _destroyed; }
    AliveToken aliveToken() const { return _alive; }

private:
    friend class Scene;
    friend class SceneManager;
    void callOnDestroy();

    std::string _name;
    Scene* _scene;
    GameObject* _parent = nullptr;
    bool _active = true;
    bool _destroyed = false;
    Transform _transform;
    std::vector<std::unique_ptr<GameObject>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::shared_ptr<const void> _alive = std::make_shared<int>(0);
};

}  // namespace ke
