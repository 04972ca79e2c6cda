#pragma once

#include "kit/interface/DisplayEngine.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace kit::qt {

// A picture's bitmap at the size it is drawn at, scaled smoothly from the
// pixels as decoded and kept until the size or the bitmap changes: a window
// that is resized draws each new size from the one decoding, and scales
// each size once, however often it is painted.
//
// The scaling is Qt's area-averaging one. Opaque pixels (what POV-Ray writes
// without an alpha channel) are scaled as they stand, the quickest way Qt
// has; pixels with transparency are premultiplied once, as Qt scales them.
class ScaledBitmap {
public:
    // The bitmap at size; on the display thread.
    const QImage& At(const std::shared_ptr<const BitmapData>& bitmap, QSize size);

private:
    void Prepare(const std::shared_ptr<const BitmapData>& bitmap);

    // The pixels the prepared image may point into, kept alive with it.
    std::shared_ptr<const BitmapData> m_source;
    QImage m_prepared;
    QImage m_scaled;
};

}
