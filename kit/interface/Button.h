#pragma once

#include "kit/interface/Control.h"

class BButton : public BControl {
public:
    BButton(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BButton() override;

    void AttachedToWindow() override;

    // Makes this the window's default button, pressed by Enter; a button
    // not yet in a window becomes it when it is added.
    void MakeDefault(bool isDefault);
    bool IsDefault() const;

    // The window changed its default button. Kit use.
    void DefaultChanged();

protected:
    kit::ViewState State() const override;

private:
    bool m_wantsDefault = false;
};
