#pragma once
// A loaded scene to put bodies in, and a listener that records what it hears, step by step.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/scene/Scene.hpp"

namespace ke::test {

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        auto& sm = SceneManager::instance();
        sm.clearAll();
        PhysicsWorld::instance().reset();
        Time::reset();
        sm.registerScene("PhysicsRoom", [](Scene&) {});
        sm.loadAdditive("PhysicsRoom");
        Time::advanceFrame(Time::FIXED_STEP);
        sm.processLoads();
        scene = sm.scene("PhysicsRoom");
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override {
        SceneManager::instance().clearAll();
        PhysicsWorld::instance().reset();
    }
    static void step(int n = 1) {
        for (int i = 0; i < n; ++i) PhysicsWorld::instance().step(static_cast<float>(Time::FIXED_STEP));
    }
    Scene* scene = nullptr;
};

struct Heard {
    std::string what;   // "enter", "stay", "exit" (triggers) or "hit", "touch", "part" (collisions)
    std::string other;  // the other collider's object
    uint64_t step;
    bool operator==(const Heard&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Heard& h) {
        return os << h.what << " " << h.other << " @" << h.step;
    }
};

class Recorder : public Component, public TriggerListener, public CollisionListener {
public:
    std::vector<Heard> heard;
    std::vector<Heard>* sink = &heard;  // point elsewhere to read it after the object is gone
    void onTriggerEnter2D(Collider2D& o) override { add("enter", o); }
    void onTriggerStay2D(Collider2D& o) override { add("stay", o); }
    void onTriggerExit2D(Collider2D& o) override { add("exit", o); }
    void onCollisionEnter2D(Collider2D& o) override { add("hit", o); }
    void onCollisionStay2D(Collider2D& o) override { add("touch", o); }
    void onCollisionExit2D(Collider2D& o) override { add("part", o); }
    int count(const std::string& what) const {
        int n = 0;
        for (auto& h : heard) n += h.what == what;
        return n;
    }

private:
    void add(const char* what, Collider2D& o) {
        sink->push_back({what, o.gameObject().name(), PhysicsWorld::instance().stepCount()});
    }
};

}  // namespace ke::test
