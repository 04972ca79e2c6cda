#include "kit/qt/TextControlPeer.h"

#include "kit/qt/Conversions.h"
#include "kit/qt/ViewAccessibility.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace kit::qt {

TextControlPeer::TextControlPeer(PeerId id, Messenger window, QWidget* parent)
    : PlainViewPeer(id, std::move(window), parent)
    , m_label(new QLabel(this))
    , m_editor(new QLineEdit(this))
{
    // The label names the entry for assistive technology too.
    m_label->setBuddy(m_editor);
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
    m_label->setText(LiteralLabel(ToQString(state.label)));
    m_label->setAlignment(ToQtAlignment(state.labelAlignment));
    // The text alone takes a size of its own: the label stays flush with
    // its neighbours'.
    if (int pixels = static_cast<int>(std::lround(state.fontSize)); pixels > 0 && pixels != m_editor->font().pixelSize()) {
        QFont font = m_editor->font();
        font.setPixelSize(pixels);
        m_editor->setFont(font);
    }
    PlaceEditor();
}

void TextControlPeer::TakeFocus()
{
    // Set while the window is hidden, the focus is where it comes back to
    // when the window is next shown.
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

void TextControlPeer::PlaceEditor()
{
    int divider = static_cast<int>(std::lround(State().divider));
    m_editor->setGeometry(divider, 0, std::max(0, width() - divider), height());
    m_label->setGeometry(0, 0, std::max(0, divider - 4), height());
}

void TextControlPeer::resizeEvent(QResizeEvent* event)
{
    PlainViewPeer::resizeEvent(event);
    PlaceEditor();
}

}
