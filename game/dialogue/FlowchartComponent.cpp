#include "game/dialogue/FlowchartComponent.hpp"

#include "engine/core/Log.hpp"
#include "engine/dialogue/Parser.hpp"
#include "game/core/Assets.hpp"
#include "game/dialogue/DialogueFunctions.hpp"
#include "game/dialogue/DialogueView.hpp"

ke::dialogue::ParseOptions FlowchartComponent::ScriptOptions() {
    ke::dialogue::ParseOptions options;
    options.functions = &DialogueFunctions();
    return options;
}

bool FlowchartComponent::Load(const std::string& sceneName) {
    auto path = Assets::Find("dialogue/" + sceneName + ".yarn");
    auto result = ke::dialogue::parseFile(path, ScriptOptions());
    if (!result) {
        ke::Log::error("dialogue " + path.string() + " refused:\n" + result.errorText());
        return false;
    }
    _flowchart.setProgram(result.program);
    return true;
}

bool FlowchartComponent::LoadSource(const std::string& source, const std::string& fileName) {
    auto result = ke::dialogue::parse(source, fileName, ScriptOptions());
    if (!result) {
        ke::Log::error("dialogue " + fileName + " refused:\n" + result.errorText());
        return false;
    }
    _flowchart.setProgram(result.program);
    return true;
}

bool FlowchartComponent::ExecuteBlock(const std::string& name) {
    if (!_flowchart.program() || !_flowchart.hasBlock(name)) {
        ke::Log::error("Flowchart: no block named " + name);
        return false;
    }
    _waiting = Waiting::Nothing;
    ++_serial;
    bool ok = _flowchart.execute(name);
    Pump();
    return ok;
}

void FlowchartComponent::StopAllBlocks() {
    _flowchart.stop();
    _waiting = Waiting::Nothing;
    ++_serial;
    if (auto* v = DialogueView::Current()) v->HideDialogs();
}

void FlowchartComponent::update() { Pump(); }

// Hands what the flowchart waits on to the dialogs or the room, once per wait.
void FlowchartComponent::Pump() {
    for (int guard = 0; guard < 1000; ++guard) {
        if (_waiting != Waiting::Nothing) return;
        auto* view = DialogueView::Current();
        int serial = ++_serial;
        switch (_flowchart.state()) {
            case ke::dialogue::Flowchart::State::Idle:
                if (view) view->HideDialogs();
                return;
            case ke::dialogue::Flowchart::State::Line:
                if (!view) {
                    _flowchart.advance();
                    continue;
                }
                _waiting = Waiting::Line;
                view->ShowLine(_flowchart.line(), [this, serial, token = aliveToken()] {
                    if (token.expired() || serial != _serial || _waiting != Waiting::Line) return;
                    _waiting = Waiting::Nothing;
                    _flowchart.advance();
                });
                return;
            case ke::dialogue::Flowchart::State::Options: {
                if (!view) {
                    auto& opts = _flowchart.options();
                    size_t pick = 0;
                    while (pick < opts.size() && !opts[pick].available) ++pick;
                    if (pick == opts.size()) {
                        _flowchart.stop();
                        return;
                    }
                    _flowchart.choose(pick);
                    continue;
                }
                _waiting = Waiting::Options;
                view->ShowOptions(_flowchart.options(), [this, serial, token = aliveToken()](size_t i) {
                    if (token.expired() || serial != _serial || _waiting != Waiting::Options) return;
                    _waiting = Waiting::Nothing;
                    _flowchart.choose(i);
                });
                return;
            }
            case ke::dialogue::Flowchart::State::Command: {
                const auto cmd = _flowchart.command();
                _waiting = Waiting::Command;
                auto done = [this, serial, token = aliveToken()] {
                    if (token.expired() || serial != _serial || _waiting != Waiting::Command) return;
                    _waiting = Waiting::Nothing;
                    _flowchart.advance();
                    Pump();
                };
                auto shared = SharedCommands().find(cmd.name);
                bool handled = (shared != SharedCommands().end() && shared->second(cmd, done)) ||
                               (_commands && _commands(cmd, done));
                if (!handled) {
                    ke::Log::error("dialogue: unknown command <<" + cmd.text + ">> in block " + cmd.block + " (line " +
                                   std::to_string(cmd.sourceLine) + ")");
                    if (_waiting == Waiting::Command && serial == _serial) {
                        _waiting = Waiting::Nothing;
                        _flowchart.advance();
                        continue;
                    }
                }
                return;
            }
        }
    }
}
