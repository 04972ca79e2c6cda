#include "image/PictureScaler.h"

#include <algorithm>
#include <cstring>

namespace {

// As a picture is fitted into a room elsewhere on the screen: the height
// fills the room where the width then fits, else the width does; sizes
// are cut to whole pixels.
void Fit(int32 width, int32 height, int32 roomWidth, int32 roomHeight, int32& fittedWidth, int32& fittedHeight)
{
    fittedWidth = width;
    fittedHeight = height;
    if ((roomWidth <= 0 || width <= roomWidth) && (roomHeight <= 0 || height <= roomHeight))
        return;
    int64 room = roomWidth > 0 ? roomWidth : INT32_MAX;
    int64 roomH = roomHeight > 0 ? roomHeight : INT32_MAX;
    int64 widthAtRoomHeight = roomH * width / height;
    if (widthAtRoomHeight <= room) {
        fittedWidth = static_cast<int32>(widthAtRoomHeight);
        fittedHeight = static_cast<int32>(roomH);
    } else {
        fittedWidth = static_cast<int32>(room);
        fittedHeight = static_cast<int32>(room * height / width);
    }
    fittedWidth = std::max(fittedWidth, 1);
    fittedHeight = std::max(fittedHeight, 1);
}

}

PictureScaler::PictureScaler(int32 width, int32 height, int32 roomWidth, int32 roomHeight, bool bottomUp)
    : m_width(width)
    , m_height(height)
    , m_bottomUp(bottomUp)
{
    Fit(width, height, roomWidth, roomHeight, m_picture.width, m_picture.height);
    m_picture.imageWidth = width;
    m_picture.imageHeight = height;
    m_picture.rgba.assign(size_t(m_picture.width) * size_t(m_picture.height) * 4, 0);
    if (m_picture.width == width && m_picture.height == height)
        return;
    // Column x of the image covers [x * w, (x + 1) * w) in units of 1 / w
    // of its own pixels, and column j of the picture [j * W, (j + 1) * W).
    int64 w = m_picture.width;
    m_spans.resize(size_t(m_picture.width));
    for (int64 j = 0; j < w; j++) {
        int64 start = j * width;
        int64 end = (j + 1) * width;
        Span& span = m_spans[size_t(j)];
        span.first = static_cast<int32>(start / w);
        span.last = static_cast<int32>((end - 1) / w);
        span.firstShare = static_cast<uint32>(std::min<int64>((span.first + 1) * w, end) - start);
        span.lastShare = static_cast<uint32>(end - int64(span.last) * w);
    }
    for (std::vector<uint64>& sums : m_sums)
        sums.assign(size_t(m_picture.width) * 4, 0);
    m_rowSums.assign(size_t(m_picture.width) * 4, 0);
}

void PictureScaler::Add(const uint8* row)
{
    if (m_rowsAdded >= m_height)
        return;
    int32 y = m_rowsAdded++;
    size_t width = size_t(m_picture.width);
    if (m_spans.empty()) {
        size_t at = size_t(m_bottomUp ? m_height - 1 - y : y) * width * 4;
        std::memcpy(m_picture.rgba.data() + at, row, width * 4);
        return;
    }

    // A row of opaque pixels, as most are, needs no multiplying by alpha.
    bool opaque = true;
    for (size_t x = 3; x < size_t(m_width) * 4 && opaque; x += 4)
        opaque = row[x] == 255;
    if (opaque)
        SpreadRow<true>(row);
    else
        SpreadRow<false>(row);

    // Row y covers [y * h, (y + 1) * h) in units of 1 / h of its own
    // height, and picture row i [i * H, (i + 1) * H).
    int64 h = m_picture.height;
    int64 start = int64(y) * h;
    size_t pictureRow = static_cast<size_t>(start / m_height);
    int64 end = int64(pictureRow + 1) * m_height;
    uint64 next = start + h > end ? static_cast<uint64>(start + h - end) : 0;
    AddRowTo(pictureRow, static_cast<uint64>(h) - next);
    if (next)
        AddRowTo(pictureRow + 1, next);
    // A row of the picture is done when the image's rows reach its end.
    if (start + h >= end)
        Emit(pictureRow);
}

template <bool Opaque> void PictureScaler::SpreadRow(const uint8* row)
{
    // Colour weighted by alpha and by the share of each image pixel in the
    // picture's, and alpha by the share. The pixels between the two ends
    // of a span count whole: they are summed first and weighed once.
    uint64 whole = static_cast<uint64>(m_picture.width);
    uint64 across = static_cast<uint64>(m_width);
    for (size_t j = 0; j < m_spans.size(); j++) {
        const Span& span = m_spans[j];
        uint64* sums = &m_rowSums[j * 4];
        auto value = [&](int32 x, int c) -> uint64 {
            const uint8* pixel = row + size_t(x) * 4;
            return Opaque ? pixel[c] : uint64(pixel[c]) * pixel[3];
        };
        if (span.first == span.last) {
            for (int c = 0; c < 3; c++)
                sums[c] = value(span.first, c) * across;
            sums[3] = (Opaque ? 255 : uint64(row[size_t(span.first) * 4 + 3])) * across;
        } else {
            uint64 between[4] = {};
            for (int32 x = span.first + 1; x < span.last; x++) {
                const uint8* pixel = row + size_t(x) * 4;
                if (Opaque) {
                    between[0] += pixel[0];
                    between[1] += pixel[1];
                    between[2] += pixel[2];
                } else {
                    uint32 alpha = pixel[3];
                    between[0] += pixel[0] * alpha;
                    between[1] += pixel[1] * alpha;
                    between[2] += pixel[2] * alpha;
                    between[3] += alpha;
                }
            }
            for (int c = 0; c < 3; c++)
                sums[c] = between[c] * whole + value(span.first, c) * span.firstShare
                    + value(span.last, c) * span.lastShare;
            if (Opaque)
                sums[3] = 255 * across;
            else
                sums[3] = between[3] * whole + uint64(row[size_t(span.first) * 4 + 3]) * span.firstShare
                    + uint64(row[size_t(span.last) * 4 + 3]) * span.lastShare;
        }
        if (Opaque) {
            // In the units of the rows with alpha: colour times 255.
            for (int c = 0; c < 3; c++)
                sums[c] *= 255;
        }
    }
}

void PictureScaler::AddRowTo(size_t pictureRow, uint64 weight)
{
    std::vector<uint64>& sums = m_sums[pictureRow - m_first];
    for (size_t i = 0; i < sums.size(); i++)
        sums[i] += m_rowSums[i] * weight;
}

void PictureScaler::Emit(size_t pictureRow)
{
    std::vector<uint64>& sums = m_sums[0];
    size_t row = m_bottomUp ? size_t(m_picture.height) - 1 - pictureRow : pictureRow;
    uint8* out = m_picture.rgba.data() + row * size_t(m_picture.width) * 4;
    // The whole of a picture pixel is width x height units of each axis.
    uint64 area = uint64(m_width) * uint64(m_height);
    for (size_t x = 0; x < size_t(m_picture.width); x++, out += 4) {
        const uint64* pixel = &sums[x * 4];
        uint64 alpha = pixel[3];
        for (int c = 0; c < 3; c++)
            out[c] = alpha == 0 ? 0 : static_cast<uint8>((pixel[c] + alpha / 2) / alpha);
        out[3] = static_cast<uint8>((alpha + area / 2) / area);
    }
    std::swap(m_sums[0], m_sums[1]);
    std::fill(m_sums[1].begin(), m_sums[1].end(), 0);
    m_first = pictureRow + 1;
}

Picture PictureScaler::Take()
{
    return std::move(m_picture);
}
