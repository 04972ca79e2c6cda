/*
 * Stores a line of text and its alignment, and sends both to the display through StateChanged
 * whenever a setter runs. State adds them to what BView reports. A null text is stored as an empty
 * string, so Text() never returns null.
 */
#include "kit/interface/StringView.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , m_text(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* newText)
{
    m_text = newText ? newText : "";
    StateChanged();
}

const char* BStringView::Text() const
{
    return m_text.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
    m_textAlignment = flag;
    StateChanged();
}

alignment BStringView::Alignment() const
{
    return m_textAlignment;
}

kit::ViewState BStringView::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::StringView;
    state.text = m_text;
    state.textAlignment = m_textAlignment;
    return state;
}
