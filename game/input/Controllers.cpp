// The controllers' canvases in the "UI" scene and the input subsystem's registration.
#include "game/input/Controllers.hpp"

#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "engine/scene/Scene.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/characters/CharacterHooks.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/DesktopControls.hpp"
#include "game/input/Joystick.hpp"
#include "game/input/PadAndButtons.hpp"

namespace {
constexpr float W = ke::Renderer::REFERENCE_WIDTH, H = ke::Renderer::REFERENCE_HEIGHT;

ke::GameObject& canvas(ke::Scene& scene, const char* name, int order, float alpha) {
    auto& c = scene.createObject(name);
    c.addComponent<ke::Canvas>().sortOrder = order;
    auto& g = c.addComponent<ke::CanvasGroup>();
    g.alpha = alpha;
    g.blocksRaycasts = alpha > 0;
    c.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    return c;
}

ke::GameObject& safePanel(ke::GameObject& parent) {
    auto& p = parent.addChild("SafeArea");
    p.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    p.addComponent<SafeAreaPanel>();
    return p;
}

ke::Image& image(ke::GameObject& o, const char* frame, bool raycast) {
    auto& img = o.addComponent<ke::Image>();
    img.region = ke::uiRegion(frame);
    if (!img.region.valid()) img.color = ke::Color::rgb8(250, 244, 226, 120);
    img.raycastTarget = raycast;
    return img;
}

// Base "Background" with a knob "Handle", as every joystick has them.
void stickParts(ke::GameObject& joystick, float baseSize, float knobSize, bool raycast, bool pad) {
    auto& base = joystick.addChild("Background");
    base.addComponent<ke::UIRect>(ke::Rect{0, 0, baseSize, baseSize});
    if (!pad) image(base, "stick_base", raycast);
    else {
        // The nine cells of the pad under "Background/Base", row by row from the top left.
        auto& cells = base.addChild("Base");
        cells.addComponent<ke::UIRect>(ke::Rect{0, 0, baseSize, baseSize});
        float cell = baseSize / 3;
        static const char* arrows[9] = {"pad_arrow_upleft", "pad_arrow_up",       "pad_arrow_upright",
                                        "pad_arrow_left",   "pad_arrow_centre",   "pad_arrow_right",
                                        "pad_arrow_downleft", "pad_arrow_down",   "pad_arrow_downright"};
        for (int i = 0; i < 9; ++i) {
            auto& c = cells.addChild("Child");
            c.addComponent<ke::UIRect>(ke::Rect{(i % 3) * cell, (i / 3) * cell, cell, cell});
            // The cell's idle or lit look (the pad swaps it), and its arrow over it.
            image(c, "pad_cell", raycast);
            auto& arrow = c.addChild("Arrow");
            arrow.addComponent<ke::UIRect>(ke::Rect{0, 0, cell, cell});
            image(arrow, arrows[i], false);
        }
        // The pad's own hit area over the cells.
        auto& hit = base.addChild("HitArea");
        hit.addComponent<ke::UIRect>(ke::Rect{0, 0, baseSize, baseSize});
        hit.addComponent<ke::Image>().color = ke::Color::clear();
    }
    auto& knob = base.addChild("Handle");
    knob.addComponent<ke::UIRect>(ke::Rect{0, 0, knobSize, knobSize});
    if (!pad) image(knob, "stick_knob", false);
}

AnchoredRect& anchor(ke::GameObject& o, AnchoredRect::Corner c, ke::Vec2 margin, ke::Vec2 size) {
    auto& a = o.addComponent<AnchoredRect>();
    a.corner = c;
    a.margin = margin;
    a.size = size;
    return a;
}

void BuildControllers(ke::Scene& scene) {
    auto& managerObject = scene.createObject("ControllerManager");
    auto& cm = managerObject.addComponent<ControllerManager>();

    // Floating joystick: the whole play area takes touches that hit no other UI.
    auto& floating = canvas(scene, "FloatingJoystickCanvas", 40, 0);
    auto& floatingArea = safePanel(floating).addChild("FloatingJoystick");
    floatingArea.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    anchor(floatingArea, AnchoredRect::Corner::Stretch, {0, 0}, {});
    stickParts(floatingArea, CONTROLLER_BASE_SIZE, CONTROLLER_KNOB_SIZE, false, false);
    cm._floatingJoystickCanvas = &floating;
    cm._floatingJoystick = &floatingArea.addComponent<FloatingJoystick>();

    // Fixed joystick at the bottom left.
    auto& fixed = canvas(scene, "FixedJoystickCanvas", 40, 0);
    auto& fixedStick = safePanel(fixed).addChild("FixedJoystick");
    fixedStick.addComponent<ke::UIRect>();
    anchor(fixedStick, AnchoredRect::Corner::BottomLeft, {90, 150}, {CONTROLLER_BASE_SIZE, CONTROLLER_BASE_SIZE});
    stickParts(fixedStick, CONTROLLER_BASE_SIZE, CONTROLLER_KNOB_SIZE, true, false);
    cm._fixedJoystickCanvas = &fixed;
    cm._fixedJoystick = &fixedStick.addComponent<FixedJoystick>();

    // Nine-cell pad at the same place.
    auto& pad = canvas(scene, "VirtualPadCanvas", 40, 0);
    auto& padObject = safePanel(pad).addChild("VirtualPad");
    padObject.addComponent<ke::UIRect>();
    anchor(padObject, AnchoredRect::Corner::BottomLeft, {90, 150}, {PAD_SIZE, PAD_SIZE});
    stickParts(padObject, PAD_SIZE, CONTROLLER_KNOB_SIZE, true, true);
    auto& loader = padObject.addComponent<VirtualPadImageLoader>();
    loader._initialSprite = ke::uiRegion("pad_cell");
    loader._changedSprite = ke::uiRegion("pad_cell_lit");
    cm._virtualPadCanvas = &pad;
    cm._virtualPad = &padObject.addComponent<VirtualPad>();

    for (ke::GameObject* c : {&floatingArea, &fixedStick, &padObject}) c->setActive(false);

    // Dash and search buttons at the bottom right, always shown while a room is played.
    auto& buttons = canvas(scene, "ButtonCanvas", 41, 1);
    auto& panel = safePanel(buttons);
    auto& search = panel.addChild("SearchButton");
    search.addComponent<ke::UIRect>();
    anchor(search, AnchoredRect::Corner::BottomRight, {90, 330}, {SEARCH_BUTTON_SIZE, SEARCH_BUTTON_SIZE});
    image(search, "round_button", true);
    auto& searchIcon = search.addChild("Icon");
    searchIcon.addComponent<ke::UIRect>(ke::Rect{SEARCH_BUTTON_SIZE * 0.2f, SEARCH_BUTTON_SIZE * 0.2f,
                                                 SEARCH_BUTTON_SIZE * 0.6f, SEARCH_BUTTON_SIZE * 0.6f});
    image(searchIcon, "icon_search", false);
    auto& searchButton = search.addComponent<SearchButton>();
    auto& sb = search.addComponent<ke::Button>();
    sb.normal = ke::uiRegion("round_button");
    sb.pressed = ke::uiRegion("round_button_pressed");
    sb.onClick = [&searchButton] { searchButton.PushSearchButton(); };

    auto& dash = panel.addChild("DashButton");
    dash.addComponent<ke::UIRect>();
    anchor(dash, AnchoredRect::Corner::BottomRight, {330, 130}, {DASH_BUTTON_SIZE, DASH_BUTTON_SIZE});
    image(dash, "round_button", true);
    auto& dashIcon = dash.addChild("Icon");
    dashIcon.addComponent<ke::UIRect>(ke::Rect{DASH_BUTTON_SIZE * 0.2f, DASH_BUTTON_SIZE * 0.2f, DASH_BUTTON_SIZE * 0.6f,
                                               DASH_BUTTON_SIZE * 0.6f});
    image(dashIcon, "icon_dash", false);
    dash.addComponent<DashButton>();

    managerObject.addComponent<DesktopControls>();
}
}  // namespace

void RegisterInput() {
    SceneRegistry::Get().uiParts.push_back(BuildControllers);
    auto& hooks = CharacterHooks::Get();
    hooks.moveAxes = [] {
        auto* cm = ControllerManager::InstanceIfPresent();
        return cm ? ke::Vec2{cm->GetHorizontal(), cm->GetVertical()} : ke::Vec2{};
    };
    hooks.activateController = [] {
        if (auto* cm = ControllerManager::InstanceIfPresent()) cm->Active();
    };
    GameHooks::Get().afterUiLoaded.push_back([] {
        if (auto* cm = ControllerManager::Instance()) cm->Initialize();
    });
}
