#include "game/services/Services.hpp"

#include <SDL.h>

#include <cstdio>

#include "engine/core/Log.hpp"
#include "engine/platform/App.hpp"
#include "engine/platform/Input.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/save/DataDirectory.hpp"
#include "game/services/AnalyticsManager.hpp"
#include "game/services/BuildSettings.hpp"
#include "game/services/Platform.hpp"

void ReviewManager::awake() {
    SingletonBehaviour<ReviewManager>::awake();
    if (_androidID.empty()) _androidID = BuildSettings::Get().AndroidID;
}

void ReviewManager::TransitionStore() { Platform::OpenURL(StoreURL()); }

void ReviewManager::GoStore() { Platform::OpenURL(BuildSettings::Get().MakerStorePageURL); }

DeviceDescription DeviceDescription::Current() {
    return {Platform::DeviceModel(), Platform::OperatingSystem(), VersionHelper::GetApplicationVersion(),
            Platform::SystemLanguage()};
}

namespace MailerHelper {

std::string Subject(const std::string& title) { return "【要望・問い合わせ】" + title; }

std::string Body(const DeviceDescription& d) {
    std::string body;
    body += NEW_LINE_STRING;
    body += NEW_LINE_STRING;
    body += CAUTION_STATEMENT;
    body += NEW_LINE_STRING;
    body += "Device   : " + d.model + NEW_LINE_STRING;
    body += "OS       : " + d.os + NEW_LINE_STRING;
    body += "Ver      : " + d.version + NEW_LINE_STRING;
    body += "Language : " + d.language + NEW_LINE_STRING;
    return body;
}

std::string EscapeDataString(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

std::string MailURL(const std::string& address, const std::string& title, const DeviceDescription& device) {
    return "mailto:" + address + "?subject=" + EscapeDataString(Subject(title)) + "&body=" + EscapeDataString(Body(device));
}

void OpenMailer() {
    const auto& s = BuildSettings::Get();
    Platform::OpenURL(MailURL(s.SupportMailAddress, s.GameTitle, DeviceDescription::Current()));
}

}  // namespace MailerHelper

std::string VersionHelper::GetApplicationVersion() { return BuildSettings::Get().ApplicationVersion; }

void TextLocalizer::start() {
    if (Platform::IsJapanese()) return;
    auto* label = gameObject().getComponent<ke::Label>();
    if (!label) return;
    label->text = englishText;
    if (englishFontSize != 0) label->style.size = static_cast<float>(englishFontSize);
}

void ScreenShot::update() {
    if (!Allowed || !Allowed() || !ke::Input::instance().keyHeld(SDLK_s)) return;
    ++count;
    auto& r = ke::Renderer::instance();
    _width = static_cast<float>(r.windowWidth());
    _height = static_cast<float>(r.windowHeight());
    char name[96];
    std::snprintf(name, sizeof name, "%d*%d(%d).png", static_cast<int>(_width), static_cast<int>(_height), count);
    ke::App::instance().requestScreenshot(DataDirectory::File(name).string());
    ke::Log::line("Capture!");
}

void RegisterServices() {
    SceneRegistry::Get().masterExtras.push_back([](ke::Scene& scene) {
        scene.createObject("AnalyticsManager").addComponent<AnalyticsManager>();
        scene.createObject("ReviewManager").addComponent<ReviewManager>();
        scene.createObject("ScreenShot").addComponent<ScreenShot>();
    });
    // After audio (which puts itself first), before the camera.
    GameHooks::Get().startUpServices.push_back([] {
        if (auto* a = AnalyticsManager::Instance()) a->Initialize();
    });
}
