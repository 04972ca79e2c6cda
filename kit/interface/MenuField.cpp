#include "kit/interface/MenuField.h"

#include "kit/app/Message.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , menu(menu)
    , label(label ? label : "")
    , hasLabel(label != nullptr)
    , divider(label ? frame.Width() / 2 : 0)
    , fixedSize(fixedSize)
{
    if (menu)
        menu->SetOwner(this);
}

BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, uint32 resizingMode,
    uint32 flags)
    : BMenuField(frame, name, label, menu, true, resizingMode, flags)
{
}

BMenuField::~BMenuField()
{
    if (menu)
        menu->SetOwner(nullptr);
    delete menu;
}

BMenu* BMenuField::Menu() const
{
    return menu;
}

void BMenuField::SetLabel(const char* newLabel)
{
    hasLabel = newLabel != nullptr;
    label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BMenuField::Label() const
{
    return hasLabel ? label.c_str() : nullptr;
}

void BMenuField::SetDivider(float newDivider)
{
    divider = newDivider;
    StateChanged();
}

float BMenuField::Divider() const
{
    return divider;
}

void BMenuField::SetAlignment(alignment flag)
{
    labelAlignment = flag;
    StateChanged();
}

alignment BMenuField::Alignment() const
{
    return labelAlignment;
}

bool BMenuField::IsFixedSize() const
{
    return fixedSize;
}

void BMenuField::MenuChanged()
{
    StateChanged();
}

kit::ViewState BMenuField::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::MenuField;
    state.label = label;
    state.divider = divider;
    state.labelAlignment = labelAlignment;
    state.value = fixedSize ? 1 : 0;
    if (menu) {
        state.menuTitle = menu->ShownLabel();
        for (int32 i = 0; i < menu->CountItems(); ++i) {
            BMenuItem* item = menu->ItemAt(i);
            state.menuItems.push_back({ item->Token(), item->Label(), item->IsMarked(), item->IsEnabled(),
                item->IsSeparator() });
        }
    }
    return state;
}

void BMenuField::UserAction(BMessage* message)
{
    if (message->what != kit::kMenuItemChosen || menu == nullptr)
        return;
    BMenuItem* item = menu->ItemForToken(message->FindInt32("item"));
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
        return;
    if (menu->IsRadioMode())
        item->SetMarked(true);
    if (!item->HasTarget() && Window())
        item->SetTarget(Window());
    if (Window())
        Window()->InvokeForUser(item);
}
