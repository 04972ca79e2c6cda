#include "kit/interface/StringView.h"

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , text(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* newText)
{
    text = newText ? newText : "";
    StateChanged();
}

const char* BStringView::Text() const
{
    return text.c_str();
}

void BStringView::SetAlignment(alignment flag)
{
    textAlignment = flag;
    StateChanged();
}

alignment BStringView::Alignment() const
{
    return textAlignment;
}

kit::ViewState BStringView::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::StringView;
    state.text = text;
    state.textAlignment = textAlignment;
    return state;
}
