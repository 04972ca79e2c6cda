#pragma once

#include "image/OutputFormat.h"
#include "image/RowBand.h"

#include <vector>

// How one still image is split into bands of rows, one for each task of a
// cluster job, so that the joined bands equal a render of the whole image.
//
// POV-Ray renders in blocks of 32 x 32 pixels, and with anti-aliasing method
// 1 (the default) a pixel on a block's edge depends on the block: a band that
// starts inside a block of the whole image's grid gets other pixels on the
// edges of its own grid. A band that starts at row 32k + 1 has the whole
// image's grid, so every band of a plan starts on a block's first row and
// ends on a block's last row or on the image's last row.
class BandPlan {
public:
    static constexpr int32 BlockRows = 32;

    // Splits an image of imageHeight rows into wantedTasks bands, or into as
    // many as it has blocks of rows when that is fewer. Each band gets a
    // whole number of blocks; when they do not share out evenly the later
    // bands get one more, since the last block may be short. A height below
    // 1 gives no band; fewer than 1 task is taken as 1.
    BandPlan(int32 imageHeight, int32 wantedTasks);

    // The bands from the top down, each holding at least one row. A plan
    // made on the spot gives its bands away, so that a loop over
    // BandPlan(height, tasks).Bands() holds no reference into a plan gone.
    const std::vector<RowBand>& Bands() const& { return m_bands; }
    std::vector<RowBand> Bands() && { return std::move(m_bands); }
    int32 Count() const { return static_cast<int32>(m_bands.size()); }

    // Whether bands of this type can be joined into the whole image. JPEG is
    // lossy (a band's pixels differ from its source rows' decoded pixels);
    // such a still is rendered as a single task. OpenEXR's blocks of 16 or
    // 32 rows begin and end with the bands'.
    static bool CanJoin(OutputFormat format);

private:
    std::vector<RowBand> m_bands;
};
