/*
 * A control whose click toggles its value between 0 and 1 before the base class sends the message.
 */
#include "kit/interface/CheckBox.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

kit::ViewState BCheckBox::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::CheckBox;
    return state;
}

void BCheckBox::Clicked()
{
    // Any nonzero value flips to 0. Flipping first lets the receiver of the message read the new
    // value.
    SetValue(Value() == 0 ? 1 : 0);
    BControl::Clicked();
}
