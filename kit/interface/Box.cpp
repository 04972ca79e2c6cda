/*
 * Keeps a border style and an optional label and adds them to the state the base view reports.
 * SetLabel calls StateChanged so that the new text is shown.
 */
#include "kit/interface/Box.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags)
    , m_border(border)
{
}

BBox::~BBox() = default;

border_style BBox::Border() const
{
    return m_border;
}

void BBox::SetLabel(const char* newLabel)
{
    // Kept apart from the text so that Label() can return null for no label, yet an empty string
    // for an empty one.
    m_hasLabel = newLabel != nullptr;
    m_label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BBox::Label() const
{
    return m_hasLabel ? m_label.c_str() : nullptr;
}

kit::ViewState BBox::State() const
{
    kit::ViewState state = BView::State();
    state.kind = kit::PeerKind::Box;
    state.border = m_border;
    state.label = m_label;
    return state;
}
