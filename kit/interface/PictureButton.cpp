/*
 * Keeps private copies of two pictures and hands their drawings to the display along with the
 * control's state. A click may flip the value before the base class handles it.
 */
#include "kit/interface/PictureButton.h"

#include "kit/interface/Picture.h"

namespace {

// A null picture becomes an empty one, so m_off and m_on are never null and State can use them
// unchecked.
BPicture* Copy(const BPicture* picture)
{
    return picture ? new BPicture(*picture) : new BPicture;
}

}

BPictureButton::BPictureButton(BRect frame, const char* name, BPicture* off, BPicture* on, BMessage* message,
    uint32 behavior, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, nullptr, message, resizingMode, flags)
    , m_off(Copy(off))
    , m_on(Copy(on))
    , m_behavior(behavior)
{
}

BPictureButton::~BPictureButton()
{
    delete m_off;
    delete m_on;
}

void BPictureButton::SetEnabledOff(BPicture* off)
{
    delete m_off;
    m_off = Copy(off);
    StateChanged();
}

void BPictureButton::SetEnabledOn(BPicture* on)
{
    delete m_on;
    m_on = Copy(on);
    StateChanged();
}

BPicture* BPictureButton::EnabledOff() const
{
    return m_off;
}

BPicture* BPictureButton::EnabledOn() const
{
    return m_on;
}

kit::ViewState BPictureButton::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::PictureButton;
    state.pictureOff = m_off->Data();
    state.pictureOn = m_on->Data();
    return state;
}

void BPictureButton::Clicked()
{
    // Flipped first, so the click is reported with the new value. 0 becomes 1; anything else, 1
    // included, becomes 0.
    if (m_behavior == B_TWO_STATE_BUTTON)
        SetValue(Value() == 0 ? 1 : 0);
    BControl::Clicked();
}
