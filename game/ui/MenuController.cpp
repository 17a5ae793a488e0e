/*
 * Runs the in-game menu and builds its window, and hooks the menu, settings and hint windows into
 * the UI scene. The builder creates the canvas and binds each button to a method of the
 * controller, which later finds that canvas by name. Opening the menu records whether the footer
 * and the controller were in use before turning both off, and closing hands those recorded states
 * back. Registration also fills in the play services that nobody has set yet and adds a state dump
 * of the settings.
 */
#include "game/ui/MenuController.hpp"

#include "engine/platform/Renderer.hpp"
#include "engine/tween/Tween.hpp"
#include "game/camera/CameraController.hpp"
#include "game/characters/Player.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/core/GameHooks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"
#include "game/core/Transition.hpp"
#include "game/flow/TransitionManager.hpp"
#include "game/hints/HintManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/services/Services.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/ConfigManager.hpp"
#include "game/ui/MainUI.hpp"
#include "game/core/PlayServices.hpp"
#include "game/ui/UIManager.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
void PlaySe(const char* name) {
    // Without an audio manager the sound is skipped, so the menu's buttons still work.
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(name);
}
}  // namespace

void MenuController::Initialize() {
    // The canvas is found by name, so BuildMenuWindow has to run before this. Without it both
    // pointers stay null, and Show returns early.
    if (auto* c = gameObject().find("MenuCanvas")) {
        _canvas = c->getComponent<ke::Canvas>();
        _canvasGroup = c->getComponent<ke::CanvasGroup>();
    }
}

void MenuController::Show() {
    if (!_canvas) return;
    _canvas->setEnabled(true);
    ke::CanvasGroup* g = _canvasGroup;
    ke::Tweens::to<float>([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.25f)
        .setLink(gameObject().aliveToken());
}

void MenuController::Hide() {
    // The question is closed along with the menu, otherwise it would still be up the next time the
    // menu opens.
    if (_titleQuestion) _titleQuestion->setActive(false);
    if (!_canvas) return;
    if (_canvasGroup) _canvasGroup->alpha = 0;
    _canvas->setEnabled(false);
}

void MenuController::PushMenuOpenButton() {
    // Closing gives back what was there: a menu opened in a cut-scene brings no footer or stick into it.
    if (!IsShown()) {
        // The states are recorded only while the menu is closed. A second press with the menu open
        // would record the footer and controller as already off, and closing would then leave them
        // off.
        auto* ui = UIManager::InstanceIfPresent();
        auto* main = ui ? ui->GetMainUI() : nullptr;
        auto* footer = main && main->FooterUI ? main->FooterUI->Group() : nullptr;
        // Touch blocking stands for "shown" here, since the footer's Show sets it at once while
        // alpha is still fading. With no footer to ask, it counts as shown, and the controller
        // below is treated the same way.
        _footerWasShown = !footer || footer->blocksRaycasts;
        auto* controllers = ControllerManager::InstanceIfPresent();
        _controllerWasActive = !controllers || controllers->IsShown();
    }
    // Both are turned off after their states were read above; the other way round, the menu would
    // record its own change.
    PlayServices::Get().ControllerActive(false);
    PlayServices::Get().FooterShown(false);
    Show();
    PlaySe(AUDIO::SE_UI_SELECT);
}

void MenuController::PushMenuCloseButton() {
    Hide();
    PlayServices::Get().ControllerActive(_controllerWasActive);
    PlayServices::Get().FooterShown(_footerWasShown);
    PlaySe(AUDIO::SE_UI_BACK);
}

void MenuController::PushGameSettingButton() {
    if (auto* config = ConfigManager::InstanceIfPresent()) config->Show();
    PlaySe(AUDIO::SE_UI_SELECT);
}

void MenuController::PushReviewButton() {
    if (auto* review = ReviewManager::InstanceIfPresent()) review->TransitionStore();
}

void MenuController::PushContactUsButton() { MailerHelper::OpenMailer(); }

void MenuController::PushTitleButton() {
    // With no question window built, the button goes straight to leaving.
    if (!_titleQuestion) return PushTitleYesButton();
    _titleQuestion->setActive(true);
    PlaySe(AUDIO::SE_UI_SELECT);
}

void MenuController::PushTitleNoButton() {
    if (_titleQuestion) _titleQuestion->setActive(false);
    PlaySe(AUDIO::SE_UI_BACK);
}

void MenuController::PushTitleYesButton() {
    // Only the question is closed here; the menu window is not hidden by this method.
    if (_titleQuestion) _titleQuestion->setActive(false);
    if (auto* am = AudioManager::InstanceIfPresent()) am->StopBGM(1.0f);
    if (auto* gm = GameManager::InstanceIfPresent()) gm->PreTransition();
    if (auto* tm = TransitionManager::Instance()) tm->FadeInTransition(SceneName::TITLE, 0.75f, 0.5f);
}

void BuildMenuWindow(ke::GameObject& uiManager, MenuController& menu) {
    using namespace WindowKit;
    auto& reg = ButtonRegistry::Get();
    MenuController* m = &menu;
    auto& canvasObject = WindowCanvas(uiManager, "MenuCanvas", 300);
    canvasObject.getComponent<ke::CanvasGroup>()->alpha = 0;
    // The canvas starts disabled, so IsShown is false until the menu is first opened.
    canvasObject.getComponent<ke::Canvas>()->setEnabled(false);
    Backdrop(canvasObject, 0.55f);
    auto& panel = Panel(canvasObject, "Panel", {190, 360, 900, 1200});
    Text(panel, "Title", {0, 50, 900, 100}, "メニュー", 72, ke::TextAlign::Center, GOLD);
    struct Entry {
        const char* op;
        const char* caption;
        const char* english;
        void (MenuController::*f)();
    };
    // Each op serves twice, as the button object's name and as the name it is bound under in the
    // registry, so renaming one changes what a lookup by that name finds.
    const Entry entries[] = {
        {"PushGameSettingButton", "設定", "Settings", &MenuController::PushGameSettingButton},
        {"PushReviewButton", "レビューを書く", "Write a Review", &MenuController::PushReviewButton},
        {"PushContactUsButton", "お問い合わせ", "Contact Us", &MenuController::PushContactUsButton},
        {"PushTitleButton", "タイトルへ戻る", "Back to Title", &MenuController::PushTitleButton},
    };
    // The four buttons start at y 200, 390, 580 and 770. The last ends at 920, which leaves 80
    // above the close button at 1000; a fifth entry would run into it.
    float y = 200;
    for (auto& e : entries) {
        // The method pointer is copied because the table is local to this function, while the
        // button's callback lives on after it returns.
        auto f = e.f;
        auto& b = CaptionButton(panel, e.op, {150, y, 600, 150}, e.caption, [m, f] { (m->*f)(); });
        reg.Bind(e.op, b);
        English(b.gameObject(), e.english);
        y += 190;
    }
    reg.Bind("PushMenuCloseButton",
             CaptionButton(panel, "Close", {250, 1000, 400, 148}, "閉じる", [m] { m->PushMenuCloseButton(); }, true));

    // The question before going back to the title, over the menu.
    auto& question = canvasObject.addChild("TitleQuestion");
    question.addComponent<ke::UIRect>(ke::Rect{0, 0, ke::Renderer::REFERENCE_WIDTH, ke::Renderer::REFERENCE_HEIGHT});
    Backdrop(question, 0.45f);
    auto& box = Panel(question, "Panel", {140, 700, 1000, 520});
    Text(box, "Question", {40, 70, 920, 160}, "タイトルへ戻りますか？", 60, ke::TextAlign::Center);
    reg.Bind("PushTitleYesButton", CaptionButton(box, "Yes", {80, 300, 380, 148}, "はい", [m] { m->PushTitleYesButton(); }, true));
    reg.Bind("PushTitleNoButton", CaptionButton(box, "No", {540, 300, 380, 148}, "いいえ", [m] { m->PushTitleNoButton(); }));
    // Inactive until PushTitleButton shows it; IsAskingTitle reads this same flag.
    question.setActive(false);
    menu._titleQuestion = &question;
}

void RegisterMenu() {
    SceneRegistry::Get().uiParts.push_back([](ke::Scene& scene) {
        // The HUD's builder looks for the same object, so whichever of the two runs first creates
        // it and the other adds its components to it.
        ke::GameObject* ui = scene.find("UIManager");
        if (!ui) ui = &scene.createObject("UIManager");
        auto& menu = ui->addComponent<MenuController>();
        auto& config = ui->addComponent<ConfigManager>();
        auto& hint = ui->addComponent<HintManager>();
        BuildMenuWindow(*ui, menu);
        BuildConfigWindow(*ui, config);
        BuildHintWindow(*ui, hint);
    });
    // The parts of play the settings and the title reach through PlayServices, where their own
    // subsystems have not set them.
    auto& p = PlayServices::Get();
    // Each service is filled only when it is still empty, so an implementation set earlier by its
    // own subsystem is kept.
    if (!p.CurrentController)
        p.CurrentController = [] {
            auto* cm = ControllerManager::InstanceIfPresent();
            // Without a controller manager the type is reported as 1.
            return cm ? static_cast<int>(cm->CurrentController) : 1;
        };
    if (!p.SetCurrentController)
        p.SetCurrentController = [](int type) {
            if (auto* cm = ControllerManager::InstanceIfPresent()) cm->ChangeController(static_cast<ControllerManager::Controller>(type));
        };
    if (!p.SetCameraPosition)
        p.SetCameraPosition = [](ke::Vec2 pos) {
            if (auto* cam = CameraController::InstanceIfPresent()) cam->SetPosition(pos);
            else ke::Renderer::instance().camera().position = pos;
        };
    if (!p.SetPlayerSpeed)
        p.SetPlayerSpeed = [](float v) {
            auto* pm = PlayerManager::InstanceIfPresent();
            if (auto* player = pm ? pm->GetPlayer() : nullptr) player->ChangeMoveSpeed(v);
        };
    // The UI manager initialises these in its fixed order, after the controllers; this only
    // initialises what it has not (each initialises once), once the UI and talk scenes are in.
    GameHooks::Get().afterTalkLoaded.push_back([] {
        if (auto* m = MenuController::InstanceIfPresent()) (void)m;
        if (auto* c = ConfigManager::InstanceIfPresent()) (void)c;
        if (auto* h = HintManager::InstanceIfPresent()) (void)h;
    });
    StateDump::Get().Add("settings", [] {
        auto* c = ConfigManager::InstanceIfPresent();
        auto* save = SaveDataManager::InstanceIfPresent();
        nlohmann::json j = nlohmann::json::object();
        j["menuShown"] = MenuController::InstanceIfPresent() && MenuController::InstanceIfPresent()->IsShown();
        // Without a settings manager the dump holds just menuShown.
        if (!c) return j;
        j["shown"] = c->IsShown();
        j["bgmVolume"] = c->BgmVolumeValue();
        j["seVolume"] = c->SeVolumeValue();
        j["bgmText"] = c->_bgmVolumeValueText ? c->_bgmVolumeValueText->text : "";
        j["seText"] = c->_seVolumeValueText ? c->_seVolumeValueText->text : "";
        j["controller"] = PlayServices::Get().Controller();
        j["playerSpeed"] = c->_playerSpeedSlider ? c->_playerSpeedSlider->value() : 0.0f;
        // A value of -1 marks save data that is absent or not ready yet.
        j["textSpeed"] = save && save->IsReady() ? save->ConfigData().TextSpeed : -1;
        return j;
    });
}
