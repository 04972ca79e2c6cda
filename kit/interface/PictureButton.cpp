#include "kit/interface/PictureButton.h"

#include "kit/interface/Picture.h"

namespace {

BPicture* Copy(const BPicture* picture)
{
    return picture ? new BPicture(*picture) : new BPicture;
}

}

BPictureButton::BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
    uint32 behavior, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, nullptr, message, resizingMode, flags)
    , off(Copy(off))
    , on(Copy(on))
    , behavior(behavior)
{
}

BPictureButton::~BPictureButton()
{
    delete off;
    delete on;
}

void BPictureButton::SetEnabledOff(BPicture* picture)
{
    delete off;
    off = Copy(picture);
    StateChanged();
}

void BPictureButton::SetEnabledOn(BPicture* picture)
{
    delete on;
    on = Copy(picture);
    StateChanged();
}

BPicture* BPictureButton::EnabledOff() const
{
    return off;
}

BPicture* BPictureButton::EnabledOn() const
{
    return on;
}

uint32 BPictureButton::Behavior() const
{
    return behavior;
}

void BPictureButton::SetBehavior(uint32 newBehavior)
{
    behavior = newBehavior;
}

kit::ViewState BPictureButton::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::PictureButton;
    state.pictureOff = off->Data();
    state.pictureOn = on->Data();
    return state;
}

void BPictureButton::Clicked()
{
    if (behavior == B_TWO_STATE_BUTTON)
        SetValue(Value() == 0 ? 1 : 0);
    BControl::Clicked();
}
