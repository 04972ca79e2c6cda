#include "kit/interface/Control.h"

#include "kit/app/Message.h"
#include "kit/interface/Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , BInvoker(message, nullptr)
    , label(label ? label : "")
    , hasLabel(label != nullptr)
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    if (!HasTarget())
        SetTarget(Window());
    BView::AttachedToWindow();
}

void BControl::SetLabel(const char* newLabel)
{
    hasLabel = newLabel != nullptr;
    label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BControl::Label() const
{
    return hasLabel ? label.c_str() : nullptr;
}

void BControl::SetValue(int32 newValue)
{
    if (newValue == value)
        return;
    value = newValue;
    StateChanged();
}

int32 BControl::Value() const
{
    return value;
}

void BControl::SetEnabled(bool on)
{
    if (on == enabled)
        return;
    enabled = on;
    StateChanged();
}

bool BControl::IsEnabled() const
{
    return enabled;
}

kit::ViewState BControl::State() const
{
    kit::ViewState state = BView::State();
    state.label = label;
    state.value = value;
    state.enabled = enabled;
    return state;
}

void BControl::UserAction(BMessage* message)
{
    if (message->what == kit::kControlInvoked && enabled)
        Clicked();
}

void BControl::Clicked()
{
    if (Window())
        Window()->InvokeForUser(this);
}
