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
    state = newState;
    setEnabled(state.enabled);
    ApplyCommon(this, state);
    update();
}

void PictureButtonPeer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(state.viewColor));
    const auto& picture = state.value != 0 ? state.pictureOn : state.pictureOff;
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
