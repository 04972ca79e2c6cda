#pragma once

#include <QProxyStyle>

namespace kit::qt {

// The platform's style with a focus mark of its own on every push button
// (menu fields' bars included): a dotted line inside the button's edge,
// drawn whenever the button has the keyboard focus, from the first focus a
// window gives on, in place of the style's own. Qt's styles draw a button's
// focus only after the first Tab, and some (Fusion) the same way as the
// default button's ring, so the user could tell neither where the focus is
// nor a focused button from the default one.
class FocusStyle : public QProxyStyle {
public:
    // key: the style to draw everything else with.
    explicit FocusStyle(const QString& key);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

// The focus mark itself, a dotted line along inside in the palette's
// highlight, darkened; nothing where inside is too small for a line to
// show as one. For the buttons the style does not draw, too.
void DrawFocusMark(QPainter* painter, const QPalette& palette, const QRect& inside);

}
