#pragma once

#include "image/BandFile.h"
#include "image/OutputFormat.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

struct JoinResult {
    status_t status = B_OK;
    // What went wrong, and with which file, as a sentence; empty on success.
    std::string reason;
};

// The type the bands of an image of this type are in: its own, but for
// JPEG, which is lossy (a band's pixels would differ from its source rows'
// decoded pixels): its bands are 8-bit RGB PNG, joined and encoded once.
OutputFormat BandType(OutputFormat image);

// Joins the band files of one still, of BandType(format), into the image
// at imagePath, of the type format: each row is taken from the band that
// holds it, and everything else (the header, chunks such as gAMA, sRGB and
// tEXt, comments, the Targa extension area, OpenEXR's attributes) from the
// file of the band that holds row 1, so the image reads like POV-Ray's own.
//
// The bands must cover the rows from 1 to the image's last row, each once,
// in any order. The image is written to a temporary file beside imagePath
// and renamed over it only when it is complete: a join that fails leaves
// no file of its own and an earlier image at imagePath as it was. The band
// files are left as they are.
JoinResult JoinBands(OutputFormat format, const std::vector<BandFile>& bands, const std::string& imagePath);
