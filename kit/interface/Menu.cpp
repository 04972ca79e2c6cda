/*
 * Keeps an ordered list of owned items and tells the owning field when something it shows may have
 * changed. Items and menu point at each other: an item's setters call back into the menu, which
 * applies the radio rule and passes the news on through Changed. The field then reads the items
 * and ShownLabel again to build its state.
 */
#include "kit/interface/Menu.h"

#include "kit/app/Message.h"
#include "kit/interface/MenuField.h"
#include "kit/interface/MenuItem.h"

#include <algorithm>
#include <cstring>

BMenu::BMenu(const char* title, menu_layout layout)
    : BHandler(title)
    , m_layout(layout)
{
}

BMenu::~BMenu()
{
    // The list is emptied and each item's m_menu cleared before the delete. Otherwise ~BMenuItem
    // would call RemoveItem on a menu that is being destroyed, changing the list under the loop
    // and notifying the field.
    std::vector<BMenuItem*> owned;
    owned.swap(m_items);
    for (BMenuItem* item : owned) {
        item->m_menu = nullptr;
        delete item;
    }
}

bool BMenu::AddItem(BMenuItem* item)
{
    return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
    // An item that already sits in a menu is refused, so it cannot end up with two owners. On
    // false the caller still owns the item.
    if (item == nullptr || item->m_menu != nullptr || index < 0 || index > CountItems())
        return false;
    m_items.insert(m_items.begin() + index, item);
    item->m_menu = this;
    // Radio mode allows a single mark: an item added marked takes it over.
    if (item->m_marked && m_radioMode) {
        item->m_marked = false;
        // MarkItem clears the other marks and calls Changed itself, hence the early return.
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
    auto found = std::find(m_items.begin(), m_items.end(), item);
    if (item == nullptr || found == m_items.end())
        return false;
    m_items.erase(found);
    item->m_menu = nullptr;
    Changed();
    return true;
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
    // An index out of range gives null here; the other RemoveItem refuses null, and null is
    // returned.
    BMenuItem* item = ItemAt(index);
    RemoveItem(item);
    return item;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
    if (index < 0 || index >= CountItems())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

int32 BMenu::CountItems() const
{
    return static_cast<int32>(m_items.size());
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
    auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : static_cast<int32>(found - m_items.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
    if (label == nullptr)
        return nullptr;
    for (BMenuItem* item : m_items) {
        if (!item->IsSeparator() && std::strcmp(item->Label(), label) == 0)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
    // Items without a message never match, whatever command is asked for.
    for (BMenuItem* item : m_items) {
        if (item->Message() && item->Command() == command)
            return item;
    }
    return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
    for (BMenuItem* item : m_items) {
        if (item->m_marked)
            return item;
    }
    return nullptr;
}

void BMenu::SetRadioMode(bool on)
{
    m_radioMode = on;
}

bool BMenu::IsRadioMode() const
{
    return m_radioMode;
}

// Turning this off does not turn radio mode off again.
void BMenu::SetLabelFromMarked(bool on)
{
    m_labelFromMarked = on;
    // Such a menu is always in radio mode: one label to show.
    if (on)
        m_radioMode = true;
    Changed();
}

bool BMenu::IsLabelFromMarked() const
{
    return m_labelFromMarked;
}

BWindow* BMenu::Window() const
{
    return m_owner ? m_owner->Window() : nullptr;
}

void BMenu::MarkItem(BMenuItem* item, bool marked)
{
    if (marked && m_radioMode) {
        for (BMenuItem* other : m_items)
            other->m_marked = false;
    }
    item->m_marked = marked;
    Changed();
}

void BMenu::ItemChanged(BMenuItem*)
{
    Changed();
}

BMenuItem* BMenu::ItemForToken(int32 token) const
{
    for (BMenuItem* item : m_items) {
        if (item->Token() == token)
            return item;
    }
    return nullptr;
}

const char* BMenu::ShownLabel() const
{
    // With the title "Size" and "Large" marked this gives "Large", and with no mark "Size". The
    // pointer leads into the item's or menu's own string, so copy it before that changes.
    BMenuItem* marked = m_labelFromMarked ? FindMarked() : nullptr;
    if (marked)
        return marked->Label();
    return Name() ? Name() : "";
}

void BMenu::Changed()
{
    if (m_owner)
        m_owner->MenuChanged();
}
