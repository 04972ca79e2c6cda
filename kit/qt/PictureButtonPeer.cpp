#include "kit/qt/PictureButtonPeer.h"

#include "kit/qt/Conversions.h"

#include <QPainter>

namespace kit::qt {

PictureButtonPeer::PictureButtonPeer(PeerId id, Messenger window, QWidget* parent)
    : QAbstractButton(parent)
    , Peer(id, std::move(window))
{
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Report(kControlInvoked); });
}

void PictureButtonPeer::Apply(const ViewState& newState)
{
    m_state = newState;
    setEnabled(m_state.enabled);
    ApplyCommon(this, m_state);
    // Without a label, it is read out as the text its picture shows last,
    // the one that stands on top.
    const auto& picture = m_state.value != 0 ? m_state.pictureOn : m_state.pictureOff;
    if (m_state.label.empty() && picture && !picture->empty())
        setAccessibleName(ToQString(picture->back().text));
    update();
}

void PictureButtonPeer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_state.viewColor));
    const auto& picture = m_state.value != 0 ? m_state.pictureOn : m_state.pictureOff;
    if (!picture)
        return;
    for (const PictureOp& op : *picture) {
        QFont font = painter.font();
        font.setPixelSize(static_cast<int>(op.fontSize));
        painter.setFont(font);
        painter.setPen(ToQColor(op.color));
        painter.drawText(QPointF(op.baseline.x, op.baseline.y), ToQString(op.text));
    }
}

}
