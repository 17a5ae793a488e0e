#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Task.hpp"
#include "engine/core/Time.hpp"
#include "engine/scene/Scene.hpp"

using namespace ke;

namespace {
void frame() { Time::advanceFrame(Time::FIXED_STEP); }

template <class F>
concept CanWaitUntil = requires(F&& f) { until(std::forward<F>(f)); };

Task child(std::vector<std::string>& log) {
    log.push_back("child start");
    co_await nextFrame();
    log.push_back("child end");
}

Task parent(std::vector<std::string>& log) {
    log.push_back("parent start");
    co_await child(log);
    log.push_back("parent after child");
    co_await wait(0.5);
    log.push_back("parent after wait");
}

struct Owner : Component {
    std::vector<std::string>* log = nullptr;
    Task run() {
        for (;;) {
            co_await nextFrame();
            log->push_back("tick");
        }
    }
};
}  // namespace

TEST(Task, RunsToFirstWaitAtOnceThenInOrder) {
    Time::reset();
    std::vector<std::string> log;
    TaskList tasks;
    tasks.start(parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
    frame();
    tasks.step();
    // The child finishes and the parent goes on in the same frame.
    EXPECT_EQ(log.back(), "parent after child");
    int frames = 0;
    while (!tasks.empty() && frames < 100) {
        frame();
        tasks.step();
        ++frames;
    }
    EXPECT_EQ(log.back(), "parent after wait");
    EXPECT_EQ(frames, 30);  // half a second at 60 frames a second
}

TEST(Task, WaitZeroAndUntilTiming) {
    Time::reset();
    int stage = 0;
    bool flag = false;
    auto seq = [&]() -> Task {
        co_await ke::wait(0.0);  // still waits for the next frame
        stage = 1;
        co_await until([&] { return flag; });
        stage = 2;
        co_await until([] { return true; });  // already true: no frame passes
        stage = 3;
    };
    TaskList tasks;
    tasks.start(seq());
    EXPECT_EQ(stage, 0);
    frame();
    tasks.step();
    EXPECT_EQ(stage, 1);
    frame();
    tasks.step();
    EXPECT_EQ(stage, 1);
    flag = true;
    frame();
    tasks.step();
    EXPECT_EQ(stage, 3);
    EXPECT_TRUE(tasks.empty());
}

// A condition holding copies goes into the wait by name and is released once, when the sequence
// ends; written in the co_await itself such a condition is refused (GCC 12 would free it twice).
TEST(Task, UntilTakesAConditionWithCopiesByNameAndReleasesItOnce) {
    auto holding = [s = std::string(64, 'x'), p = std::make_shared<int>(0)] { return !s.empty() && *p; };
    using Holding = decltype(holding);
    auto referring = [&holding] { return holding(); };
    static_assert(!CanWaitUntil<Holding>);                  // written in the co_await
    static_assert(!CanWaitUntil<std::function<bool()>>);
    static_assert(CanWaitUntil<Holding&>);                  // by name
    static_assert(CanWaitUntil<std::function<bool()>&>);
    static_assert(CanWaitUntil<decltype(referring)>);       // references only

    Time::reset();
    auto flag = std::make_shared<bool>(false);
    bool after = false;
    auto seq = [&]() -> Task {
        auto ready = [flag, name = std::string(64, 'n')] { return *flag && !name.empty(); };
        co_await until(ready);
        after = true;
    };
    TaskList tasks;
    tasks.start(seq());
    frame();
    tasks.step();
    EXPECT_FALSE(after);
    EXPECT_EQ(flag.use_count(), 3);  // ours, the named condition's, the wait's copy
    *flag = true;
    frame();
    tasks.step();
    EXPECT_TRUE(after);
    EXPECT_TRUE(tasks.empty());
    EXPECT_EQ(flag.use_count(), 1);
}

TEST(Task, DestroyingTheOwnerCancelsItsSequences) {
    Time::reset();
    auto& sm = SceneManager::instance();
    std::vector<std::string> log;
    sm.registerScene("TaskScene", [&](Scene& s) {
        auto& o = s.createObject("Owner").addComponent<Owner>();
        o.log = &log;
        o.startTask(o.run());
    });
    sm.loadAdditive("TaskScene");
    frame();
    sm.processLoads();
    for (int i = 0; i < 3; ++i) {
        frame();
        sm.processLoads();
        sm.update();
        sm.endOfFrame();
    }
    size_t ticks = log.size();
    EXPECT_GE(ticks, 2u);
    sm.unload("TaskScene");
    sm.endOfFrame();
    for (int i = 0; i < 3; ++i) {
        frame();
        sm.update();
        sm.endOfFrame();
    }
    EXPECT_EQ(log.size(), ticks);  // nothing ran after the owner went
    EXPECT_FALSE(sm.isLoaded("TaskScene"));
}

TEST(Task, ExceptionInASequenceIsLoggedAndDropped) {
    Time::reset();
    auto bad = []() -> Task {
        co_await nextFrame();
        throw std::runtime_error("boom");
    };
    TaskList tasks;
    tasks.start(bad());
    frame();
    EXPECT_NO_THROW(tasks.step());
    EXPECT_TRUE(tasks.empty());
}

TEST(Task, ASequenceMayStartOthersOnItsOwnListWhileItRuns) {
    Time::reset();
    TaskList tasks;
    int started = 0, finished = 0;
    std::function<Task(int)> spawner = [&](int depth) -> Task {
        co_await nextFrame();
        // Enough new sequences to make the list grow (and move) under this one.
        for (int i = 0; i < 64; ++i) {
            ++started;
            tasks.start([](int& done) -> Task {
                co_await nextFrame();
                ++done;
            }(finished));
        }
        if (depth > 0) tasks.start(spawner(depth - 1));
        // ...and end in that same step, while the list has moved.
    };
    tasks.start(spawner(2));
    for (int i = 0; i < 20 && !tasks.empty(); ++i) {
        frame();
        tasks.step();
    }
    EXPECT_TRUE(tasks.empty());
    EXPECT_EQ(started, 192);
    EXPECT_EQ(finished, 192);
}
