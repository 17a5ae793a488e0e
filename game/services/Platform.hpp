#pragma once
// The phone services the game asks for: opening addresses (mail, store, web pages), network
// reachability, the system language and the device's description.
#include <string>
#include <vector>

namespace Platform {

// Opens the address with the system (SDL_OpenURL). Headless runs only record it. Every address
// opened is kept (tests and the driver's dump).
void OpenURL(const std::string& url);
const std::vector<std::string>& OpenedURLs();

// Desktop: reachable unless the game was started with --offline.
bool IsInternetReachable();
void SetInternetReachable(bool reachable);

// The system language's name ("Japanese", "English", ..., "Unknown" when the system names none,
// as under LANG=C.UTF-8). Unknown counts as the game's own language, Japanese.
std::string SystemLanguage();
bool IsJapanese();
// For tests: replaces what the system reports ("" = ask the system again). A language code ("ja", "en").
void OverrideLanguageCode(const std::string& code);
std::string LanguageName(const std::string& code);  // "ja" -> "Japanese"; "" -> "Unknown"

std::string DeviceModel();
std::string OperatingSystem();

}  // namespace Platform
