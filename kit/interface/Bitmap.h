#pragma once

#include "kit/interface/DisplayEngine.h"
#include "kit/interface/GraphicsDefs.h"
#include "kit/support/Rect.h"

#include <memory>
#include <vector>

// An image in memory, B_RGBA32 (per pixel the bytes blue, green, red and
// alpha) or B_RGBA32_BYTES (red, green, blue, alpha), rows of
// Bounds().Width() + 1 pixels without padding.
class BBitmap {
public:
    BBitmap(BRect bounds, color_space space);
    // A bitmap of decoded rows, top first, each width pixels of red, green,
    // blue and alpha bytes: B_RGBA32_BYTES, the rows taken as they are.
    // Invalid when the rows are not width by height pixels.
    BBitmap(int32 width, int32 height, std::vector<uint8> rgbaRows);
    // Kit use: a bitmap around pixels already decoded.
    explicit BBitmap(std::shared_ptr<kit::BitmapData> data);
    BBitmap(const BBitmap&) = delete;
    BBitmap& operator=(const BBitmap&) = delete;
    virtual ~BBitmap();

    status_t InitCheck() const;
    bool IsValid() const;
    BRect Bounds() const;
    int32 BytesPerRow() const;
    color_space ColorSpace() const;
    void* Bits();
    const void* Bits() const;

    // The pixels, shared with whatever shows them. Kit use.
    std::shared_ptr<const kit::BitmapData> Data() const;

private:
    std::shared_ptr<kit::BitmapData> m_data;
};
