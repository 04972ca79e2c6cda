/*
 * Keeps a button's wish to be the default in step with its window. Outside a window the wish is
 * only remembered, and attaching passes it on; inside one, the window's own choice decides.
 */
#include "kit/interface/Button.h"

#include "kit/interface/Window.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message, uint32 resizingMode,
    uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::AttachedToWindow()
{
    BControl::AttachedToWindow();
    if (m_wantsDefault)
        Window()->SetDefaultButton(this);
}

void BButton::MakeDefault(bool isDefault)
{
    m_wantsDefault = isDefault;
    if (BWindow* window = Window()) {
        if (isDefault)
            window->SetDefaultButton(this);
        else if (window->DefaultButton() == this)
            window->SetDefaultButton(nullptr);
    }
}

bool BButton::IsDefault() const
{
    return Window() ? Window()->DefaultButton() == this : m_wantsDefault;
}

void BButton::DefaultChanged()
{
    // Stores the window's answer, so a button that lost the role does not claim it again when
    // attached later.
    m_wantsDefault = IsDefault();
    StateChanged();
}

kit::ViewState BButton::State() const
{
    kit::ViewState state = BControl::State();
    state.kind = kit::PeerKind::Button;
    state.isDefault = IsDefault();
    return state;
}
