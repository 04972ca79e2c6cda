#pragma once

#include <QByteArray>
#include <QImage>

namespace kit::qt {

// A run-length encoded true-colour Targa image (type 10, 24 or 32 bits a
// pixel), which Qt's own Targa reader does not take. A null image for any
// other data, or for one that ends before its pixels do.
QImage DecodeRunLengthTarga(const QByteArray& data);

}
