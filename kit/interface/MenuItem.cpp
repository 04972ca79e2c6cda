#include "kit/interface/MenuItem.h"

#include "kit/interface/Menu.h"
#include "kit/interface/Window.h"

#include <atomic>

namespace {

std::atomic<int32> nextItemToken { 1 };

}

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr)
    , label(label ? label : "")
    , shortcut(shortcut)
    , modifiers(modifiers)
    , token(nextItemToken.fetch_add(1, std::memory_order_relaxed))
{
}

BMenuItem::~BMenuItem()
{
    if (menu)
        menu->RemoveItem(this);
}

void BMenuItem::SetLabel(const char* newLabel)
{
    label = newLabel ? newLabel : "";
    if (menu)
        menu->ItemChanged(this);
}

const char* BMenuItem::Label() const
{
    return label.c_str();
}

void BMenuItem::SetMarked(bool on)
{
    if (menu)
        menu->MarkItem(this, on);
    else
        marked = on;
}

bool BMenuItem::IsMarked() const
{
    return marked;
}

void BMenuItem::SetEnabled(bool on)
{
    enabled = on;
    if (menu)
        menu->ItemChanged(this);
}

bool BMenuItem::IsEnabled() const
{
    return enabled;
}

char BMenuItem::Shortcut(uint32* outModifiers) const
{
    if (outModifiers)
        *outModifiers = modifiers;
    return shortcut;
}

BMenu* BMenuItem::Menu() const
{
    return menu;
}

status_t BMenuItem::Invoke(BMessage* message)
{
    if (!HasTarget() && menu && menu->Window())
        SetTarget(menu->Window());
    return BInvoker::Invoke(message);
}

BSeparatorItem::BSeparatorItem()
    : BMenuItem("", nullptr)
{
}

BSeparatorItem::~BSeparatorItem() = default;
