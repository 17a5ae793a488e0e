#pragma once
// Usage analytics: a handful of named events passed to an analytics service. The service is a
// sink interface; the shipped one appends one JSON line per event to "analytics.jsonl" in the
// data directory. Lives in the Master scene.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/core/Task.hpp"
#include "game/core/SingletonBehaviour.hpp"

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* ToString(DependencyStatus s);

// The analytics service.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Answers on its own schedule (here: on a later frame) through the callback.
    virtual DependencyStatus CheckDependencies() = 0;
    virtual void Configure(const nlohmann::json& settings) = 0;
    // Events before Configure (or after a failed check) are dropped.
    virtual void LogEvent(const std::string& name, const nlohmann::json& parameters) = 0;
};

// Appends {"event": name, "params": {...}, "user": id, "t": game seconds} lines to a file.
class JsonLinesAnalyticsSink : public AnalyticsSink {
public:
    explicit JsonLinesAnalyticsSink(std::string path) : _path(std::move(path)) {}
    DependencyStatus CheckDependencies() override;
    void Configure(const nlohmann::json& settings) override;
    void LogEvent(const std::string& name, const nlohmann::json& parameters) override;
    bool Configured() const { return _configured; }

private:
    std::string _path;
    nlohmann::json _settings;
    bool _configured = false;
};

class AnalyticsManager : public SingletonBehaviour<AnalyticsManager> {
public:
    static constexpr const char* EVENT_LOGIN = "login";          // the service's predefined login event
    static constexpr const char* EVENT_LEVEL_END = "level_end";  // the service's predefined level-end event

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool serviceInitialized = false;

    void Initialize();
    void InitializeService();
    void AnalyticsLogin();
    void AnalyticsShowHint(const std::string& hint);
    void AnalyticsGameOver(const std::string& message);
    void AnalyticsGameClear();

    // The sink (the shipped file sink unless one is set before Initialize).
    void SetSink(std::shared_ptr<AnalyticsSink> sink) { _sink = std::move(sink); }
    AnalyticsSink* Sink() const { return _sink.get(); }

private:
    ke::Task CheckDependencies();
    void Send(const std::string& name, const nlohmann::json& parameters);
    std::shared_ptr<AnalyticsSink> _sink;
    bool _started = false;
};
