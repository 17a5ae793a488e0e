#pragma once
// The component bases of every manager: a run-once initialisation, and one instance per manager
// type, found on first use in the loaded scenes.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.hpp"
#include "engine/scene/Scene.hpp"

class BehaviourWithInit : public ke::Component {
public:
    // Runs Init() once per object; later calls do nothing.
    void InitIfNeeded() {
        if (_isInitialized) return;
        _isInitialized = true;
        Init();
    }
    bool IsInitialized() const { return _isInitialized; }

protected:
    virtual void Init() {}
    bool _isInitialized = false;
};

template <class T>
std::string ReadableTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(T).name();
    std::free(demangled);
    return name;
}

template <class T>
class SingletonBehaviour : public BehaviourWithInit {
public:
    // The registered instance; on first use it is looked up in the loaded scenes and initialised.
    // Logs "<Type> is nothing" and yields none when no such component exists.
    static T* Instance() {
        if (!_instance || s_alive.expired()) {
            _instance = ke::SceneManager::instance().findObjectOfType<T>();
            if (!_instance) {
                ke::Log::error(ReadableTypeName<T>() + " is nothing");
                return nullptr;
            }
            s_alive = _instance->aliveToken();
        }
        _instance->InitIfNeeded();
        return _instance;
    }
    // Instance without the error line, for code that may legitimately run before the manager exists.
    static T* InstanceIfPresent() {
        if (_instance && !s_alive.expired()) return Instance();
        return ke::SceneManager::instance().findObjectOfType<T>() ? Instance() : nullptr;
    }

    // The creation step: a second component of the same type is reported (and kept).
    void awake() override {
        if (_instance && !s_alive.expired() && _instance != static_cast<T*>(this)) {
            ke::Log::error(ReadableTypeName<T>() + " is duplicated");
            return;
        }
        // Registered now; initialised the first time someone asks for it.
        _instance = static_cast<T*>(this);
        s_alive = this->aliveToken();
    }

protected:
    static inline T* _instance = nullptr;

private:
    static inline ke::AliveToken s_alive;
};
