/*
 * Builds the HUD, the item windows, the game over screen and the letterbox mask in the UI scene,
 * and connects them to the rest of the game. Registration queues the builder for the scene and a
 * hook for after it has loaded; the hook moves the controller's buttons into the footer and then
 * initialises every window. Rooms and dialogue reach the windows through service functions and
 * commands that look the UI up at the moment of the call, so they do nothing while there is no UI.
 * State dumps read the same objects for inspection.
 */
#include "game/ui/UIManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/UiImage.hpp"
#include "engine/platform/Renderer.hpp"
#include "game/camera/ScreenFitting.hpp"
#include "game/core/GameHooks.hpp"
#include "game/core/SceneRegistry.hpp"
#include "game/core/StateDump.hpp"
#include "game/hints/HintManager.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/input/PadAndButtons.hpp"
#include "game/stage/Stage.hpp"
#include "game/stage/StageServices.hpp"
#include "game/widgets/ButtonRegistry.hpp"
#include "game/ui/ConfigManager.hpp"
#include "game/ui/MenuController.hpp"
#include "game/core/PlayServices.hpp"
#include "game/widgets/WindowKit.hpp"

void RegisterUiLab();

// --- the manager --------------------------------------------------------------------------------

void UIManager::Initialize() {
    // The flag makes a repeated call harmless: it would otherwise initialise the windows again and
    // hide a HUD that a room has already shown.
    if (_initialized) return;
    _initialized = true;
    InitializeComponents();
    // The HUD starts inactive and appears when the showMainUI service is called.
    if (_mainUI) _mainUI->Hide();
}

// Each pointer is looked up on this object and stays null when the component is missing, which is
// why the services check it before use. The HUD comes first, then the item windows, the menu's
// windows and game over.
void UIManager::InitializeComponents() {
    ke::GameObject& o = gameObject();
    if ((_mainUI = o.getComponent<::MainUI>())) _mainUI->Initialize();
    if ((_itemController = o.getComponent<::ItemController>())) _itemController->Initialize();
    if ((_itemSelectController = o.getComponent<::ItemSelectController>())) _itemSelectController->Initialize();
    // The menu, the settings and the hint window initialise once, whoever asks first.
    if ((_menuController = o.getComponent<::MenuController>())) _menuController->InitIfNeeded();
    if ((_configManager = o.getComponent<::ConfigManager>())) _configManager->InitIfNeeded();
    if ((_hintManager = o.getComponent<::HintManager>())) _hintManager->InitIfNeeded();
    if ((_gameOverManager = o.getComponent<::GameOverManager>())) _gameOverManager->Initialize();
}

// Lists the direct children whose canvas is enabled and active, in child order. The HUD's own
// canvas is among them while it is shown; the letterbox mask is not, as it lives on a separate
// object in the scene.
std::vector<std::string> UIManager::OpenWindows() const {
    std::vector<std::string> out;
    for (auto& child : gameObject().children()) {
        auto* canvas = child->getComponent<ke::Canvas>();
        if (canvas && canvas->enabled() && child->activeInHierarchy()) out.push_back(child->name());
    }
    return out;
}

// --- the scene's objects ------------------------------------------------------------------------

namespace {
using namespace WindowKit;
constexpr float W = ke::Renderer::REFERENCE_WIDTH, H = ke::Renderer::REFERENCE_HEIGHT;
constexpr float BAR_HEIGHT = 168;
// The order of the canvases: the mask comes after the HUD, the item windows after the mask, and
// the selection after the item window. The menu's 300 falls between the selection and game over,
// so a new window needs a number that fits this sequence.
constexpr int HUD_SORT = 35, MASK_SORT = 90, ITEM_SORT = 220, ITEM_SELECT_SORT = 230, GAME_OVER_SORT = 500;
const ke::Color SELECTED_INK = ke::Color::rgb8(255, 226, 120);
const ke::Color HUD_EDGE = ke::Color::rgb8(28, 22, 40);

ke::Image& ArtImage(ke::GameObject& o, const std::string& frame, int border, float scale, ke::Color fallback) {
    return FrameArt(o.addComponent<ke::Image>(), frame, border, fallback, scale);
}

// Makes a named child with its rectangle already attached. Several names matter, as other code
// finds "Edge", "HintButton" and "NameText" by them.
ke::GameObject& Child(ke::GameObject& parent, const std::string& name, ke::Rect rect) {
    auto& o = parent.addChild(name);
    o.addComponent<ke::UIRect>(rect);
    return o;
}

// A HUD button: the button art with an icon and a caption beside it.
ke::Button& IconButton(ke::GameObject& parent, const std::string& name, ke::Rect rect, const std::string& icon,
                       const std::string& caption, std::function<void()> onClick) {
    // The button's own caption is left empty because the text is placed beside the icon below.
    ke::Button& b = CaptionButton(parent, name, rect, "", std::move(onClick));
    // The icon is centred in height and then lifted by 4, as the label is. For a button 380 by 148
    // it sits at y 38, and the label starts 12 after the icon at x 112 and is 244 wide, leaving 24
    // free on the right.
    auto& iconObject = Child(b.gameObject(), "Icon", {36, (rect.h - 64) / 2 - 4, 64, 64});
    auto& img = iconObject.addComponent<ke::Image>();
    img.region = ke::uiRegion(icon);
    // Neither the icon nor the label catches touches, so a tap on them reaches the button
    // underneath.
    img.raycastTarget = false;
    // With no such icon in the art the image is made clear, so no plain square shows in its place.
    if (!img.region.valid()) img.color = ke::Color::clear();
    auto& label = Text(b.gameObject(), "Text", {112, -4, rect.w - 136, rect.h}, caption, 56);
    label.raycastTarget = false;
    label.wrap = false;
    return b;
}

// The bar's colour from the bar to the screen's edge, placed by the header and the footer.
void EdgeBand(ke::GameObject& bar) {
    // The size is left at zero because the bar's StretchBar finds this child by name and sizes it
    // on every update.
    auto& edge = Child(bar, "Edge", {0, 0, 0, 0});
    auto& img = edge.addComponent<ke::Image>();
    img.color = HUD_EDGE;
    img.raycastTarget = false;
}

void BuildHud(ke::GameObject& ui, MainUI& main) {
    auto& canvas = WindowCanvas(ui, "MainCanvas", HUD_SORT);
    // The header and footer are children of this panel, so their placement takes its rectangle as
    // the frame, not the whole screen.
    auto& safe = Child(canvas, "SafeArea", {0, 0, W, H});
    safe.addComponent<SafeAreaPanel>();
    main._mainCanvas = &canvas;
    main._mainCanvasScaler = safe.getComponent<ke::UIRect>();
    auto& reg = ButtonRegistry::Get();

    // Header: the menu on the left, the hint on the right. Starts hidden; rooms show it.
    auto& header = Child(safe, "Header", {0, 0, W, BAR_HEIGHT});
    auto& hg = header.addComponent<ke::CanvasGroup>();
    // Transparent and not taking touches is the same state HeaderUI::Hide leaves, so the first
    // Show fades in from zero.
    hg.alpha = 0;
    hg.blocksRaycasts = false;
    ArtImage(header, "bar", 4, ART_SCALE, ke::Color::rgb8(30, 24, 44, 220));
    EdgeBand(header);
    main.HeaderUI = &header.addComponent<HeaderUI>();
    reg.Bind("PushMenuOpenButton", IconButton(header, "MenuButton", {24, 10, 380, 148}, "icon_menu", "メニュー", [] {
                 if (auto* m = MenuController::InstanceIfPresent()) m->PushMenuOpenButton();
             }));
    reg.Bind("PushHintButton", IconButton(header, "HintButton", {W - 24 - 320, 10, 320, 148}, "icon_hint", "ヒント", [] {
                 if (auto* h = HintManager::InstanceIfPresent()) h->PushHintButton();
             }));

    // Footer: the item button; the dash and search buttons join it once the UI scene is complete.
    auto& footer = Child(safe, "Footer", {0, H - FooterUI::ANCHORED_Y - BAR_HEIGHT, W, BAR_HEIGHT});
    auto& fg = footer.addComponent<ke::CanvasGroup>();
    fg.alpha = 0;
    fg.blocksRaycasts = false;
    ArtImage(footer, "bar", 4, ART_SCALE, ke::Color::rgb8(30, 24, 44, 220));
    EdgeBand(footer);
    main.FooterUI = &footer.addComponent<FooterUI>();
    ke::GameObject* uiObject = &ui;
    // The item controller is looked up on the UI object at the time of the tap.
    reg.Bind("PushItemButton", IconButton(footer, "ItemButton", {24, 10, 380, 148}, "icon_items", "アイテム", [uiObject] {
                 if (auto* items = uiObject->getComponent<ItemController>()) items->PushItemButton();
             }));
}

// The dash and search buttons of the controllers belong to the footer: moved under it (they keep
// their own components and corner placement), so they show, hide and take touches with it.
void CarryControllerButtons(MainUI& main) {
    if (!main.FooterUI) return;
    ke::GameObject& footer = main.FooterUI->gameObject();
    ke::GameObject* panel = nullptr;
    for (auto* scene : {footer.scene()})
        if (scene) panel = scene->find("ButtonCanvas/SafeArea");
    // Without the controller's canvas there is nothing to move, and the footer keeps just the item
    // button.
    if (!panel) return;
    // Each button is detached from its old panel and handed straight to the footer, so it has one
    // parent at a time. A button that is not found is skipped.
    for (const char* name : {"SearchButton", "DashButton"})
        if (auto* b = panel->find(name)) footer.adopt(panel->detach(*b));
    if (auto* dash = footer.find("DashButton")) main.FooterUI->DashButton = dash->getComponent<DashButton>();
}

// One item row: a frame, the item's icon and its name (placed by the window's layout), as a
// toggle that lights up while chosen.
ke::GameObject& ItemRow(ke::GameObject& parent) {
    auto& row = Child(parent, "ItemNode", {0, 0, 1000, 112});
    ke::Image* frame = &ArtImage(Child(row, "Frame", {0, 0, 1000, 112}), "window_dark", 5, 4, ke::Color::rgb8(24, 20, 40));
    frame->raycastTarget = false;
    auto& icon = Child(row, "Icon", {16, 8, 96, 96});
    auto& iconImage = icon.addComponent<ke::Image>();
    iconImage.raycastTarget = false;
    iconImage.wholePixels = true;
    // Laid out (and so never drawn larger than) at the base layout's size, where the longest name fits.
    Text(row, "NameText", {124, 0, 864, 112}, "", 64, ke::TextAlign::Left);
    auto& toggle = row.addComponent<ke::Toggle>();
    // The toggle's own box and check are made clear because the frame and the name's colour show
    // the chosen state.
    toggle.boxColor = ke::Color::clear();
    toggle.checkColor = ke::Color::clear();
    ke::Label* name = row.find("NameText")->getComponent<ke::Label>();
    // Both looks are fetched once per row and kept by the callback, which also holds plain
    // pointers to the row's frame and label. These are children of the row that owns the toggle,
    // so they must not be removed on their own.
    ke::TextureRegion normal = frame->region, lit = ke::uiRegion("button_normal");
    toggle.onValueChanged = [frame, name, normal, lit](bool on) {
        // Swapping the art needs both pictures. If either is missing, the frame is tinted instead,
        // so a chosen row still stands out.
        if (lit.valid() && normal.valid()) frame->region = on ? lit : normal;
        else frame->color = on ? ke::Color::rgb8(70, 96, 150) : ke::Color::rgb8(24, 20, 40);
        name->style.color = on ? SELECTED_INK : INK;
    };
    return row;
}

// The item windows, top to bottom: the title, the rows, the box describing the item tapped, a
// line for what the window asks (the selection's), and the buttons.
constexpr float ITEM_PANEL_H = 1720, ITEM_BUTTONS_Y = 1540;

// Builds what both item windows have in common. The row container, the empty text and the
// description labels are handed back through the reference parameters, and the panel is returned
// so the caller can add its own buttons.
ke::GameObject& ItemWindowFrame(ke::GameObject& ui, const char* canvasName, int sort, const std::string& title,
                                ke::GameObject*& nodes, ke::GameObject*& emptyText, ItemDescriptionBox& description) {
    auto& canvas = WindowCanvas(ui, canvasName, sort);
    canvas.getComponent<ke::CanvasGroup>()->alpha = 0;
    // Disabled from the start, so IsShown is false for both windows until they are opened.
    canvas.getComponent<ke::Canvas>()->setEnabled(false);
    Backdrop(canvas, 0.55f);
    auto& panel = Panel(canvas, "Panel", {60, 172, 1160, ITEM_PANEL_H});
    Text(panel, "Title", {0, 30, 1160, 100}, title, 72, ke::TextAlign::Center, GOLD);
    // From the top, the rows take 150 to 1170, the description 1190 to 1440, the notice 1450 to
    // 1530 and the buttons 1540 to 1670 of a panel 1720 high. A taller part has to take its room
    // from a neighbour.
    nodes = &Child(panel, "ItemNodes", {40, 150, 1080, 1020});
    // The group keeps one row chosen: a second tap on the lit row does not turn it off.
    nodes->addComponent<ke::ToggleGroup>().allowSwitchOff = false;
    auto& empty = Text(*nodes, "EmptyText", {0, 420, 1080, 100}, "何も持っていない", 64);
    empty.style.color = ke::Color::rgb8(180, 170, 190);
    emptyText = &empty.gameObject();
    auto& box = Child(panel, "Description", {40, 1190, 1080, 250});
    ArtImage(box, "window_dark", 5, 4, ke::Color::rgb8(24, 20, 40)).raycastTarget = false;
    description.name = &Text(box, "ItemName", {36, 26, 1008, 64}, "", 48, ke::TextAlign::Left, GOLD);
    description.name->wrap = false;
    description.text = &Text(box, "DescriptionText", {36, 98, 1008, 136}, "", 48, ke::TextAlign::Left);
    // Aligned to the top so that a short text starts right under the name and does not float in
    // the middle of the box.
    description.text->style.valign = ke::TextVAlign::Top;
    description.text->style.lineSpacing = 0.3f;
    return panel;
}

void BuildItemWindow(ke::GameObject& ui, ItemController& items) {
    auto& panel = ItemWindowFrame(ui, ItemController::CANVAS_NAME, ITEM_SORT, "もちもの", items._itemNodes, items._emptyText,
                                  items._description);
    // The window keeps this function and calls it for each row it adds, so both windows share the
    // same row.
    items._itemNode = ItemRow;
    // The callback keeps a plain pointer; controller and window hang on the same UI object.
    ItemController* c = &items;
    ButtonRegistry::Get().Bind("PushItemPanelCloseButton",
                               CaptionButton(panel, "CloseButton", {360, ITEM_BUTTONS_Y, 440, 130}, "閉じる",
                                             [c] { c->PushItemPanelCloseButton(); }, true, 60));
}

void BuildItemSelectWindow(ke::GameObject& ui, ItemSelectController& select) {
    auto& panel = ItemWindowFrame(ui, ItemSelectController::CANVAS_NAME, ITEM_SELECT_SORT, "どれを使う？", select.itemNodes,
                                  select._emptyText, select._description);
    select._itemNode = ItemRow;
    ItemSelectController* c = &select;
    auto& reg = ButtonRegistry::Get();
    // The two buttons are 440 wide at x 110 and 610, so the panel's 1160 divides into margins of
    // 110 and a gap of 60. The button is also kept in the controller, apart from its binding in
    // the registry.
    select._useButton =
        &CaptionButton(panel, "UseButton", {110, ITEM_BUTTONS_Y, 440, 130}, "使う", [c] { c->PushUseButton(); }, false, 60);
    reg.Bind("PushUseButton", *select._useButton);
    // Empty at first; the controller writes here when the use button is pressed with no row
    // chosen.
    select._noticeText = &Text(panel, "NoticeText", {60, 1450, 1040, 80}, "", 48, ke::TextAlign::Center, SELECTED_INK);
    reg.Bind("PushCancelButton", CaptionButton(panel, "CancelButton", {610, ITEM_BUTTONS_Y, 440, 130}, "やめる",
                                               [c] { c->PushCancelButton(); }, true, 60));
}

void BuildGameOver(ke::GameObject& ui, GameOverManager& gameOver) {
    auto& canvas = WindowCanvas(ui, GameOverManager::CANVAS_NAME, GAME_OVER_SORT);
    canvas.getComponent<ke::CanvasGroup>()->alpha = 0;
    canvas.getComponent<ke::Canvas>()->setEnabled(false);
    auto& panel = Child(canvas, "Panel", {0, 0, W, H});
    panel.addComponent<ke::Image>().color = ke::Color::rgb8(8, 6, 16);
    // The button sits on the panel that covers the whole frame, so a tap anywhere on it counts. It
    // starts not interactable, and taps are ignored until that is turned on.
    auto& button = panel.addComponent<ke::Button>();
    button.interactable = false;
    GameOverManager* g = &gameOver;
    button.onClick = [g] { g->TapPanel(); };
    ButtonRegistry::Get().Bind("TapPanel", button);
    // The night and the grave, the width of the screen.
    auto& picture = Child(panel, "Picture", {0, 300, W, 768});
    auto& pic = picture.addComponent<ke::Image>();
    pic.region = ke::uiRegion("gameover_picture");
    pic.raycastTarget = false;
    // Without the picture a plain dark area fills its place.
    if (!pic.region.valid()) pic.color = ke::Color::rgb8(30, 26, 50);
    auto& texts = Child(panel, "Texts", {0, 0, W, H});
    // The texts have a canvas group of their own, so their alpha can change apart from the
    // window's.
    texts.addComponent<ke::CanvasGroup>().alpha = 0;
    auto& caption = Text(texts, "Caption", {0, 1150, W, 200}, "GAME OVER", 160, ke::TextAlign::Center,
                         ke::Color::rgb8(214, 58, 58));
    caption.style.effect = ke::TextEffect::Outline;
    caption.style.effectColor = ke::Color::rgb8(40, 8, 12);
    auto& message = Text(texts, "MessageText", {60, 1420, W - 120, 220}, "", 64);
    message.style.lineSpacing = 0.4f;
    auto& prompt = Child(panel, "TapPrompt", {0, 1700, W, 90});
    // The prompt does not block touches, so a tap on it still reaches the panel's button.
    prompt.addComponent<ke::CanvasGroup>().blocksRaycasts = false;
    Text(prompt, "Text", {0, 0, W, 90}, GameOverManager::TAP_PROMPT, 52, ke::TextAlign::Center).raycastTarget = false;
    prompt.setActive(false);
    gameOver._tapPrompt = &prompt;
}

void BuildEventMask(ke::Scene& scene) {
    // The mask is an object of its own in the scene, not a child of the UI object, so deactivating
    // the HUD leaves it alone.
    auto& o = scene.createObject("EventMaskCanvas");
    o.addComponent<ke::Canvas>().sortOrder = MASK_SORT;
    auto& g = o.addComponent<ke::CanvasGroup>();
    g.alpha = 0;
    // The mask changes just its alpha later on, so touches pass through it even while the bars
    // show.
    g.blocksRaycasts = false;
    o.addComponent<ke::UIRect>(ke::Rect{0, 0, W, H});
    o.addComponent<FullScreenRect>();  // the bars sit at the screen's own top and bottom
    auto& mask = o.addComponent<EventMaskController>();
    mask._canvasGroup = &g;
    // The loop's name decides which of the controller's two bar pointers is filled, so each name
    // must match the test below.
    for (const char* name : {"Header", "Footer"}) {
        auto& bar = Child(o, name, {0, 0, W, 200});
        auto& img = bar.addComponent<ke::Image>();
        img.color = ke::Color::black();
        img.raycastTarget = false;
        (std::string(name) == "Header" ? mask._header : mask._footer) = bar.getComponent<ke::UIRect>();
    }
    // Puts the mask in its hidden state at once. The offset of 40 moves a bar 200 high only partly
    // off the screen, so it is the alpha of 0 that hides it.
    mask.HideImmediatelyMask();
}

void BuildUi(ke::Scene& scene) {
    // The object may already exist, made by the menu's builder, which adds its own components to
    // it. Either order of the two builders ends with one object holding them all.
    ke::GameObject* ui = scene.find(UIManager::OBJECT_NAME);
    if (!ui) ui = &scene.createObject(UIManager::OBJECT_NAME);
    // The components are added before the windows are built because each builder stores pointers
    // in its component and lets the buttons call it.
    ui->addComponent<UIManager>();
    auto& main = ui->addComponent<MainUI>();
    auto& items = ui->addComponent<ItemController>();
    auto& select = ui->addComponent<ItemSelectController>();
    auto& gameOver = ui->addComponent<GameOverManager>();
    BuildHud(*ui, main);
    BuildItemWindow(*ui, items);
    BuildItemSelectWindow(*ui, select);
    BuildGameOver(*ui, gameOver);
    BuildEventMask(scene);
}

// Looked up anew on each call and not cached, so no pointer to a UI object that has gone is kept.
UIManager* Ui() { return UIManager::InstanceIfPresent(); }

nlohmann::json RowsJson(const std::vector<std::string>& rows) { return nlohmann::json(rows); }

void RegisterDump() {
    auto& d = StateDump::Get();
    // With no UI the list is an empty array, so a reader finds the same type either way.
    d.Add("windows", [] { return Ui() ? nlohmann::json(Ui()->OpenWindows()) : nlohmann::json::array(); });
    d.Add("hud", [] {
        auto* ui = Ui();
        auto* m = ui ? ui->GetMainUI() : nullptr;
        // The dump reads through all of these pointers, so it gives an empty object until both
        // bars have been initialised and have their groups.
        if (!m || !m->HeaderUI || !m->FooterUI || !m->HeaderUI->Group() || !m->FooterUI->Group()) return nlohmann::json::object();
        // Where each bar with its edge band reaches on the window, in window pixels.
        auto reach = [](ke::GameObject& bar) {
            ke::Rect r = bar.getComponent<ke::UIRect>()->absolute();
            if (auto* edge = bar.find("Edge")) {
                ke::Rect e = edge->getComponent<ke::UIRect>()->absolute();
                // Joins the bar and its edge band into one rectangle. A bar at y 60 with height
                // 168 and a band from 0 to 60 give top 0 and bottom 228.
                float top = std::min(r.y, e.y), bottom = std::max(r.y + r.h, e.y + e.h);
                r = {std::min(r.x, e.x), top, std::max(r.w, e.w), bottom - top};
            }
            auto& renderer = ke::Renderer::instance();
            // Both corners are converted, and the size is taken from the results, so the numbers
            // are in window pixels after scaling.
            ke::Vec2 a = renderer.referenceToWindow({r.x, r.y}), b = renderer.referenceToWindow({r.x + r.w, r.y + r.h});
            return nlohmann::json{{"top", std::lround(a.y)}, {"bottom", std::lround(b.y)}, {"width", std::lround(b.x - a.x)}};
        };
        return nlohmann::json{{"shown", m->IsShown()},
                              {"header", m->HeaderUI->Group()->alpha},
                              {"footer", m->FooterUI->Group()->alpha},
                              {"headerTouch", m->HeaderUI->Group()->blocksRaycasts},
                              {"footerTouch", m->FooterUI->Group()->blocksRaycasts},
                              {"headerReach", reach(m->HeaderUI->gameObject())},
                              {"footerReach", reach(m->FooterUI->gameObject())}};
    });
    d.Add("itemWindow", [] {
        auto* c = Ui() ? Ui()->GetItemController() : nullptr;
        if (!c) return nlohmann::json::object();
        return nlohmann::json{{"shown", c->IsShown()},
                              {"rows", RowsJson(c->RowNames())},
                              {"toggled", c->ToggledName()},
                              {"described", c->_description.Described()},
                              {"description", c->_description.text ? c->_description.text->text : ""}};
    });
    d.Add("itemSelect", [] {
        auto* c = Ui() ? Ui()->GetItemSelectController() : nullptr;
        if (!c) return nlohmann::json::object();
        return nlohmann::json{{"shown", c->IsShown()},
                              {"rows", RowsJson(c->RowNames())},
                              {"toggled", c->ToggledName()},
                              {"described", c->_description.Described()},
                              {"description", c->_description.text ? c->_description.text->text : ""},
                              {"selectItem", c->SelectItem},
                              {"useActions", c->OnUseButton.size()}};
    });
    d.Add("gameOver", [] {
        auto* g = Ui() ? Ui()->GetGameOverManager() : nullptr;
        if (!g) return nlohmann::json::object();
        return nlohmann::json{{"shown", g->IsShown()},
                              {"message", g->Message()},
                              {"canTap", g->CanTap()},
                              {"tapPrompt", g->PromptShown()},
                              {"alpha", g->_canvasGroup ? g->_canvasGroup->alpha : 0.0f},
                              {"textsAlpha", g->_textsCanvasGroup ? g->_textsCanvasGroup->alpha : 0.0f},
                              {"restartScene", g->RestartScene},
                              {"restartPosition", {g->RestartPosition.x, g->RestartPosition.y}}};
    });
}

void WireServices() {
    // Rooms call these functions without knowing the UI's classes. Each one checks for the UI and
    // the part it needs, and quietly does nothing if either is missing.
    auto& s = StageServices::Get();
    s.showMainUI = [] {
        if (auto* ui = Ui(); ui && ui->GetMainUI()) ui->GetMainUI()->Show();
    };
    s.showBars = [] {
        auto* m = Ui() ? Ui()->GetMainUI() : nullptr;
        if (!m) return;
        if (m->HeaderUI) m->HeaderUI->Show();
        if (m->FooterUI) m->FooterUI->Show();
    };
    s.hideBars = [] {
        auto* m = Ui() ? Ui()->GetMainUI() : nullptr;
        if (!m) return;
        if (m->HeaderUI) m->HeaderUI->Hide();
        if (m->FooterUI) m->FooterUI->Hide();
    };
    s.initializeFooterPosition = [] {
        if (auto* ui = Ui(); ui && ui->GetMainUI()) ui->GetMainUI()->InitializeFooterPosition();
    };
    s.addItem = [](const std::string& name) {
        if (auto* ui = Ui(); ui && ui->GetItemController()) ui->GetItemController()->AddItem(name);
    };
    s.removeItem = [](const std::string& name) {
        if (auto* ui = Ui(); ui && ui->GetItemController()) ui->GetItemController()->RemoveItem(name);
    };
    s.showItemSelectWindow = [](std::function<void()> action) {
        auto* c = Ui() ? Ui()->GetItemSelectController() : nullptr;
        if (!c) return;
        // The action is added before the window opens, so it is in place by the time the player
        // can press use. It joins the actions already in the list and does not replace them.
        c->AddUseAction(std::move(action));
        c->Show();
    };
    s.selectedItemName = [] {
        auto* c = Ui() ? Ui()->GetItemSelectController() : nullptr;
        // With no window the name is empty, the same answer as before the first use.
        return c ? c->SelectedItemName() : std::string();
    };
    s.showGameOver = [](const std::string& scene, ke::Vec2 position, CharacterDirection dir, const std::string& message) {
        auto* g = Ui() ? Ui()->GetGameOverManager() : nullptr;
        if (!g) return;
        // The restart place and the message are handed over before Show, so the screen opens with
        // the values of this defeat.
        g->SetInfo(scene, position, dir, message);
        g->Show();
    };
    s.isShowingGameOver = [] {
        // This searches the scenes for the manager itself and does not go through the UI manager
        // as the other services do.
        auto* g = ke::SceneManager::instance().findObjectOfType<GameOverManager>();
        return g && g->IsShown();
    };

    auto& p = PlayServices::Get();
    p.ShowFooter = [] {
        if (auto* ui = Ui(); ui && ui->GetMainUI() && ui->GetMainUI()->FooterUI) ui->GetMainUI()->FooterUI->Show();
    };
    p.HideFooter = [] {
        if (auto* ui = Ui(); ui && ui->GetMainUI() && ui->GetMainUI()->FooterUI) ui->GetMainUI()->FooterUI->Hide();
    };
    p.HideMainUI = [] {
        if (auto* ui = Ui(); ui && ui->GetMainUI()) ui->GetMainUI()->Hide();
    };
    p.InitializeItem = [] {
        if (auto* ui = Ui(); ui && ui->GetItemController()) ui->GetItemController()->InitializeItem();
    };
    // The menu's windows take the stick away through here when the input side has not said how.
    if (!p.SetControllerActive)
        p.SetControllerActive = [](bool on) {
            auto* cm = ControllerManager::InstanceIfPresent();
            if (!cm) return;
            if (on) cm->Active();
            else cm->Inactive();
        };
}
// Dialogue commands for the letterbox mask: "ShowMask [SECONDS]", "HideMask [SECONDS]",
// "ShowImmediatelyMask", "HideImmediatelyMask". They start the slide and go on at once.
void RegisterMaskCommands() {
    // The mask is searched for each time a command runs, since the commands are registered before
    // the scene that holds it is built.
    auto mask = [] { return ke::SceneManager::instance().findObjectOfType<EventMaskController>(); };
    auto seconds = [](const ke::dialogue::Command& c) {
        // No argument means the default of one second, and "0.5" gives half a second. A word that
        // is not a number reads as 0, which makes the mask jump to its end state with no slide.
        return c.args.empty() ? EventMaskController::DEFAULT_DURATION : static_cast<float>(std::atof(c.args[0].c_str()));
    };
    Stage::AddCommand("ShowMask", [mask, seconds](Stage&, const ke::dialogue::Command& c, std::function<void()> done) {
        if (auto* m = mask()) m->ShowMask(seconds(c));
        done();
        return true;
    });
    Stage::AddCommand("HideMask", [mask, seconds](Stage&, const ke::dialogue::Command& c, std::function<void()> done) {
        if (auto* m = mask()) m->HideMask(seconds(c));
        done();
        return true;
    });
    Stage::AddCommand("ShowImmediatelyMask", [mask](Stage&, const ke::dialogue::Command&, std::function<void()> done) {
        if (auto* m = mask()) m->ShowImmediatelyMask();
        done();
        return true;
    });
    Stage::AddCommand("HideImmediatelyMask", [mask](Stage&, const ke::dialogue::Command&, std::function<void()> done) {
        if (auto* m = mask()) m->HideImmediatelyMask();
        done();
        return true;
    });
}
}  // namespace

// Queues the work for when the UI scene is built and loaded; calling it creates no window yet. The
// services, dumps and commands can be set up right away because they look up their targets when
// used.
void RegisterUi() {
    SceneRegistry::Get().uiParts.push_back(BuildUi);
    GameHooks::Get().afterUiLoaded.push_back([] {
        auto* ui = UIManager::Instance();
        if (!ui) return;
        // The buttons move under the footer before Initialize, whose last step hides the HUD
        // canvas, so they are hidden with it from the start.
        if (auto* m = ui->gameObject().getComponent<MainUI>()) CarryControllerButtons(*m);
        ui->Initialize();
    });
    WireServices();
    RegisterDump();
    RegisterMaskCommands();
    RegisterUiLab();
}
