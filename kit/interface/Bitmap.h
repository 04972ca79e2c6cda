#pragma once

#include "kit/interface/DisplayEngine.h"
#include "kit/interface/GraphicsDefs.h"
#include "kit/support/Rect.h"

#include <memory>

// An image in memory, B_RGBA32: per pixel the bytes blue, green, red and
// alpha, rows of Bounds().Width() + 1 pixels without padding.
class BBitmap {
public:
    BBitmap(BRect bounds, color_space space);
    // Kit use: a bitmap around pixels already decoded.
    explicit BBitmap(std::shared_ptr<kit::BitmapData> data);
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;
    virtual ~BBitmap();

    status_t InitCheck() const;
    bool IsValid() const;
    BRect Bounds() const;
    int32 BytesPerRow() const;
    void* Bits();
    const void* Bits() const;

    // The pixels, shared with whatever shows them. Kit use.
    std::shared_ptr<const kit::BitmapData> Data() const;

private:
    std::shared_ptr<kit::BitmapData> m_data;
};
