/*
 * Builds a tree of plain Qt widgets placed by hand, without layouts: five labelled menu rows in a
 * sunken box, two buttons below.
 */
#include "BareMainWindow.h"

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

// Needs a QApplication first. The window has no parent, so the caller deletes it, and its children
// go with it.
QWidget* BuildBareMainWindow()
{
    auto* window = new QWidget;
    window->setWindowTitle("Scenecaster 1.0.1");
    window->setGeometry(50, 50, 301, 176);
    auto* back = new QWidget(window);
    back->setGeometry(0, 0, 301, 176);
    back->setAutoFillBackground(true);
    auto* box = new QFrame(back);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    box->setGeometry(6, 6, 289, 134);
    const char* labels[] = { "POV-Ray File:", "Image Size:", "Image Quality:", "Anti-Aliasing:", "Display:" };
    for (int i = 0; i < 5; ++i) {
        auto* field = new QWidget(box);
        // Rows step by 25: the fifth starts at 105 and ends at 126, within the box's 134.
        field->setGeometry(5, 5 + 25 * i, 251, 21);
        auto* label = new QLabel(labels[i], field);
        label->setGeometry(0, 0, 86, 21);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* bar = new QPushButton(labels[i], field);
        auto* menu = new QMenu(bar);
        for (int item = 0; item < 8; ++item)
            menu->addAction(QString::number(item))->setCheckable(true);
        bar->setMenu(menu);
        // Comes after setMenu, as the size hint then includes room for the menu arrow.
        bar->setGeometry(90, 0, bar->sizeHint().width(), 21);
    }
    (new QPushButton("Render", back))->setGeometry(155, 145, 91, 26);
    (new QPushButton("Edit", back))->setGeometry(55, 145, 91, 26);
    return window;
}
