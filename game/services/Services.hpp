#pragma once
// The store page, the support mail, the version, the English labels and the screenshot key.
#include <functional>
#include <string>

#include "game/core/SingletonBehaviour.hpp"

class ReviewManager : public SingletonBehaviour<ReviewManager> {
public:
    std::string _androidID;  // this game's store id (from the build settings)
    void awake() override;
    void TransitionStore();
    void RequestReview() { TransitionStore(); }
    // The store's page of the studio's games (a setting of the build), in the store or browser.
    static void GoStore();
    std::string StoreURL() const { return "market://details?id=" + _androidID; }
};

struct DeviceDescription {
    std::string model, os, version, language;
    static DeviceDescription Current();
};

namespace MailerHelper {
inline constexpr const char* NEW_LINE_STRING = "\n";
inline constexpr const char* CAUTION_STATEMENT = "---------以下の内容はそのままで---------\n";

std::string Subject(const std::string& title);
std::string Body(const DeviceDescription& device);
// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX (upper-case hex).
std::string EscapeDataString(const std::string& utf8);
std::string MailURL(const std::string& address, const std::string& title, const DeviceDescription& device);
void OpenMailer();
}  // namespace MailerHelper

namespace VersionHelper {
std::string GetApplicationVersion();
}

// On a UI label: switches it to English on a phone that is not set to Japanese.
class TextLocalizer : public ke::Component {
public:
    std::string englishText;
    int englishFontSize = 0;  // 0: keep the size
    void start() override;
};

// Developer aid: while the key S is held, one screenshot a frame, "{w}*{h}({count}).png" in the
// data directory. Only while the developer tools are switched on (S also walks on a keyboard).
class ScreenShot : public ke::Component {
public:
    // Whether the developer tools are switched on; they fill this in when they register (unset: never).
    static inline std::function<bool()> Allowed;
    int count = 0;
    float _width = 0, _height = 0;
    void update() override;
};

// Puts analytics, the store page and the screenshot key into the Master scene and starts analytics.
void RegisterServices();
