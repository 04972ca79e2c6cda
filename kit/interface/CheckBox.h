#pragma once

#include "kit/interface/Control.h"

// A box the user ticks, with its label beside it: value 1 when ticked, 0
// when not. Each click (or Space, when it has the keyboard focus) flips
// the value and then sends the message.
class BCheckBox : public BControl {
public:
    BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BCheckBox() override;

protected:
    kit::ViewState State() const override;
    void Clicked() override;
};
