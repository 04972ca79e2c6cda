/*
 * Keeps the program's copy of a text that both the program and the user can change. SetText raises
 * a serial number that State sends along with the text, and UserAction accepts typing only if it
 * carries the current serial. This settles which side wins when the two changes cross.
 */
#include "kit/interface/TextControl.h"

#include "kit/app/Message.h"

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
    , m_text(text ? text : "")
    , m_divider(frame.Width() / 2)
{
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* newText)
{
    m_text = newText ? newText : "";
    // Typing reported for an older text than this one is out of date.
    ++m_textSerial;
    StateChanged();
}

const char* BTextControl::Text() const
{
    return m_text.c_str();
}

void BTextControl::SetDivider(float newDivider)
{
    m_divider = newDivider;
    StateChanged();
}

float BTextControl::Divider() const
{
    return m_divider;
}

void BTextControl::SetAlignment(alignment label, alignment textFlag)
{
    m_labelAlignment = label;
    m_textAlignment = textFlag;
    StateChanged();
}

void BTextControl::GetAlignment(alignment* label, alignment* textFlag) const
{
    if (label)
        *label = m_labelAlignment;
    if (textFlag)
        *textFlag = m_textAlignment;
}

kit::ViewState BTextControl::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::TextControl;
    state.text = m_text;
    state.textSerial = m_textSerial;
    state.divider = m_divider;
    state.labelAlignment = m_labelAlignment;
    state.textAlignment = m_textAlignment;
    return state;
}

void BTextControl::UserAction(BMessage* message)
{
    if (message->what != kit::kTextEdited) {
        BControl::UserAction(message);
        return;
    }
    // Say SetText has just raised the serial from 0 to 1: typing still under way with serial 0 is
    // dropped, and the program's text stays. Accepted typing neither raises the serial nor calls
    // StateChanged, since sending it back could disturb what the user has typed meanwhile.
    const char* edited = message->FindString("text");
    if (edited && message->FindInt32("serial") == m_textSerial)
        m_text = edited;  // the display shows it already
}
