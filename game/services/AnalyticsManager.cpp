#include "game/services/AnalyticsManager.hpp"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.hpp"
#include "engine/core/Time.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/services/BuildSettings.hpp"

const char* ToString(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

// --- the file sink ---------------------------------------------------------------------------------

DependencyStatus JsonLinesAnalyticsSink::CheckDependencies() {
    std::error_code ec;
    auto dir = std::filesystem::path(_path).parent_path();
    if (!dir.empty() && !std::filesystem::is_directory(dir, ec)) return DependencyStatus::UnavailableMissing;
    return DependencyStatus::Available;
}

void JsonLinesAnalyticsSink::Configure(const nlohmann::json& settings) {
    _settings = settings;
    _configured = true;
}

void JsonLinesAnalyticsSink::LogEvent(const std::string& name, const nlohmann::json& parameters) {
    if (!_configured || !_settings.value("collectionEnabled", false)) return;
    nlohmann::json line = {{"event", name}, {"params", parameters}, {"user", _settings.value("userId", "")},
                           {"t", ke::Time::gameTime()}};
    std::ofstream out(_path, std::ios::app);
    if (out) out << line.dump() << '\n';
}

// --- the manager -----------------------------------------------------------------------------------

void AnalyticsManager::Initialize() {
    if (_started) return;
    _started = true;
    if (!_sink)
        _sink = std::make_shared<JsonLinesAnalyticsSink>(DataDirectory::File(BuildSettings::Get().AnalyticsFile).string());
    startTask(CheckDependencies());
}

ke::Task AnalyticsManager::CheckDependencies() {
    // The service answers on a later frame; the game does not wait for it.
    co_await ke::nextFrame();
    dependencyStatus = _sink->CheckDependencies();
    if (dependencyStatus == DependencyStatus::Available) {
        InitializeService();
        AnalyticsLogin();
    } else {
        ke::Log::error(std::string("Could not resolve all analytics dependencies: ") + ToString(dependencyStatus));
    }
}

void AnalyticsManager::InitializeService() {
    _sink->Configure({{"collectionEnabled", true},
                      {"userProperties", {{"sign_up_method", "Google"}}},
                      {"userId", BuildSettings::Get().AnalyticsUserId},
                      {"minimumSessionSeconds", 10},
                      {"sessionTimeoutSeconds", 30 * 60}});
    serviceInitialized = true;
}

void AnalyticsManager::Send(const std::string& name, const nlohmann::json& parameters) {
    if (_sink) _sink->LogEvent(name, parameters);
}

void AnalyticsManager::AnalyticsLogin() { Send(EVENT_LOGIN, nlohmann::json::object()); }
void AnalyticsManager::AnalyticsShowHint(const std::string& hint) { Send("hint", {{"name", hint}}); }
void AnalyticsManager::AnalyticsGameOver(const std::string& message) { Send("gameover", {{"message", message}}); }
void AnalyticsManager::AnalyticsGameClear() { Send(EVENT_LEVEL_END, nlohmann::json::object()); }
