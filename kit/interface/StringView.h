/*
 * Declares a view that shows a text the program sets and the user cannot edit here: it overrides
 * State to describe itself, but leaves BView's empty UserAction as it is.
 */
#pragma once

#include "kit/interface/View.h"

#include <string>

// One line of text.
class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW);
    ~BStringView() override;

    void SetText(const char* text);
    const char* Text() const;
    void SetAlignment(alignment flag);
    alignment Alignment() const;

protected:
    kit::ViewState State() const override;

private:
    std::string m_text;
    alignment m_textAlignment = B_ALIGN_LEFT;
};
