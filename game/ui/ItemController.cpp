/*
 * Shows the held items in two windows, one for reading about them and one for choosing an item to
 * use. Each Show rebuilds the rows from ItemData in the save data through the ItemRows helpers,
 * which create, wire and lay out a row whose toggle feeds the description box. ItemController also
 * adds and removes items, keeping save data and rows in step. ItemSelectController stores the
 * chosen name in SelectItem and then runs the queued OnUseButton actions, while cancelling drops
 * them. Initialize must run before Show, since it binds the canvas and the toggle group.
 */
#include "game/ui/ItemController.hpp"

#include <algorithm>

#include "engine/core/Log.hpp"
#include "engine/gfx/UiImage.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "game/audio/AUDIO.hpp"
#include "game/audio/AudioManager.hpp"
#include "game/characters/Player.hpp"
#include "game/input/ControllerManager.hpp"
#include "game/save/SaveDataManager.hpp"
#include "game/stage/EventManager.hpp"
#include "game/characters/PlayerManager.hpp"
#include "game/ui/ItemTexts.hpp"
#include "game/ui/UIManager.hpp"
#include "game/widgets/WindowKit.hpp"
#include "game/ui/UiFade.hpp"

namespace {
// Null until the save manager exists and is ready; callers then show an empty list or leave the
// items unchanged.
GameData* Data() {
    auto* s = SaveDataManager::Instance();
    return s && s->IsReady() ? &s->GameData() : nullptr;
}

void PlaySe(const char* name) {
    if (auto* am = AudioManager::InstanceIfPresent()) am->PlaySE(name);
}

void ControllerActive(bool on) {
    auto* cm = ControllerManager::InstanceIfPresent();
    if (!cm) return;
    if (on) cm->Active();
    else cm->Inactive();
}

FooterUI* Footer() {
    auto* ui = UIManager::InstanceIfPresent();
    return ui && ui->GetMainUI() ? ui->GetMainUI()->GetFooterUI() : nullptr;
}
HeaderUI* Header() {
    auto* ui = UIManager::InstanceIfPresent();
    return ui && ui->GetMainUI() ? ui->GetMainUI()->GetHeaderUI() : nullptr;
}

void Destroy(ke::GameObject* row) {
    row->setActive(false);  // gone from the window this frame, whenever the object itself goes
    row->destroy();
}

void Empty(ke::GameObject* emptyText, bool empty) {
    if (emptyText) emptyText->setActive(empty);
}

// The alpha is not reset here: Close leaves it at 0, and that is what lets the next opening fade
// in from nothing.
void Open(ke::Canvas* canvas, ke::CanvasGroup* group, ke::TweenHandle& fade, ke::AliveToken link) {
    if (!canvas || !group) return;
    fade.kill();
    canvas->setEnabled(true);
    fade = UiFade::To(group, 1.0f, UiFade::WINDOW_FADE, std::move(link));
}

void Close(ke::Canvas* canvas, ke::CanvasGroup* group, ke::TweenHandle& fade) {
    // A fade-in still running would raise the alpha again after it is set to 0. Closing itself is
    // immediate, with no fade.
    fade.kill();
    if (group) group->alpha = 0;
    if (canvas) canvas->setEnabled(false);
}
}  // namespace

// --- rows ---------------------------------------------------------------------------------------

namespace ItemRows {

// A row is a finger's size (148: 45 pt on a 390-pt-wide phone); more items than fit one column go
// into two, and more than fit two make the rows shorter.
constexpr int ONE_COLUMN_ROWS = 6;
constexpr float ROW_HEIGHT = 148, ROW_GAP = 12, COLUMN_GAP = 24;

// Rows fill the first column from top to bottom, then the second. With 7 rows in a container 1000
// wide there are two columns of width (1000 - 24) / 2 = 488 and 4 rows per column, so index 5
// lands in column 1, row 1, at x = 512.
void Layout(const std::vector<ke::GameObject*>& rows, const ke::UIRect& container) {
    int n = static_cast<int>(rows.size());
    int columns = n > ONE_COLUMN_ROWS ? 2 : 1;
    float width = columns == 1 ? container.rect.w : (container.rect.w - COLUMN_GAP) / 2;
    // An odd count rounds up, giving the first column the extra row. The lower bound of 1 keeps an
    // empty list from dividing by zero in the height below. That height makes the rows and the
    // gaps between them fill the container exactly: 6 rows in a height of 600 get (600 + 12) / 6 -
    // 12 = 90 each.
    int perColumn = std::max(columns == 1 ? n : (n + 1) / 2, 1);
    // Rows shrink when a column holds more than the container's height.
    float height = std::min(ROW_HEIGHT, (container.rect.h + ROW_GAP) / static_cast<float>(perColumn) - ROW_GAP);
    bool narrow = columns > 1;
    for (int i = 0; i < n; ++i) {
        auto* rect = rows[i]->getComponent<ke::UIRect>();
        if (!rect) continue;
        int column = i / perColumn, row = i % perColumn;
        rect->rect = {column * (width + COLUMN_GAP), row * (height + ROW_GAP), width, height};
        // The icon fills the row's height, less in two columns, where the name beside it is a step
        // smaller too, so the longest name (おじいさんの手紙) still fits.
        float icon = std::min(height - 16, narrow ? 96.0f : 132.0f);
        if (auto* o = rows[i]->find("Icon"))
            if (auto* r = o->getComponent<ke::UIRect>()) r->rect = {16, (height - icon) / 2, icon, icon};
        if (auto* name = rows[i]->find("NameText")) {
            if (auto* r = name->getComponent<ke::UIRect>()) {
                // The name starts 12 after the icon's right edge (16 + icon) and ends 12 before
                // the row's.
                r->rect = {icon + 28, 0, width - icon - 40, height};
            }
            if (auto* l = name->getComponent<ke::Label>()) l->style.size = narrow ? 48 : 64;
        }
        if (auto* frame = rows[i]->find("Frame"))
            if (auto* r = frame->getComponent<ke::UIRect>()) r->rect = {0, 0, width, height};
    }
}

// The label's text is also the row's key: Name reads it back for lookup, removal and selection, so
// it must stay equal to the name in the save data.
void SetName(ke::GameObject& row, const std::string& name) {
    if (auto* text = row.find("NameText"))
        if (auto* l = text->getComponent<ke::Label>()) l->text = name;
    if (auto* icon = row.find("Icon"))
        if (auto* img = icon->getComponent<ke::Image>()) {
            img->region = ke::uiRegion("item/" + name);
            // An item without a picture of its own gets a fully transparent icon.
            img->color = img->region.valid() ? ke::Color::white() : ke::Color::clear();
        }
}

std::string Name(const ke::GameObject& row) {
    if (auto* text = row.find("NameText"))
        if (auto* l = text->getComponent<ke::Label>()) return l->text;
    return {};
}

// The toggle's handler keeps a reference to the box, so the box must outlive the row, while the
// name is copied. The group gets a raw pointer to the toggle, which whoever destroys the row has
// to take out again.
ke::GameObject& Add(ke::GameObject& parent, const ItemNodeTemplate& make, const std::string& name, ke::ToggleGroup* group,
                    ItemDescriptionBox& box) {
    ke::GameObject& row = make(parent);
    SetName(row, name);
    if (auto* toggle = row.getComponent<ke::Toggle>()) {
        if (group) {
            toggle->group = group;
            group->toggles.push_back(toggle);
        }
        // The row's own look first (lit or not), then the description of the item chosen.
        toggle->onValueChanged = [look = std::move(toggle->onValueChanged), &box, name](bool on) {
            // The handler that came with the template was moved into look before this one replaced
            // it; it may be empty.
            if (look) look(on);
            // A toggle going off is ignored, so the description stays on the last item chosen.
            if (on) box.Show(name);
        };
    }
    return row;
}

// The first lit row in list order decides; the result is empty when none is lit.
std::string Toggled(const std::vector<ke::GameObject*>& rows) {
    for (auto* row : rows)
        if (auto* t = row->getComponent<ke::Toggle>(); t && t->isOn()) return Name(*row);
    return {};
}

}  // namespace ItemRows

// --- the description box --------------------------------------------------------------------------

void ItemDescriptionBox::Show(const std::string& item) {
    // Kept apart from the label, so Described works even when no label is set.
    _item = item;
    if (name) name->text = item;
    if (text) {
        text->text = ItemTexts::Description(item);
        // Clear leaves the text faded for the prompt, so the full ink colour has to be put back
        // here.
        text->style.color = WindowKit::INK;
    }
}

void ItemDescriptionBox::Clear() {
    _item.clear();
    if (name) name->text.clear();
    if (text) {
        text->text = PROMPT;
        text->style.color = WindowKit::INK.withAlpha(0.6f);
    }
}

std::string ItemDescriptionBox::Described() const { return _item; }

// --- item window --------------------------------------------------------------------------------

void ItemController::Initialize() {
    if (auto* c = gameObject().find(CANVAS_NAME)) {
        _canvas = c->getComponent<ke::Canvas>();
        _canvasGroup = c->getComponent<ke::CanvasGroup>();
    }
    // The group is found only if _itemNodes was set before this call; without it rows are still
    // made, but their toggles join no group.
    if (_itemNodes) _toggleGroup = _itemNodes->getComponent<ke::ToggleGroup>();
    _description.Clear();
}

void ItemController::InitializeItem() {
    // The group's raw pointers go first, so none is left pointing at a toggle whose row is
    // destroyed next.
    if (_toggleGroup) _toggleGroup->toggles.clear();
    for (auto* row : _itemNodeList) Destroy(row);
    _itemNodeList.clear();
    _description.Clear();
    if (auto* data = Data())
        for (const auto& name : data->ItemData) AddItemNode(name);
    // With no items AddItemNode never runs, so the empty text has to be switched on here.
    Empty(_emptyText, _itemNodeList.empty());
}

void ItemController::AddItemNode(const std::string& name) {
    if (!_itemNodes || !_itemNode) return;
    ke::GameObject& row = ItemRows::Add(*_itemNodes, _itemNode, name, _toggleGroup, _description);
    _itemNodeList.push_back(&row);
    // All rows are laid out again, not just the new one: the seventh item turns one column into
    // two and moves and resizes the others.
    ItemRows::Layout(_itemNodeList, *_itemNodes->getComponent<ke::UIRect>());
    Empty(_emptyText, false);
}

void ItemController::AddItem(const std::string& name) {
    auto* data = Data();
    if (!data) return;
    // Asked before the item is added, because afterwards the answer would no longer tell a new
    // item from an old one.
    bool held = data->HasItem(name);
    data->AddItem(name);
    // A name already held keeps its one row.
    if (!held) AddItemNode(name);
}

// The item's index in the save data doubles as its row index, so both lists must keep the same
// order. An unknown name changes nothing.
void ItemController::RemoveItem(const std::string& name) {
    auto* data = Data();
    if (!data) return;
    int index = data->CheckItemIndex(name);
    if (index < 0) return;
    RemoveItemNode(index);
    data->RemoveItem(name);
}

void ItemController::RemoveItemNode(int index) {
    // With no row at that index only the window part is skipped; RemoveItem still takes the item
    // out of the save data.
    if (index < 0 || index >= static_cast<int>(_itemNodeList.size())) return;
    ke::GameObject* row = _itemNodeList[index];
    // Compared while the row still exists, since its name is read from its label. The description
    // of another item stays.
    if (_description.Described() == ItemRows::Name(*row)) _description.Clear();
    // The pointer must leave the group before the row is destroyed, or later walks over the
    // toggles would follow a dangling one.
    if (_toggleGroup)
        if (auto* t = row->getComponent<ke::Toggle>())
            std::erase(_toggleGroup->toggles, t);
    Destroy(row);
    _itemNodeList.erase(_itemNodeList.begin() + index);
    // Closes the gap, and going from 7 rows to 6 brings back the single column.
    if (_itemNodes) ItemRows::Layout(_itemNodeList, *_itemNodes->getComponent<ke::UIRect>());
    Empty(_emptyText, _itemNodeList.empty());
}

void ItemController::Show() {
    // Rebuilding on every opening picks up items changed directly in the save data, and also drops
    // the previous choice and description.
    InitializeItem();
    Open(_canvas, _canvasGroup, _fade, gameObject().aliveToken());
}

void ItemController::Hide() { Close(_canvas, _canvasGroup, _fade); }

void ItemController::PushItemButton() {
    ControllerActive(false);
    if (auto* f = Footer()) f->Hide();
    Show();
    PlaySe(AUDIO::SE_UI_SELECT);
}

// Undoes PushItemButton: the controller and the footer it turned off come back on.
void ItemController::PushItemPanelCloseButton() {
    Hide();
    ControllerActive(true);
    if (auto* f = Footer()) f->Show();
    PlaySe(AUDIO::SE_UI_BACK);
}

std::vector<std::string> ItemController::RowNames() const {
    std::vector<std::string> out;
    for (auto* row : _itemNodeList) out.push_back(ItemRows::Name(*row));
    return out;
}

// Gives the first row with this name, or null when there is none.
ke::GameObject* ItemController::Row(const std::string& name) const {
    for (auto* row : _itemNodeList)
        if (ItemRows::Name(*row) == name) return row;
    return nullptr;
}

// --- item selection -----------------------------------------------------------------------------

void ItemSelectController::Initialize() {
    if (auto* c = gameObject().find(CANVAS_NAME)) {
        _canvas = c->getComponent<ke::Canvas>();
        _canvasGroup = c->getComponent<ke::CanvasGroup>();
    }
    if (itemNodes) _toggleGroup = itemNodes->getComponent<ke::ToggleGroup>();
    _description.Clear();
}

// Follows the same order as the item window: group pointers out, rows destroyed, then new rows
// from the save data.
void ItemSelectController::InitializeItem() {
    if (_toggleGroup) _toggleGroup->toggles.clear();
    for (auto* row : _itemNodeList) Destroy(row);
    _itemNodeList.clear();
    _description.Clear();
    if (auto* data = Data())
        for (const auto& name : data->ItemData) AddItemNode(name);
    Empty(_emptyText, _itemNodeList.empty());
}

void ItemSelectController::AddItemNode(const std::string& name) {
    if (!itemNodes || !_itemNode) return;
    ke::GameObject& row = ItemRows::Add(*itemNodes, _itemNode, name, _toggleGroup, _description);
    // Once an item is chosen, the request to choose one is done with.
    if (auto* toggle = row.getComponent<ke::Toggle>())
        toggle->onValueChanged = [chosen = std::move(toggle->onValueChanged), this](bool on) {
            // This wraps the handler ItemRows::Add installed, so a choice updates the row's look,
            // then the description, and clears the notice last.
            if (chosen) chosen(on);
            if (on && _noticeText) _noticeText->text.clear();
        };
    _itemNodeList.push_back(&row);
    ItemRows::Layout(_itemNodeList, *itemNodes->getComponent<ke::UIRect>());
    Empty(_emptyText, false);
}

// Hides the header as well as the footer, unlike the item window, and clears any notice left from
// an earlier try.
void ItemSelectController::Show() {
    if (auto* pm = PlayerManager::InstanceIfPresent())
        if (auto* p = pm->GetPlayer()) p->SetWasActivateAfterEvent(false);
    ControllerActive(false);
    if (auto* f = Footer()) f->Hide();
    if (auto* h = Header()) h->Hide();
    InitializeItem();
    if (_noticeText) _noticeText->text.clear();
    Open(_canvas, _canvasGroup, _fade, gameObject().aliveToken());
    PlaySe(AUDIO::SE_UI_SELECT);
}

void ItemSelectController::Hide() { Close(_canvas, _canvasGroup, _fade); }

// Without a choice the window stays open and the queued actions are kept for the next press. After
// a choice the controller, footer and header are not turned back on here, as PushCancelButton
// does.
void ItemSelectController::PushUseButton() {
    if (!_toggleGroup || !_toggleGroup->anyOn()) {
        ke::Log::line("何も選択されていません");
        // Said on screen too; with nothing held there is nothing to choose, and the empty list says so.
        bool holdsAny = _toggleGroup && !_toggleGroup->toggles.empty();
        if (_noticeText && holdsAny) _noticeText->text = CHOOSE_FIRST;
        PlaySe(AUDIO::SE_UI_BACK);
        return;
    }
    ke::Toggle* on = nullptr;
    for (auto* t : _toggleGroup->toggles)
        if (t->isOn()) {
            on = t;
            break;
        }
    // Covers a group that reports a lit toggle when none in its list is on.
    if (!on) {
        ke::Log::line("アクティブなトグルがありません");
        return;
    }
    // Stored before the actions run, so they can read which item was chosen.
    SelectItem = ItemRows::Name(on->gameObject());
    ke::Log::line("SelectItem: " + SelectItem);
    // Must come before the actions: hiding afterwards would close a selection that one of them had
    // just opened again.
    Hide();
    // Taken out before they run: an action that opens the selection again adds its own action
    // for the next use, which must survive.
    auto actions = std::move(OnUseButton);
    // A moved-from container is not guaranteed to be empty, so it is emptied explicitly before an
    // action can add to it.
    OnUseButton.clear();
    for (auto& action : actions)
        if (action) action();
}

void ItemSelectController::PushCancelButton() {
    Hide();
    // Otherwise the abandoned actions would run at the next use, along with those meant for it.
    // SelectItem keeps its earlier value.
    OnUseButton.clear();
    ControllerActive(true);
    if (auto* f = Footer()) f->Show();
    if (auto* h = Header()) h->Show();
    PlaySe(AUDIO::SE_UI_BACK);
    Player* player = nullptr;
    if (auto* pm = PlayerManager::InstanceIfPresent()) player = pm->GetPlayer();
    if (player) player->WakeUpCollision();
    // The event flag is lowered before the player is made active, so the player does not start up
    // while an event still counts as running.
    if (auto* em = EventManager::InstanceIfPresent()) em->SetIsDuringEvent(false);
    if (player) player->Active();
}

std::vector<std::string> ItemSelectController::RowNames() const {
    std::vector<std::string> out;
    for (auto* row : _itemNodeList) out.push_back(ItemRows::Name(*row));
    return out;
}

// Reads the rows rather than the group, so it also works when no toggle group was found.
std::string ItemSelectController::ToggledName() const { return ItemRows::Toggled(_itemNodeList); }

ke::GameObject* ItemSelectController::Row(const std::string& name) const {
    for (auto* row : _itemNodeList)
        if (ItemRows::Name(*row) == name) return row;
    return nullptr;
}
