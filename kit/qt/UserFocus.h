#pragma once

#include <Qt>

namespace kit::qt {

// Whether the keyboard focus a control holds is the user's choice: only a
// control the user moved the focus to (with Tab) takes Enter from the
// window's default button. The focus Qt gives the first control of a window
// that opens is not the user's; a pop-up closing or the window coming back
// to the front leaves the focus where it was, and so leaves the choice.
class UserFocus {
public:
    void FocusIn(Qt::FocusReason reason)
    {
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
            m_chosen = true;
            break;
        case Qt::PopupFocusReason:
        case Qt::ActiveWindowFocusReason:
            break;
        default:
            m_chosen = false;
            break;
        }
    }

    bool Chosen() const { return m_chosen; }

private:
    bool m_chosen = false;
};

}
