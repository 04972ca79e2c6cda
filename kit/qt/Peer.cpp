/*
 * Ties a view's id to its widget and turns what the user does into messages for the window, each
 * carrying the id as "view".
 */
#include "kit/qt/Peer.h"

#include "kit/app/Message.h"
#include "kit/qt/Conversions.h"
#include "kit/qt/QtDisplay.h"

#include <QWidget>

namespace kit::qt {

Peer::Peer(PeerId id, Messenger reports)
    : m_id(id)
    , m_reports(std::move(reports))
{
}

// Forget drops the entry only while the id still maps to this peer, and touches the map without a
// lock, so peers must be destroyed on the display thread.
Peer::~Peer()
{
    // A peer goes with its parent widget too; the display must not keep it.
    QtDisplay::Forget(m_id, this);
}

void Peer::TakeFocus()
{
    Widget()->setFocus(Qt::OtherFocusReason);
}

void Peer::Report(uint32 what) const
{
    BMessage message(what);
    message.AddInt32("view", m_id);
    m_reports.Send(message);
}

void Peer::ReportMenuChoice(PeerId item) const
{
    BMessage message(kMenuItemChosen);
    message.AddInt32("view", m_id);
    message.AddInt32("item", item);
    m_reports.Send(message);
}

void Peer::ReportText(const std::string& text, int32 serial) const
{
    BMessage message(kTextEdited);
    message.AddInt32("view", m_id);
    message.AddString("text", text);
    message.AddInt32("serial", serial);
    m_reports.Send(message);
}

void ApplyCommon(QWidget* widget, const ViewState& state)
{
    widget->setVisible(!state.hidden);
    // A view without a label is announced by its name.
    QString name = ToQString(state.label.empty() ? state.name : state.label);
    // Apply runs with every change, so an unchanged name is not set again.
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
    if (widget->objectName() != ToQString(state.name))
        widget->setObjectName(ToQString(state.name));
}

}
