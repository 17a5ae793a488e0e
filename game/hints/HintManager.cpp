#include "game/hints/HintManager.hpp"

#include "engine/tween/Tween.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/core/StateDump.hpp"
#include "game/services/AnalyticsManager.hpp"
#include "game/services/Platform.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/core/PlayServices.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
void PlaySe(const char* name) {
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(name);
}
}  // namespace

void HintManager::Initialize() {
    _hintGenerator = std::make_unique<HintGenerator>();
    if (auto* c = gameObject().find("HintCanvas")) {
        _canvas = c->getComponent<ke::Canvas>();
        _canvasGroup = c->getComponent<ke::CanvasGroup>();
    }
}

void HintManager::PushHintButton() {
    PlayServices::Get().ControllerActive(false);
    PlayServices::Get().FooterShown(false);
    Show();
    PlaySe(AUDIO::SE_UI_SELECT);
}

void HintManager::Show() {
    if (!_canvas) return;
    _canvas->setEnabled(true);
    ke::CanvasGroup* g = _canvasGroup;
    ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.25f)
        .setLink(gameObject().aliveToken());
    if (_confirmationDialog) _confirmationDialog->setActive(true);
}

void HintManager::PushShowHintButton() {
    PlaySe(AUDIO::SE_UI_SELECT);
    RequestHint();
}

void HintManager::RequestHint() {
    if (!Platform::IsInternetReachable()) {
        Failed();
        return;
    }
    startTask(ButtonDisableAsync());
    Earned();
}

void HintManager::Failed() {
    HintEntity e = _hintGenerator->Error();
    _shownEntry = HintGenerator::ERROR;
    ChangeText(e.title, e.content);
    ShowHintWindow();
}

void HintManager::Earned() {
    _shownEntry = _hintGenerator->CheckProgress();
    HintEntity e = _hintGenerator->Generate();
    ChangeText(e.title, e.content);
    ShowHintWindow();
    if (auto* a = AnalyticsManager::InstanceIfPresent()) a->AnalyticsShowHint(e.title);
}

void HintManager::ChangeText(const std::string& title, const std::string& content) {
    _shownTitle = title;
    if (_hintTitleText) _hintTitleText->text = title;
    if (_hintContentText) _hintContentText->text = content;
}

void HintManager::ShowHintWindow() {
    if (_confirmationDialog) _confirmationDialog->setActive(false);
    if (_hintWindow) _hintWindow->setActive(true);
}

ke::Task HintManager::ButtonDisableAsync() {
    ke::CanvasGroup* group = _showHintButton ? _showHintButton->getComponent<ke::CanvasGroup>() : nullptr;
    if (!group) co_return;
    group->interactable = false;
    group->alpha = 0.5f;
    co_await ke::wait(COOL_DOWN_SECONDS);
    group->interactable = true;
    group->alpha = 1.0f;
}

void HintManager::PushCloseButton() {
    Hide();
    PlayServices::Get().ControllerActive(true);
    PlayServices::Get().FooterShown(true);
    PlaySe(AUDIO::SE_UI_BACK);
}

void HintManager::Hide() {
    if (_confirmationDialog) _confirmationDialog->setActive(true);
    if (_hintWindow) _hintWindow->setActive(false);
    if (!_canvas) return;
    if (_canvasGroup) _canvasGroup->alpha = 0;
    _canvas->setEnabled(false);
}

void BuildHintWindow(ke::GameObject& uiManager, HintManager& hint) {
    using namespace WindowKit;
    auto& reg = ButtonRegistry::Get();
    HintManager* h = &hint;
    auto& canvasObject = WindowCanvas(uiManager, "HintCanvas", 310);
    canvasObject.getComponent<ke::CanvasGroup>()->alpha = 0;
    canvasObject.getComponent<ke::Canvas>()->setEnabled(false);
    Backdrop(canvasObject, 0.55f);
    auto& panel = Panel(canvasObject, "Panel", {110, 440, 1060, 1040});
    Text(panel, "Caption", {0, 40, 1060, 100}, "ヒント", 72, ke::TextAlign::Center, GOLD);

    auto& confirm = panel.addChild("ConfirmationDialog");
    confirm.addComponent<ke::UIRect>(ke::Rect{0, 160, 1060, 880});
    Text(confirm, "Question", {80, 40, 900, 300}, "次にすることのヒントを\n見ますか？", 56);
    auto& show = CaptionButton(confirm, "ShowHintButton", {280, 400, 500, 150}, "ヒントを見る",
                               [h] { h->PushShowHintButton(); });
    show.gameObject().addComponent<ke::CanvasGroup>();
    reg.Bind("PushShowHintButton", show);
    hint._confirmationDialog = &confirm;
    hint._showHintButton = &show.gameObject();

    auto& page = panel.addChild("HintWindow");
    page.addComponent<ke::UIRect>(ke::Rect{0, 160, 1060, 880});
    page.setActive(false);
    auto& title = Text(page, "HintTitle", {60, 0, 940, 110}, "", 60, ke::TextAlign::Center, GOLD);
    auto& content = Text(page, "HintContent", {80, 130, 900, 480}, "", 48, ke::TextAlign::Left);
    content.style.valign = ke::TextVAlign::Top;
    hint._hintWindow = &page;
    hint._hintTitleText = &title;
    hint._hintContentText = &content;

    reg.Bind("PushCloseButton",
             CaptionButton(panel, "Close", {330, 860, 400, 140}, "閉じる", [h] { h->PushCloseButton(); }, true));

    StateDump::Get().Add("hint", [] {
        auto* m = HintManager::InstanceIfPresent();
        if (!m) return nlohmann::json::object();
        return nlohmann::json{{"shown", m->IsShown()},
                              {"page", m->_hintWindow && m->_hintWindow->activeSelf() ? "hint" : "confirmation"},
                              {"entry", m->ShownEntry()},
                              {"title", m->ShownTitle()},
                              {"buttonInteractable", m->_showHintButton && ke::UISystem::interactable(*m->_showHintButton)}};
    });
}
