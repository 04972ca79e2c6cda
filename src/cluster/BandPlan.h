#pragma once

#include "image/OutputFormat.h"
#include "image/RowBand.h"

#include <string>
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

    // Whether a still of this type, rendered with these options of POV-Ray's
    // (without the program itself), can be rendered in bands and joined into
    // the image a render of the whole still writes. OpenEXR's blocks of 16
    // or 32 rows begin and end with the bands'. A JPEG's bands are rendered
    // as lossless PNG and encoded once, which gives the very JPEG POV-Ray
    // writes but for its date, as measured, unless the options might change
    // how POV-Ray encodes it: its quality, dithering, bits or grey, or an
    // INI file that could say any of these. Such a still is one task.
    static bool CanJoin(OutputFormat format, const std::vector<std::string>& options);
    // What each task of a still of this type adds to its options: for
    // JPEG, 8-bit PNG without alpha (which POV-Ray's JPEG leaves out).
    static std::vector<std::string> BandOptions(OutputFormat format);

private:
    std::vector<RowBand> m_bands;
};
