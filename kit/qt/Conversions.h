#pragma once

// The one place where the kit's types and Qt's meet.

#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

#include <string>

namespace kit {
struct BitmapData;
}

namespace kit::qt {

// A rectangle covers the pixels from left to right inclusive, so it is
// Width() + 1 pixels wide.
QRect ToQRect(BRect rect);
BRect FromQRect(const QRect& rect);
int ToPixels(float length);  // a BRect width or height as a pixel count

QColor ToQColor(rgb_color color);
rgb_color FromQColor(const QColor& color);

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

Qt::Alignment ToQtAlignment(alignment flag);

// The bitmap's pixels as an image, without a copy: the image is good while
// the bitmap lives. Red, green, blue and alpha bytes are Qt's RGBA8888; the
// platform's blue, green, red, alpha its ARGB32 on this little-endian machine.
QImage ToQImage(const BitmapData& bitmap);

}
