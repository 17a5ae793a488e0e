#include "game/services/Platform.hpp"

#include <SDL.h>
#include <sys/utsname.h>

#include <map>

#include "engine/core/Log.hpp"
#include "engine/platform/App.hpp"

namespace Platform {

namespace {
std::vector<std::string> s_opened;
bool s_reachable = true;
bool s_languageOverridden = false;
std::string s_languageCode;

std::string SystemLanguageCode() {
    if (s_languageOverridden) return s_languageCode;
    std::string code;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) code = locales[0].language;
        SDL_free(locales);
    }
    return code;
}
}  // namespace

void OpenURL(const std::string& url) {
    s_opened.push_back(url);
    ke::Log::line("OpenURL: " + url);
    if (ke::App::instance().config().headless) return;
    if (SDL_OpenURL(url.c_str()) != 0) ke::Log::line(std::string("OpenURL failed: ") + SDL_GetError());
}

const std::vector<std::string>& OpenedURLs() { return s_opened; }

bool IsInternetReachable() { return s_reachable; }
void SetInternetReachable(bool reachable) { s_reachable = reachable; }

std::string LanguageName(const std::string& code) {
    static const std::map<std::string, std::string> names = {
        {"ja", "Japanese"}, {"en", "English"}, {"zh", "Chinese"}, {"ko", "Korean"}, {"fr", "French"},
        {"de", "German"},   {"es", "Spanish"}, {"it", "Italian"}, {"pt", "Portuguese"}, {"ru", "Russian"},
    };
    if (code.empty() || code == "C" || code == "POSIX") return "Unknown";
    auto it = names.find(code);
    return it != names.end() ? it->second : code;
}

std::string SystemLanguage() { return LanguageName(SystemLanguageCode()); }

bool IsJapanese() {
    std::string name = SystemLanguage();
    return name == "Japanese" || name == "Unknown";
}

void OverrideLanguageCode(const std::string& code) {
    s_languageOverridden = !code.empty();
    s_languageCode = code;
}

std::string DeviceModel() {
    utsname u{};
    if (uname(&u) == 0) return std::string("Desktop (") + u.machine + ")";
    return "Desktop";
}

std::string OperatingSystem() {
    utsname u{};
    if (uname(&u) == 0) return std::string(SDL_GetPlatform()) + " " + u.release;
    return SDL_GetPlatform();
}

}  // namespace Platform
