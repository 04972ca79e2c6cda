/*
 * Converts rectangles, colours, text, alignment and pixels between the kit and Qt, keeping no
 * state between calls.
 */
#include "kit/qt/Conversions.h"

#include "kit/interface/DisplayEngine.h"

#include <cmath>

namespace kit::qt {

QRect ToQRect(BRect rect)
{
    // The edges are rounded first and the size taken from them, so rectangles that meet at
    // fractional positions still meet in pixels: left 10.4 and right 19.6 become 10 and 20, 11
    // pixels wide.
    int left = static_cast<int>(std::lround(rect.left));
    int top = static_cast<int>(std::lround(rect.top));
    int right = static_cast<int>(std::lround(rect.right));
    int bottom = static_cast<int>(std::lround(rect.bottom));
    return QRect(left, top, right - left + 1, bottom - top + 1);
}

BRect FromQRect(const QRect& rect)
{
    // The inclusive right edge is one less than x plus width: x 10 and width 11 give 20, and width
    // 0 gives a right edge before the left.
    return BRect(rect.x(), rect.y(), rect.x() + rect.width() - 1, rect.y() + rect.height() - 1);
}

int ToPixels(float length)
{
    return static_cast<int>(std::lround(length)) + 1;
}

QColor ToQColor(rgb_color color)
{
    return QColor(color.red, color.green, color.blue, color.alpha);
}

rgb_color FromQColor(const QColor& color)
{
    return make_color(static_cast<uint8>(color.red()), static_cast<uint8>(color.green()),
        static_cast<uint8>(color.blue()), static_cast<uint8>(color.alpha()));
}

QString ToQString(const std::string& text)
{
    // The size is passed along, so a zero byte inside the text does not end it.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

Qt::Alignment ToQtAlignment(alignment flag)
{
    switch (flag) {
    case B_ALIGN_RIGHT: return Qt::AlignRight | Qt::AlignVCenter;
    case B_ALIGN_CENTER: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QImage ToQImage(const BitmapData& bitmap)
{
    return QImage(bitmap.pixels.data(), bitmap.width, bitmap.height, bitmap.width * 4,
        bitmap.space == B_RGBA32_BYTES ? QImage::Format_RGBA8888 : QImage::Format_ARGB32);
}

}
