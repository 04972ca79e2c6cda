#include "kit/qt/PictureButtonPeer.h"

#include "kit/qt/Conversions.h"
#include "kit/qt/FocusStyle.h"

#include <QImage>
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
    // Without a label of its own, a button is called what its picture says:
    // the last text it draws, the one on top.
    const auto& picture = m_state.value != 0 ? m_state.pictureOn : m_state.pictureOff;
    if (m_state.label.empty() && picture) {
        for (auto op = picture->rbegin(); op != picture->rend(); ++op) {
            if (!op->text.empty()) {
                if (accessibleName() != ToQString(op->text))
                    setAccessibleName(ToQString(op->text));
                break;
            }
        }
    }
    update();
}

void PictureButtonPeer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(m_state.viewColor));
    const auto& picture = m_state.value != 0 ? m_state.pictureOn : m_state.pictureOff;
    if (picture)
        DrawPicture(painter, *picture);
    if (hasFocus())
        DrawFocus(painter);
}

void PictureButtonPeer::DrawPicture(QPainter& painter, const PictureData& picture)
{
    for (const PictureOp& op : picture) {
        if (op.bitmap) {
            // Scaled only when the rectangle asks for another size; drawn at
            // its own size, each pixel lands on one of the screen.
            painter.drawImage(ToQRect(op.destination), ToQImage(*op.bitmap));
            continue;
        }
        QFont font = painter.font();
        font.setPixelSize(static_cast<int>(op.fontSize));
        painter.setFont(font);
        painter.setPen(ToQColor(op.color));
        painter.drawText(QPointF(op.baseline.x, op.baseline.y), ToQString(op.text));
    }
}

void PictureButtonPeer::DrawFocus(QPainter& painter)
{
    // The push buttons' focus mark, just inside the edge, over the
    // picture, which has no edge of its own to draw it in.
    DrawFocusMark(&painter, palette(), rect().adjusted(1, 1, -2, -2));
}

}
