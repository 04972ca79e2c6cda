#pragma once

#include "kit/interface/Control.h"

class BPicture;

enum {
    B_ONE_STATE_BUTTON,
    B_TWO_STATE_BUTTON,
};

// A button drawn with pictures. A two-state button flips between its off
// (value 0) and on (value 1) pictures at each click and then sends its
// message.
class BPictureButton : public BControl {
public:
    BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
        uint32 behavior = B_ONE_STATE_BUTTON, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BPictureButton() override;

    // New pictures for the off (value 0) and on (value 1) states; the
    // button keeps copies.
    void SetEnabledOff(BPicture* off);
    void SetEnabledOn(BPicture* on);
    BPicture* EnabledOff() const;
    BPicture* EnabledOn() const;

protected:
    kit::ViewState State() const override;
    void Clicked() override;

private:
    BPicture* m_off;  // owned copies
    BPicture* m_on;
    uint32 m_behavior;
};
