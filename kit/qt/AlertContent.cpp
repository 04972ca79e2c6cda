#include "kit/qt/AlertContent.h"

#include "kit/app/Message.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/WindowPeer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kit::qt {

void ShowAlertIn(WindowPeer* window, const AlertState& state)
{
    Messenger reports = Messenger::ForPort(state.port);
    auto* layout = new QVBoxLayout(window);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(window);
    QStyle::StandardPixmap which = state.warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(window->style()->standardIcon(which).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    // The text is shown as it is: whatever it holds is never read as markup.
    auto* text = new QLabel(ToQString(state.text), window);
    text->setObjectName("alert text");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setMinimumWidth(300);
    text->setMaximumWidth(520);
    row->addWidget(text, 1);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (size_t i = 0; i < state.buttons.size(); ++i) {
        auto* button = new QPushButton(ToQString(state.buttons[i]), window);
        button->setObjectName(ToQString(state.buttons[i]));
        int32 index = static_cast<int32>(i);
        QObject::connect(button, &QPushButton::clicked, window, [reports, index] {
            BMessage answer(kAlertAnswered);
            answer.AddInt32("index", index);
            reports.Send(answer);
        });
        // The last button is the one Enter presses.
        if (i + 1 == state.buttons.size()) {
            button->setDefault(true);
            button->setFocus();
        }
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    window->setWindowTitle(ToQString(state.title));
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    QSize size = layout->sizeHint();
    window->setFixedSize(size);
    if (QScreen* screen = QApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window->ShowOnScreen();
}

}
