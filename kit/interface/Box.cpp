#include "kit/interface/Box.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags)
    , border(border)
{
}

BBox::~BBox() = default;

void BBox::SetBorder(border_style newBorder)
{
    border = newBorder;
    StateChanged();
}

border_style BBox::Border() const
{
    return border;
}

void BBox::SetLabel(const char* newLabel)
{
    hasLabel = newLabel != nullptr;
    label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BBox::Label() const
{
    return hasLabel ? label.c_str() : nullptr;
}

kit::ViewState BBox::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::Box;
    state.border = border;
    state.label = label;
    return state;
}
