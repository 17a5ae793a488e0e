#include "engine/scene/Scene.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"

namespace ke {

Scene::~Scene() = default;

GameObject& Scene::createObject(std::string name) {
    _roots.push_back(std::make_unique<GameObject>(std::move(name), this));
    return *_roots.back();
}

GameObject* Scene::find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : _roots) {
        if (r->destroyed() || r->name() != head) continue;
        if (slash == std::string_view::npos) return r.get();
        if (auto* f = r->find(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

GameObject* Scene::findDeep(std::string_view name) const {
    for (auto& r : _roots) {
        if (r->destroyed()) continue;
        if (r->name() == name) return r.get();
        if (auto* f = r->findDeep(name)) return f;
    }
    return nullptr;
}

SceneManager& SceneManager::instance() {
    static SceneManager manager;
    return manager;
}

void SceneManager::registerScene(const std::string& name, SceneBuilder builder) { _builders[name] = std::move(builder); }

std::vector<std::string> SceneManager::registeredScenes() const {
    std::vector<std::string> out;
    for (auto& [name, b] : _builders) out.push_back(name);
    return out;
}

std::shared_ptr<const bool> SceneManager::loadAdditive(const std::string& name) {
    auto done = std::make_shared<bool>(false);
    if (!_builders.count(name)) {
        Log::error("Scene '" + name + "' couldn't be loaded because it is not in the build");
        return done;
    }
    _pending.push_back({name, done, Time::frameCount()});
    return done;
}

void SceneManager::unload(const std::string& name) {
    for (auto& s : _scenes)
        if (s->_name == name) s->_unloading = true;
}

bool SceneManager::isLoaded(const std::string& name) const {
    return std::any_of(_scenes.begin(), _scenes.end(), [&](auto& s) { return s->_name == name && !s->_unloading; });
}

Scene* SceneManager::scene(const std::string& name) const {
    for (auto& s : _scenes)
        if (s->_name == name && !s->_unloading) return s.get();
    return nullptr;
}

std::vector<std::string> SceneManager::loadedNames() const {
    std::vector<std::string> out;
    for (auto& s : _scenes)
        if (!s->_unloading) out.push_back(s->_name);
    return out;
}

void SceneManager::setActiveScene(const std::string& name) {
    if (!isLoaded(name)) {
        Log::error("SetActiveScene: scene '" + name + "' is not loaded");
        return;
    }
    _active = name;
}

GameObject* SceneManager::findObject(std::string_view nameOrPath) const {
    for (auto& s : _scenes) {
        if (s->_unloading) continue;
        if (auto* o = s->find(nameOrPath)) return o;
    }
    if (nameOrPath.find('/') == std::string_view::npos)
        for (auto& s : _scenes)
            if (!s->_unloading)
                if (auto* o = s->findDeep(nameOrPath)) return o;
    return nullptr;
}

void SceneManager::processLoads() {
    // A load requested in one frame completes at the start of the next, like an asynchronous load.
    std::vector<PendingLoad> ready;
    std::erase_if(_pending, [&](PendingLoad& p) {
        if (p.requestFrame >= Time::frameCount()) return false;
        ready.push_back(std::move(p));
        return true;
    });
    for (auto& p : ready) {
        _scenes.push_back(std::make_unique<Scene>(p.name));
        Scene& s = *_scenes.back();
        _builders[p.name](s);
        *p.done = true;
    }
}

template <class F>
void SceneManager::forEachActiveComponent(F&& f) {
    std::vector<Component*> snapshot;
    std::vector<GameObject*> stack;
    for (auto& s : _scenes) {
        if (s->_unloading) continue;
        for (auto it = s->_roots.rbegin(); it != s->_roots.rend(); ++it) stack.push_back(it->get());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->_active || o->_destroyed) continue;
            for (auto& c : o->_components)
                if (c->_enabled) snapshot.push_back(c.get());
            for (auto it = o->_children.rbegin(); it != o->_children.rend(); ++it) stack.push_back(it->get());
        }
    }
    for (Component* c : snapshot)
        if (c->isActiveAndEnabled() && !c->gameObject().scene()->_unloading) f(*c);
}

void SceneManager::fixedUpdate() {
    forEachActiveComponent([](Component& c) {
        if (c._started) c.fixedUpdate();
    });
}

void SceneManager::update() {
    forEachActiveComponent([](Component& c) {
        if (!c._started) {
            c._started = true;
            c.start();
        }
        c.update();
    });
    forEachActiveComponent([](Component& c) { c._tasks.step(); });
}

void SceneManager::lateUpdate() {
    forEachActiveComponent([](Component& c) {
        if (c._started) c.lateUpdate();
    });
}

void SceneManager::endOfFrame() {
    // Destroy marked objects (depth first), then whole scenes being unloaded.
    std::function<void(std::vector<std::unique_ptr<GameObject>>&)> sweep = [&](auto& list) {
        for (auto& o : list) {
            if (o->_destroyed) o->callOnDestroy();
            else sweep(o->_children);
        }
        std::erase_if(list, [](auto& o) { return o->_destroyed; });
    };
    for (auto& s : _scenes) sweep(s->_roots);
    for (auto& s : _scenes)
        if (s->_unloading)
            for (auto& r : s->_roots) r->callOnDestroy();
    std::erase_if(_scenes, [](auto& s) { return s->_unloading; });
    if (!_active.empty() && !isLoaded(_active)) _active.clear();
}

void SceneManager::clearAll() {
    for (auto& s : _scenes) s->_unloading = true;
    _pending.clear();
    endOfFrame();
    _active.clear();
}

}  // namespace ke
