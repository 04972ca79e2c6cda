#pragma once

#include "kit/interface/DisplayEngine.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <mutex>
#include <thread>

namespace kit::qt {

// A picture's bitmap at the size it is drawn at, scaled smoothly from the
// pixels as decoded and kept until the size or the bitmap changes: a window
// that is resized draws each new size from the one decoding, and scales
// each size once, however often it is painted.
//
// The scaling is Qt's area-averaging one. Opaque pixels (what POV-Ray writes
// without an alpha channel) are scaled as they stand, the quickest way Qt
// has; pixels with transparency are premultiplied first, as Qt scales them.
// Finding out which, and premultiplying, is done once for each bitmap: on
// a thread of its own for a large one, which would hold the display up for
// frames, and the owner is repainted once it is done.
class ScaledBitmap {
public:
    // owner: the peer that draws the bitmap, repainted when its pixels are
    // ready.
    explicit ScaledBitmap(PeerId owner);
    // Waits for a bitmap being prepared.
    ~ScaledBitmap();
    ScaledBitmap(const ScaledBitmap&) = delete;
    ScaledBitmap& operator=(const ScaledBitmap&) = delete;

    // On the display thread: the bitmap at size, or a null image while its
    // pixels are still being prepared.
    QImage At(const std::shared_ptr<const BitmapData>& bitmap, QSize size);

private:
    static QImage Prepared(const BitmapData& bitmap);
    void PrepareAside(const std::shared_ptr<const BitmapData>& bitmap);

    PeerId m_owner;
    // The pixels the prepared image may point into, kept alive with it.
    std::shared_ptr<const BitmapData> m_source;
    QImage m_prepared;
    QImage m_scaled;

    std::thread m_preparing;
    std::mutex m_readyMutex;
    // Guarded by m_readyMutex: what the thread has prepared, and for which.
    std::shared_ptr<const BitmapData> m_readyFor;
    QImage m_ready;
};

}
