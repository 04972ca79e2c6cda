/*
 * Shows a menu as one view: State flattens the label, the divider and the menu's items into a
 * snapshot for the display, and UserAction turns the user's choice back into a mark and a message.
 * The menu calls MenuChanged after an edit, which sends a fresh snapshot. Choices come back as
 * item tokens, not positions.
 */
#include "kit/interface/MenuField.h"

#include "kit/app/Message.h"
#include "kit/interface/Menu.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"

// The divider starts at half the width, so a frame 200 wide puts the menu at 100; with a null
// label it starts at 0. SetLabel does not move it later.
BMenuField::BMenuField(BRect frame, const char* name, const char* label, BMenu* menu, bool fixedSize,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , m_menu(menu)
    , m_label(label ? label : "")
    , m_hasLabel(label != nullptr)
    , m_divider(label ? frame.Width() / 2 : 0)
    , m_fixedSize(fixedSize)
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
    // The menu forgets its field first, so nothing done while it is deleted can reach back into
    // this object.
    if (m_menu)
        m_menu->SetOwner(nullptr);
    delete m_menu;
}

BMenu* BMenuField::Menu() const
{
    return m_menu;
}

void BMenuField::SetLabel(const char* newLabel)
{
    m_hasLabel = newLabel != nullptr;
    m_label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BMenuField::Label() const
{
    return m_hasLabel ? m_label.c_str() : nullptr;
}

void BMenuField::SetDivider(float newDivider)
{
    m_divider = newDivider;
    StateChanged();
}

float BMenuField::Divider() const
{
    return m_divider;
}

void BMenuField::SetAlignment(alignment flag)
{
    m_labelAlignment = flag;
    StateChanged();
}

alignment BMenuField::Alignment() const
{
    return m_labelAlignment;
}

bool BMenuField::IsFixedSize() const
{
    return m_fixedSize;
}

void BMenuField::MenuChanged()
{
    StateChanged();
}

kit::ViewState BMenuField::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::MenuField;
    state.label = m_label;
    state.divider = m_divider;
    state.labelAlignment = m_labelAlignment;
    state.value = m_fixedSize ? 1 : 0;
    if (m_menu) {
        state.menuTitle = m_menu->ShownLabel();
        for (int32 i = 0; i < m_menu->CountItems(); ++i) {
            BMenuItem* item = m_menu->ItemAt(i);
            state.menuItems.push_back({ item->Token(), item->Label(), item->IsMarked(), item->IsEnabled(),
                item->IsSeparator() });
        }
    }
    return state;
}

void BMenuField::UserAction(BMessage* message)
{
    if (message->what != kit::kMenuItemChosen || m_menu == nullptr)
        return;
    // The menu may have changed since the user saw it. A token finds the same item wherever it has
    // moved, and a choice of a removed or newly disabled item is dropped.
    BMenuItem* item = m_menu->ItemForToken(message->FindInt32("item"));
    if (item == nullptr || item->IsSeparator() || !item->IsEnabled())
        return;
    // Marked before the message goes out, so a receiver that asks the menu finds the new choice.
    if (m_menu->IsRadioMode())
        item->SetMarked(true);
    if (!item->HasTarget() && Window())
        item->SetTarget(Window());
    if (Window())
        Window()->InvokeForUser(item);
}
