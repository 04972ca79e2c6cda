#include "kit/interface/Menu.h"

#include "kit/app/Message.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"

#include <algorithm>
#include <cstring>

BMenu::BMenu(const char* title, menu_layout layout)
    : BHandler(title)
    , layout(layout)
{
}

BMenu::~BMenu()
{
    std::vector<BMenuItem*> owned;
    owned.swap(items);
    for (BMenuItem* item : owned) {
        item->menu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    if (item == nullptr || item->menu != nullptr || index < 0 || index > CountItems())
        return false;
    items.insert(items.begin() + index, item);
    item->menu = this;
    // Radio mode allows a single mark: an item added marked takes it over.
    if (item->marked && radioMode) {
        item->marked = false;
        MarkItem(item, true);
        return true;
    }
    Changed();
    return true;
}

bool BMenu::AddSeparatorItem()
{
    return AddItem(new BSeparatorItem);
}

bool BMenu::RemoveItem(BMenuItem* item)
{
    auto found = std::find(items.begin(), items.end(), item);
    if (item == nullptr || found == items.end())
        return false;
    items.erase(found);
    item->menu = nullptr;
    Changed();
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    BMenuItem* item = ItemAt(index);
    RemoveItem(item);
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return items[static_cast<size_t>(index)];
}

int32 BMenu::CountItems() const
{
    return static_cast<int32>(items.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
    auto found = std::find(items.begin(), items.end(), item);
    return found == items.end() ? -1 : static_cast<int32>(found - items.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : items) {
        if (!item->IsSeparator() && std::strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    for (BMenuItem* item : items) {
        if (item->Message() && item->Command() == command)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : items) {
        if (item->marked)
            return item;
    }
    return nullptr;
}

void BMenu::SetRadioMode(bool on)
{
    radioMode = on;
}

bool BMenu::IsRadioMode() const
{
    return radioMode;
}

void BMenu::SetLabelFromMarked(bool on)
{
    labelFromMarked = on;
    // Such a menu is always in radio mode: one label to show.
    if (on)
        radioMode = true;
    Changed();
}

bool BMenu::IsLabelFromMarked() const
{
    return labelFromMarked;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
    status_t result = B_OK;
    for (BMenuItem* item : items) {
        status_t status = item->SetTarget(target);
        if (status != B_OK)
            result = status;
    }
    return result;
}

BWindow* BMenu::Window() const
{
    return owner ? owner->Window() : nullptr;
}

void BMenu::MarkItem(BMenuItem* item, bool marked)
{
    if (marked && radioMode) {
        for (BMenuItem* other : items)
            other->marked = false;
    }
    item->marked = marked;
    Changed();
}

void BMenu::ItemChanged(BMenuItem*)
{
    Changed();
}

BMenuItem* BMenu::ItemForToken(int32 token) const
{
    for (BMenuItem* item : items) {
        if (item->Token() == token)
            return item;
    }
    return nullptr;
}

const char* BMenu::ShownLabel() const
{
    BMenuItem* marked = labelFromMarked ? FindMarked() : nullptr;
    if (marked)
        return marked->Label();
    return Name() ? Name() : "";
}

void BMenu::Changed()
{
    if (owner)
        owner->MenuChanged();
}
