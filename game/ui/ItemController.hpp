#pragma once
// The two windows that list what the hero carries: the item window the player opens from the HUD,
// and the item selection a room opens when someone asks for an item (the player picks one row and
// presses use; the room then checks the name against the answer it expects).
//
// Both rebuild their rows from the game data's item list every time they open, so the list on
// screen always matches the saved list, in the order the items were got.
#include <functional>
#include <string>
#include <vector>

#include "engine/tween/Tween.hpp"
#include "engine/ui/UI.hpp"
#include "engine/ui/Widgets.hpp"

// Builds one item row under `parent` (the scene's row template): a row object with a child
// "NameText" holding a ke::Label. The window sets the name and the icon afterwards.
using ItemNodeTemplate = std::function<ke::GameObject&(ke::GameObject& parent)>;

// The box under the rows that tells about the item tapped last: its name and what it is, or, while
// none is chosen, that a tap tells.
struct ItemDescriptionBox {
    static constexpr const char* PROMPT = "アイテムをタップすると説明が出ます";
    ke::Label* name = nullptr;
    ke::Label* text = nullptr;
    void Show(const std::string& item);
    void Clear();
    // The item described, or empty.
    std::string Described() const;

private:
    std::string _item;
};

// Rows of a window: placing them in one or two columns inside the container.
namespace ItemRows {
void Layout(const std::vector<ke::GameObject*>& rows, const ke::UIRect& container);
void SetName(ke::GameObject& row, const std::string& name);
std::string Name(const ke::GameObject& row);
// A row for `name` from the window's template under `parent`, its toggle in `group`: a tap that
// chooses it describes the item in `box`.
ke::GameObject& Add(ke::GameObject& parent, const ItemNodeTemplate& make, const std::string& name, ke::ToggleGroup* group,
                    ItemDescriptionBox& box);
// The row of `rows` whose toggle is on, or empty.
std::string Toggled(const std::vector<ke::GameObject*>& rows);
}  // namespace ItemRows

class ItemController : public ke::Component {
public:
    static constexpr const char* CANVAS_NAME = "ItemCanvas";

    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::GameObject* _itemNodes = nullptr;
    ItemNodeTemplate _itemNode;
    ke::GameObject* _emptyText = nullptr;  // shown while the list is empty
    std::vector<ke::GameObject*> _itemNodeList;
    ke::ToggleGroup* _toggleGroup = nullptr;  // on _itemNodes: the row tapped last stays lit
    ItemDescriptionBox _description;

    void Initialize();
    void InitializeItem();
    void AddItemNode(const std::string& name);
    // Adds to the game data (a name already held is not added twice) and appends its row.
    void AddItem(const std::string& name);
    // Removes the row and the name from the game data; a name not held changes nothing.
    void RemoveItem(const std::string& name);
    void RemoveItemNode(int index);
    void Show();
    void Hide();
    void PushItemButton();
    void PushItemPanelCloseButton();

    bool IsShown() const { return _canvas && _canvas->enabled(); }
    std::vector<std::string> RowNames() const;
    std::string ToggledName() const { return ItemRows::Toggled(_itemNodeList); }
    ke::GameObject* Row(const std::string& name) const;

private:
    ke::TweenHandle _fade;
};

class ItemSelectController : public ke::Component {
public:
    static constexpr const char* CANVAS_NAME = "ItemSelectCanvas";

    ke::Canvas* _canvas = nullptr;
    ke::CanvasGroup* _canvasGroup = nullptr;
    ke::GameObject* itemNodes = nullptr;
    ItemNodeTemplate _itemNode;
    ke::Button* _useButton = nullptr;
    ke::Label* _noticeText = nullptr;  // says what is missing when 使う is tapped with nothing chosen
    static constexpr const char* CHOOSE_FIRST = "使うアイテムを選んでください";
    ke::GameObject* _emptyText = nullptr;
    std::vector<ke::GameObject*> _itemNodeList;
    ke::ToggleGroup* _toggleGroup = nullptr;
    ItemDescriptionBox _description;
    // The name of the item last used from this window; empty until the first use.
    std::string SelectItem;
    // What to run when the player presses use; starts with one action that does nothing.
    std::vector<std::function<void()>> OnUseButton{[] {}};

    void Initialize();
    void InitializeItem();
    void AddItemNode(const std::string& name);
    void Show();
    void Hide();
    void PushUseButton();
    void PushCancelButton();

    void AddUseAction(std::function<void()> action) { OnUseButton.push_back(std::move(action)); }
    const std::string& SelectedItemName() const { return SelectItem; }
    bool IsShown() const { return _canvas && _canvas->enabled(); }
    std::vector<std::string> RowNames() const;
    // The row that is on now, or empty.
    std::string ToggledName() const;
    ke::GameObject* Row(const std::string& name) const;

private:
    ke::TweenHandle _fade;
};
