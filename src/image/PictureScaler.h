#pragma once

#include "image/Picture.h"

// Makes the picture of an image from its shown rows, as they come, scaled
// down to fit a room with the image's aspect kept and never enlarged. Each
// pixel of the picture is the average of the part of the image it covers,
// weighted by how much of each pixel it covers and by alpha, so that a
// transparent pixel lends its neighbours no colour. Only the picture and
// the rows of it being made are held, however large the image.
class PictureScaler {
public:
    // An image of width by height pixels whose rows come top first, or from
    // the bottom up, into a room of roomWidth by roomHeight (0 for no
    // bound).
    PictureScaler(int32 width, int32 height, int32 roomWidth, int32 roomHeight, bool bottomUp);

    // The picture's size: the image's, or the largest that fits the room
    // (cut to whole pixels, at least one).
    int32 Width() const { return m_picture.width; }
    int32 Height() const { return m_picture.height; }

    // The next row of the image, width pixels of red, green, blue, alpha.
    void Add(const uint8* row);
    // The picture, once every row has come.
    Picture Take();

private:
    void AddRowTo(size_t pictureRow, uint64 weight);
    void Emit(size_t pictureRow);

    int32 m_width;
    int32 m_height;
    bool m_bottomUp;
    Picture m_picture;
    int32 m_rowsAdded = 0;
    // Spreads a row over the picture's columns.
    template <bool Opaque> void SpreadRow(const uint8* row);

    // For each column of the picture, the first and last columns of the
    // image it covers and how much of each of these two it covers, in units
    // of 1 / picture width of an image pixel (the columns between it covers
    // whole: picture width units).
    struct Span {
        int32 first = 0;
        int32 last = 0;
        uint32 firstShare = 0;
        uint32 lastShare = 0;
    };
    std::vector<Span> m_spans;
    // The row being made and the one after, sums of alpha-weighted colour
    // and of alpha for each of the picture's pixels.
    std::vector<uint64> m_sums[2];
    size_t m_first = 0;  // the picture's row m_sums[0] is
    std::vector<uint64> m_rowSums;
};
