#pragma once

#include "kit/qt/UserFocus.h"

#include <QPushButton>

namespace kit::qt {

// The bar of a menu field: it shows what the menu says to show and pops the
// menu up, below itself, for a click and, with the keyboard focus, for Space
// and Down, and for Enter once the user has moved the focus to it; Enter
// otherwise goes on to the window's default button.
//
// NOTE: QPushButton opens its own menu with exec(), a loop of its own that
// the display thread would wait in while the menu is up; the bar pops the
// menu up and returns.
class MenuFieldBar : public QPushButton {
public:
    explicit MenuFieldBar(QWidget* parent);

    void PopUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    UserFocus m_focus;
};

}
