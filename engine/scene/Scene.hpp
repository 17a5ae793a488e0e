#pragma once
// A scene: a named set of root objects. Scenes are loaded additively and unloaded by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.hpp"

namespace ke {

class Scene {
public:
    explicit Scene(std::string name) : _name(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return _name; }
    GameObject& createObject(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return _roots; }
    // Root by name or path from a root ("Characters/Hero"). Null when absent.
    GameObject* find(std::string_view path) const;
    GameObject* findDeep(std::string_view name) const;
    template <class T>
    void collect(std::vector<T*>& out) const {
        for (auto& r : _roots) r->getComponentsInChildren<T>(out);
    }
    bool unloading() const { return _unloading; }

private:
    friend class SceneManager;
    friend class GameObject;
    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
    bool _unloading = false;
};

// Builds a scene's contents when it loads (from code, a map, or both).
using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    static SceneManager& instance();

    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return _builders.count(name) > 0; }
    // Takes a scene out of the build and hands back its builder (tests of a build that lacks one).
    SceneBuilder unregisterScene(const std::string& name) {
        auto node = _builders.extract(name);
        return node ? std::move(node.mapped()) : SceneBuilder{};
    }
    std::vector<std::string> registeredScenes() const;

    // Starts loading a scene beside the loaded ones. The returned flag turns true when the scene is
    // loaded (on a later frame, as a real asynchronous load would). An unknown name logs an error
    // and never completes.
    std::shared_ptr<const bool> loadAdditive(const std::string& name);
    // Starts unloading: the scene's objects are destroyed at the end of the frame.
    void unload(const std::string& name);
    bool isLoaded(const std::string& name) const;
    Scene* scene(const std::string& name) const;
    std::vector<std::string> loadedNames() const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }

    void setActiveScene(const std::string& name);
    const std::string& activeScene() const { return _active; }

    template <class T>
    T* findObjectOfType() const {
        for (auto& s : _scenes) {
            if (s->_unloading) continue;
            std::vector<T*> found;
            s->collect(found);
            for (T* t : found)
                if (!t->gameObject().destroyed()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto& s : _scenes)
            if (!s->_unloading) s->collect(out);
        return out;
    }
    GameObject* findObject(std::string_view nameOrPath) const;

    // Frame loop.
    void processLoads();   // start of frame: finishes pending loads
    void fixedUpdate();
    void update();         // updates, then sequences
    void lateUpdate();
    void endOfFrame();     // destroys what was marked and unloads scenes
    void clearAll();       // unloads every scene at once (shutdown, tests)

private:
    struct PendingLoad {
        std::string name;
        std::shared_ptr<bool> done;
        uint64_t requestFrame;
    };
    template <class F>
    void forEachActiveComponent(F&& f);

    std::map<std::string, SceneBuilder> _builders;
    std::vector<std::unique_ptr<Scene>> _scenes;
    std::vector<PendingLoad> _pending;
    std::string _active;
};

}  // namespace ke
