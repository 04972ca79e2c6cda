/*
 * Holds the state of one choice and reports changes to the menu it is in, if any. Marking goes
 * through the menu, because only the menu can see the other items.
 */
#include "kit/interface/MenuItem.h"

#include "kit/interface/Menu.h"
#include "kit/interface/Window.h"

#include <atomic>

namespace {

// Items may be created on several threads at once. Only uniqueness matters, not ordering with
// other memory, so relaxed increments are enough.
std::atomic<int32> nextItemToken { 1 };

}

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr)
    , m_label(label ? label : "")
    , m_shortcut(shortcut)
    , m_modifiers(modifiers)
    , m_token(nextItemToken.fetch_add(1, std::memory_order_relaxed))
{
}

BMenuItem::~BMenuItem()
{
    if (m_menu)
        m_menu->RemoveItem(this);
}

void BMenuItem::SetLabel(const char* newLabel)
{
    m_label = newLabel ? newLabel : "";
    if (m_menu)
        m_menu->ItemChanged(this);
}

const char* BMenuItem::Label() const
{
    return m_label.c_str();
}

// Outside a menu the mark is just stored; BMenu::AddItem applies the radio rule when the item is
// added.
void BMenuItem::SetMarked(bool on)
{
    if (m_menu)
        m_menu->MarkItem(this, on);
    else
        m_marked = on;
}

bool BMenuItem::IsMarked() const
{
    return m_marked;
}

void BMenuItem::SetEnabled(bool on)
{
    m_enabled = on;
    if (m_menu)
        m_menu->ItemChanged(this);
}

bool BMenuItem::IsEnabled() const
{
    return m_enabled;
}

BMenu* BMenuItem::Menu() const
{
    return m_menu;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    // The window is set as the item's own target, not merely used for this call. A target chosen
    // earlier is left alone.
    if (!HasTarget() && m_menu && m_menu->Window())
        SetTarget(m_menu->Window());
    return BInvoker::Invoke(message);
}

BSeparatorItem::BSeparatorItem()
    : BMenuItem("", nullptr)
{
}

BSeparatorItem::~BSeparatorItem() = default;
