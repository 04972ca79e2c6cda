/*
 * Holds the label, value and enabled flag common to controls and reports them through State.
 * Setters store first and then call StateChanged. Clicks arrive in UserAction, which calls the
 * virtual Clicked, and the base version has the window invoke the control.
 */
#include "kit/interface/Control.h"

#include "kit/app/Message.h"
#include "kit/interface/Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , BInvoker(message, nullptr)
    , m_label(label ? label : "")
    , m_hasLabel(label != nullptr)
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
    // Only a missing target is filled in, so one set before attaching survives.
    if (!HasTarget())
        SetTarget(Window());
    BView::AttachedToWindow();
}

void BControl::SetLabel(const char* newLabel)
{
    m_hasLabel = newLabel != nullptr;
    m_label = newLabel ? newLabel : "";
    StateChanged();
}

const char* BControl::Label() const
{
    return m_hasLabel ? m_label.c_str() : nullptr;
}

void BControl::SetValue(int32 newValue)
{
    // An unchanged value causes no update to the display.
    if (newValue == m_value)
        return;
    m_value = newValue;
    StateChanged();
}

int32 BControl::Value() const
{
    return m_value;
}

void BControl::SetEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    StateChanged();
}

bool BControl::IsEnabled() const
{
    return m_enabled;
}

kit::ViewState BControl::State() const
{
    kit::ViewState state = BView::State();
    state.label = m_label;
    state.value = m_value;
    state.enabled = m_enabled;
    return state;
}

void BControl::UserAction(BMessage* message)
{
    // Checked here too, since a click may already be queued when the program disables the control.
    if (message->what == kit::kControlInvoked && m_enabled)
        Clicked();
}

void BControl::Clicked()
{
    if (Window())
        Window()->InvokeForUser(this);
}
