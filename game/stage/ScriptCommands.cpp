/*
 * Runs the dialogue commands shared by all scripts and passes other names on as handler calls.
 */
#include "game/stage/ScriptCommands.hpp"

#include <cstdlib>

#include "engine/core/Log.hpp"
#include "game/audio/AudioManager.hpp"

bool RunScriptCommand(ke::Component& owner, const ke::dialogue::Command& c, std::function<void()>& done,
                      const CallScriptHandler& call, const char* whose) {
    if (c.name == "run") {
        HandlerArgs words(c.args.empty() ? c.args.end() : c.args.begin() + 1, c.args.end());
        // `done` goes in as a copy, because the failure branch still has to call it so that the
        // dialogue moves on.
        if (c.args.empty() || !call(c.args[0], words, done)) {
            ke::Log::error("dialogue: <<" + c.text + ">>: the " + whose + " has no such handler");
            done();
        }
        return true;
    }
    if (c.name == "wait") {
        double seconds = c.args.empty() ? 0 : std::atof(c.args[0].c_str());
        // Seconds and `done` are parameters, not captures: a coroutine keeps its parameters in its
        // own frame, while captures would die with the temporary lambda.
        owner.startTask([](double s, std::function<void()> d) -> ke::Task {
            co_await ke::wait(s);
            d();
        }(seconds, std::move(done)));
        return true;
    }
    if (c.name == "se" || c.name == "PlaySE") {
        if (!c.args.empty())
            if (auto* audio = AudioManager::InstanceIfPresent()) audio->PlaySE(c.args[0]);
        done();
        return true;
    }
    // A handler named like the command (`<<細い木の棒を手に入れる>>`).
    return call(c.name, c.args, done);
}
