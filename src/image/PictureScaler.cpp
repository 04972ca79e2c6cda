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
    // of its own pixels, and column j of the picture [j * W, (j + 1) * W):
    // each image column lies in one or two picture columns.
    m_column.resize(size_t(width));
    m_nextShare.resize(size_t(width));
    int64 w = m_picture.width;
    for (int64 x = 0; x < width; x++) {
        int64 start = x * w;
        int64 column = start / width;
        int64 end = (column + 1) * width;
        m_column[size_t(x)] = static_cast<int32>(column);
        m_nextShare[size_t(x)] = static_cast<uint32>(start + w > end ? start + w - end : 0);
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
    if (m_column.empty()) {
        size_t at = size_t(m_bottomUp ? m_height - 1 - y : y) * width * 4;
        std::memcpy(m_picture.rgba.data() + at, row, width * 4);
        return;
    }

    // The row spread over the picture's columns: colour weighted by alpha
    // and by the share of the column, and alpha by the share.
    std::fill(m_rowSums.begin(), m_rowSums.end(), 0);
    uint32 w = static_cast<uint32>(m_picture.width);
    for (size_t x = 0; x < size_t(m_width); x++) {
        const uint8* pixel = row + x * 4;
        uint32 alpha = pixel[3];
        uint32 next = m_nextShare[x];
        uint64* sums = &m_rowSums[size_t(m_column[x]) * 4];
        uint32 here = w - next;
        for (int c = 0; c < 3; c++) {
            uint32 value = pixel[c] * alpha;
            sums[c] += uint64(value) * here;
            if (next)
                sums[c + 4] += uint64(value) * next;
        }
        sums[3] += uint64(alpha) * here;
        if (next)
            sums[7] += uint64(alpha) * next;
    }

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
