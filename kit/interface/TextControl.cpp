#include "kit/interface/TextControl.h"

#include "kit/app/Message.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
    , text(text ? text : "")
    , divider(frame.Width() / 2)
{
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* newText)
{
    text = newText ? newText : "";
    // Typing reported for an older text than this one is out of date.
    ++textSerial;
    StateChanged();
}

const char* BTextControl::Text() const
{
    return text.c_str();
}

void BTextControl::SetDivider(float newDivider)
{
    divider = newDivider;
    StateChanged();
}

float BTextControl::Divider() const
{
    return divider;
}

void BTextControl::SetAlignment(alignment label, alignment textFlag)
{
    labelAlignment = label;
    textAlignment = textFlag;
    StateChanged();
}

void BTextControl::GetAlignment(alignment* label, alignment* textFlag) const
{
    if (label)
        *label = labelAlignment;
    if (textFlag)
        *textFlag = textAlignment;
}

kit::ViewState BTextControl::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::TextControl;
    state.text = text;
    state.textSerial = textSerial;
    state.divider = divider;
    state.labelAlignment = labelAlignment;
    state.textAlignment = textAlignment;
    return state;
}

void BTextControl::UserAction(BMessage* message)
{
    if (message->what != kit::kTextEdited) {
        BControl::UserAction(message);
        return;
    }
    const char* edited = message->FindString("text");
    if (edited && message->FindInt32("serial") == textSerial)
        text = edited;  // the display shows it already
}
