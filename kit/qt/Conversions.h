#pragma once

// The one place where the kit's types and Qt's meet.

#include "kit/interface/GraphicsDefs.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <string>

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

}
