#pragma once

#include "kit/app/Handler.h"

#include <vector>

class BMenuField;
class BMenuItem;
class BWindow;

enum menu_layout {
    B_ITEMS_IN_ROW,
    B_ITEMS_IN_COLUMN,
};

// A list of items. The menu owns its items; its name is its title. A menu is
// shown by the menu field that owns it.
class BMenu : public BHandler {
public:
    explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
    ~BMenu() override;

    // At the end, or in front of the item at index (0 to CountItems()).
    bool AddItem(BMenuItem* item);
    bool AddItem(BMenuItem* item, int32 index);
    bool AddSeparatorItem();
    // The item leaves the menu and belongs to the caller again.
    bool RemoveItem(BMenuItem* item);
    BMenuItem* RemoveItem(int32 index);

    BMenuItem* ItemAt(int32 index) const;
    int32 CountItems() const;  // separators included
    int32 IndexOf(BMenuItem* item) const;
    // The first item with exactly this label, or null.
    BMenuItem* FindItem(const char* label) const;
    BMenuItem* FindItem(uint32 command) const;
    BMenuItem* FindMarked() const;

    void SetRadioMode(bool on);
    bool IsRadioMode() const;
    void SetLabelFromMarked(bool on);
    bool IsLabelFromMarked() const;

    BWindow* Window() const;

    // Kit use.
    void MarkItem(BMenuItem* item, bool marked);
    void ItemChanged(BMenuItem* item);
    BMenuItem* ItemForToken(int32 token) const;
    // What the field shows: the marked item's label when the menu takes its
    // label from it, else the title.
    const char* ShownLabel() const;
    void SetOwner(BMenuField* field) { m_owner = field; }

private:
    void Changed();

    std::vector<BMenuItem*> m_items;
    bool m_radioMode = false;
    bool m_labelFromMarked = false;
    menu_layout m_layout;
    BMenuField* m_owner = nullptr;
};
