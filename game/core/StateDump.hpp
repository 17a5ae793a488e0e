#pragma once
// The game state as one JSON object, for the automation driver's `dump` and `expect`. Each
// subsystem adds its own top-level key once (player, camera, audio, dialogue...).
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>

struct StateDump {
    std::map<std::string, std::function<nlohmann::json()>> sections;

    static StateDump& Get() {
        static StateDump d;
        return d;
    }
    void Add(const std::string& key, std::function<nlohmann::json()> f) { sections[key] = std::move(f); }
    nlohmann::json Build() const {
        nlohmann::json j = nlohmann::json::object();
        for (auto& [k, f] : sections) j[k] = f();
        return j;
    }
};
