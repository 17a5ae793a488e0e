// The title scene: the castle at dusk with the drifting smoke and the logotype, the buttons, the
// first-launch window, the overwrite question and the development test panel.
#include <cmath>

#include "engine/core/Time.hpp"
#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/stage/ContentCheck.hpp"
#include "game/title/TitleSceneManager.hpp"
#include "game/core/Transition.hpp"
#include "game/services/Services.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/widgets/WindowKit.hpp"

namespace {
constexpr float ART = 8;  // reference pixels per art pixel of the title picture
const ke::Color SKY_TOP = ke::Color::rgb8(20, 16, 40);

// The smoke: bands of thin mist over the foot of the picture, each one seamless tile scrolled
// sideways at its own pace in whole art pixels. The castle's front is drawn between the far band
// and the near one, so the far band drifts behind the castle and the near one over the hill.
class TitleSmoke : public ke::UIGraphic {
public:
    struct Band {
        ke::TextureRegion region;
        float top;    // reference pixels below the top of the rect
        float speed;  // reference pixels a second
        float alpha;
        float offset = 0;
    };
    Band farBand{ke::uiRegion("title_mist_far"), 0, 8, 0.6f};
    Band nearBand{ke::uiRegion("title_mist_near"), 20 * ART, 20, 0.55f};
    ke::TextureRegion castleFront = ke::uiRegion("title_castle_front");
    TitleSmoke() { raycastTarget = false; }
    void update() override {
        for (Band* b : {&farBand, &nearBand}) b->offset = std::fmod(b->offset + b->speed * ke::Time::deltaTime(), TileWidth(*b));
    }
    static float TileWidth(const Band& b) { return b.region.valid() ? static_cast<float>(b.region.src.w) * ART : 1024; }
    void draw(ke::Renderer& r, ke::Rect abs, float alpha) override {
        r.pushClip(abs);
        DrawBand(r, farBand, abs, alpha);
        if (castleFront.valid())
            r.drawScreen(castleFront, {abs.x, abs.y, castleFront.src.w * ART, castleFront.src.h * ART}, ke::Color::white().withAlpha(alpha));
        DrawBand(r, nearBand, abs, alpha);
        r.popClip();
    }

private:
    static void DrawBand(ke::Renderer& r, const Band& b, ke::Rect abs, float alpha) {
        if (!b.region.valid()) return;
        float w = TileWidth(b), h = static_cast<float>(b.region.src.h) * ART;
        for (float x = abs.x - w + std::round(b.offset / ART) * ART; x < abs.x + abs.w; x += w)
            r.drawScreen(b.region, {x, abs.y + b.top, w, h}, ke::Color::white().withAlpha(alpha * b.alpha));
    }
};

ke::GameObject& ArtImage(ke::GameObject& parent, const char* name, const char* frame, ke::Vec2 topLeft) {
    auto& o = parent.addChild(name);
    auto& img = o.addComponent<ke::Image>();
    img.region = ke::uiRegion(frame);
    img.raycastTarget = false;
    ke::Vec2 size = img.region.valid() ? ke::Vec2{img.region.src.w * ART, img.region.src.h * ART} : ke::Vec2{0, 0};
    o.addComponent<ke::UIRect>(ke::Rect{topLeft.x, topLeft.y, size.x, size.y});
    return o;
}

void BuildTitle(ke::Scene& scene) {
    using namespace WindowKit;
    auto& reg = ButtonRegistry::Get();
    auto& managerObject = scene.createObject("TitleSceneManager");
    auto& tsm = managerObject.addComponent<TitleSceneManager>();
    TitleSceneManager* t = &tsm;
    const float W = ke::Renderer::REFERENCE_WIDTH, H = ke::Renderer::REFERENCE_HEIGHT;

    // The sky's colour over the whole screen, beyond the base layout on a taller or wider one.
    auto& sky = scene.createObject("TitleSky");
    sky.addComponent<ke::Canvas>().sortOrder = -1;
    sky.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    sky.addComponent<FullScreenRect>();
    sky.addComponent<ke::Image>().color = SKY_TOP;

    auto& root = scene.createObject("TitleCanvas");
    root.addComponent<ke::Canvas>().sortOrder = 0;
    root.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    root.addComponent<ke::Image>().color = SKY_TOP;

    // The picture, its smoke and the logotype.
    ArtImage(root, "Picture", "title_picture", {0, 300});
    auto& smoke = root.addChild("Smoke");
    smoke.addComponent<ke::UIRect>(ke::Rect{0, 300 + 80 * ART, W, 40 * ART});  // the picture's rows 80 to 119
    smoke.addComponent<ke::CanvasGroup>().alpha = 0;
    smoke.addComponent<TitleSmoke>();
    smoke.setActive(false);
    tsm._smoke = &smoke;
    auto& logo = ArtImage(root, "Logo", "title_logo", {0, 100});
    auto* logoRect = logo.getComponent<ke::UIRect>();
    logoRect->rect.x = (W - logoRect->rect.w) / 2;

    // The ways on.
    auto& start = CaptionButton(root, "StartButton", {340, 1420, 600, 140}, "はじめから", [t] { t->PushStartButton(); });
    reg.Bind("PushStartButton", start);
    English(start.gameObject(), "New Game");
    auto& cont = CaptionButton(root, "ContinueButton", {340, 1590, 600, 140}, "つづきから", [t] { t->PushContinueButton(); });
    reg.Bind("PushContinueButton", cont);
    English(cont.gameObject(), "Continue");
    tsm._continueButton = &cont;
    reg.Bind("PushStoreButton", CaptionButton(root, "StoreButton", {40, 1780, 420, 100}, "前作「Kestrune」",
                                              [t] { t->PushStoreButton(); }, false, 36));
    reg.Bind("PushTestModeButton", CaptionButton(root, "TestModeButton", {1080, 1780, 160, 100}, "TEST",
                                                 [t] { t->PushTestModeButton(); }, false, 36));
    auto& version = Text(root, "Version", {480, 1790, 580, 80}, "Ver " + VersionHelper::GetApplicationVersion(), 36,
                         ke::TextAlign::Center, INK.withAlpha(0.7f));
    version.style.effect = ke::TextEffect::None;

    // The overwrite question.
    auto& dataPanel = root.addChild("InitialDataPanel");
    dataPanel.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    Backdrop(dataPanel, 0.6f);
    auto& q = Panel(dataPanel, "Window", {140, 620, 1000, 640});
    Text(q, "Question", {60, 60, 880, 300}, "前回の冒険の記録は消えてしまいます。はじめから遊びますか？", 56);
    reg.Bind("PushInitialDataYesButton", CaptionButton(q, "Yes", {80, 420, 380, 140}, "はい",
                                                       [t] { t->PushInitialDataYesButton(); }, true));
    reg.Bind("PushInitialDataNoButton",
             CaptionButton(q, "No", {540, 420, 380, 140}, "いいえ", [t] { t->PushInitialDataNoButton(); }));
    dataPanel.setActive(false);
    tsm._initialDataPanel = &dataPanel;

    // The development test panel.
    auto& test = root.addChild("TestModePanel");
    test.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    Backdrop(test, 0.75f);
    auto& tp = Panel(test, "Window", {30, 60, 1220, 1800}, true);
    Text(tp, "Caption", {0, 20, 1220, 90}, "テストモード", 56, ke::TextAlign::Center, GOLD);
    // One jump a story scene, three to a row, captioned with the place's name.
    constexpr int COLUMNS = 3;
    const auto& jumps = TitleSceneManager::TestJumps();
    for (size_t i = 0; i < jumps.size(); ++i) {
        float x = 40 + static_cast<float>(i % COLUMNS) * 384, y = 120 + static_cast<float>(i / COLUMNS) * 96;
        std::string name = jumps[i].name;
        reg.Bind("PushTestTransitionButton",
                 CaptionButton(tp, std::string("Jump_") + name, {x, y, 372, 84}, jumps[i].place,
                               [t, name] { t->PushTestTransitionButton(name); }, false, 30),
                 name);
    }
    float y = 120 + static_cast<float>((jumps.size() + COLUMNS - 1) / COLUMNS) * 96 + 30;
    Text(tp, "FieldCaption", {40, y, 1140, 70}, "テストデータ番号（0.1〜0.7 プロローグ、1〜55、6.1 など）", 40,
         ke::TextAlign::Left);
    auto& field = tp.addChild("DebugInputField");
    field.addComponent<ke::UIRect>(ke::Rect{40, y + 80, 520, 110});
    auto& input = field.addComponent<ke::InputField>();
    input.placeholder = "番号";
    input.style.size = 52;
    tsm._debugInputField = &input;
    reg.BindAction("FocusDebugInputField", field, [&input](const std::string&) { input.focus(); });
    reg.Bind("TestDataLoad", CaptionButton(tp, "TestDataLoad", {600, y + 80, 580, 110}, "データを読み込む",
                                           [t] { t->TestDataLoad(); }, false, 44));
    reg.Bind("PushResetButton", CaptionButton(tp, "Reset", {40, y + 230, 540, 120}, "すべてのデータを消去",
                                              [t] { t->PushResetButton(); }, true, 40));
    reg.Bind("PushTestPanelCloseButton", CaptionButton(tp, "Close", {640, y + 230, 540, 120}, "閉じる",
                                                       [t] { t->PushTestPanelCloseButton(); }, false, 44));
    test.setActive(false);
    tsm._testModePanel = &test;

    // The first-launch window: a canvas of its own over everything of the title.
    auto& initial = scene.createObject("InitialCanvas");
    auto& ic = initial.addComponent<ke::Canvas>();
    ic.sortOrder = 50;
    auto& ig = initial.addComponent<ke::CanvasGroup>();
    ig.alpha = 0;
    initial.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    ic.setEnabled(false);
    Backdrop(initial, 0.6f);
    auto& w = Panel(initial, "Window", {110, 420, 1060, 1080});
    Text(w, "Caption", {0, 50, 1060, 100}, "ようこそ", 72, ke::TextAlign::Center, GOLD);
    auto& body = Text(w, "Body", {80, 190, 900, 560},
                      "「Kestrune II」を遊んでいただき、ありがとうございます。\n"
                      "画面をなぞって歩き、人や物の前で調べるボタンを押して、城に起きた異変の謎を解いてください。\n"
                      "困ったときは画面上のヒントボタンを押してみましょう。",
                      46, ke::TextAlign::Left);
    body.style.valign = ke::TextVAlign::Top;
    reg.Bind("PushInitialWindowCloseButton", CaptionButton(w, "Close", {330, 860, 400, 140}, "はじめる",
                                                           [t] { t->PushInitialWindowCloseButton(); }));
    tsm._initialCanvas = &ic;
    tsm._initialCanvasGroup = &ig;

    // Notices ("not available yet", a bad test number).
    auto& messageCanvas = scene.createObject("MessageCanvas");
    messageCanvas.addComponent<ke::Canvas>().sortOrder = 60;  // over the panels and the first-launch window
    messageCanvas.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    auto& message = messageCanvas.addChild("Message");
    message.addComponent<ke::UIRect>(ke::Rect{60, 1320, W - 120, 90});
    message.addComponent<ke::CanvasGroup>().alpha = 0;
    auto& band = message.addComponent<ke::Image>();
    band.color = ke::Color::rgb8(8, 6, 14).withAlpha(0.8f);
    band.raycastTarget = false;
    auto& messageText = Text(message, "Text", {0, 0, W - 120, 90}, "", 44);
    tsm._messageText = &messageText;

}
}  // namespace

void RegisterTitleScene() {
    SceneRegistry::Get().stories[SceneName::TITLE] = BuildTitle;
    // The title's tables that lower folders read: its names of places for the notice of a way into
    // a scene the build lacks, and its test jumps, which the content checker checks as arrivals.
    GameHooks::Get().notInBuildLine = TitleSceneManager::NotPlayableLine;
    OutsideArrivals() = [] {
        std::vector<ContentScope::Arrival> arrivals;
        for (auto& j : TitleSceneManager::TestJumps())
            arrivals.push_back({std::string("the title's test jump \"") + j.name + "\"", j.scene, j.position});
        return arrivals;
    };
}
