#pragma once

#include "image/RowBand.h"

#include <string>

// One band's image file as POV-Ray wrote it for +SR/+ER: the whole image's
// size, with the rows outside the band black, to be joined with the others.
struct BandFile {
    std::string path;
    RowBand rows;
};
