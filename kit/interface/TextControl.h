#pragma once

#include "kit/interface/Control.h"

#include <string>

// A label and a line of editable text. The text the user types reaches the
// control, on its window's thread, before anything the user does after it.
class BTextControl : public BControl {
public:
    BTextControl(BRect frame, const char* name, const char* label, const char* text, BMessage* message,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void SetText(const char* text);
    const char* Text() const;
    // The label takes the first divider pixels, the text the rest.
    void SetDivider(float divider);
    float Divider() const;
    void SetAlignment(alignment label, alignment text);
    void GetAlignment(alignment* label, alignment* text) const;

protected:
    kit::ViewState State() const override;
    void UserAction(BMessage* message) override;

private:
    std::string m_text;
    int32 m_textSerial = 0;
    float m_divider;
    alignment m_labelAlignment = B_ALIGN_LEFT;
    alignment m_textAlignment = B_ALIGN_LEFT;
};
