#pragma once

#include "kit/interface/View.h"

#include <string>

// A view that draws a border around its children, with an optional label
// in the top edge.
class BBox : public BView {
public:
    BBox(BRect frame, const char* name = nullptr, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, border_style border = B_FANCY_BORDER);
    ~BBox() override;

    border_style Border() const;
    void SetLabel(const char* label);
    const char* Label() const;

protected:
    kit::ViewState State() const override;

private:
    border_style m_border;
    std::string m_label;
    bool m_hasLabel = false;
};
