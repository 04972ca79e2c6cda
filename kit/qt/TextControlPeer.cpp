#include "kit/qt/TextControlPeer.h"

#include "kit/qt/Conversions.h"

#include <QLineEdit>
#include <QPainter>
#include <cmath>

namespace kit::qt {

TextControlPeer::TextControlPeer(PeerId id, Messenger window, QWidget* parent)
    : PlainViewPeer(id, std::move(window), parent)
    , m_editor(new QLineEdit(this))
{
    // Every change the user makes goes to the window at once, so whatever
    // the user does next finds the text already there.
    connect(m_editor, &QLineEdit::textEdited, this,
        [this](const QString& text) { ReportText(FromQString(text), m_appliedSerial); });
}

void TextControlPeer::Apply(const ViewState& state)
{
    PlainViewPeer::Apply(state);
    if (state.textSerial != m_appliedSerial) {
        m_appliedSerial = state.textSerial;
        m_editor->setText(ToQString(state.text));
    }
    m_editor->setAlignment(ToQtAlignment(state.textAlignment));
    m_editor->setEnabled(state.enabled);
    m_editor->setAccessibleName(ToQString(state.label));
    PlaceEditor();
}

void TextControlPeer::PlaceEditor()
{
    int divider = static_cast<int>(std::lround(State().divider));
    m_editor->setGeometry(divider, 0, std::max(0, width() - divider), height());
}

void TextControlPeer::resizeEvent(QResizeEvent* event)
{
    PlainViewPeer::resizeEvent(event);
    PlaceEditor();
}

void TextControlPeer::paintEvent(QPaintEvent* event)
{
    PlainViewPeer::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    QRect labelArea(0, 0, std::max(0, static_cast<int>(std::lround(State().divider)) - 4), height());
    painter.drawText(labelArea, static_cast<int>(ToQtAlignment(State().labelAlignment)), ToQString(State().label));
}

}
