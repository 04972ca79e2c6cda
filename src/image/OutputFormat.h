#pragma once

#include "kit/support/SupportDefs.h"

// The image file types POV-Ray 3.7 writes, by its +F option. The first four
// keep the numbers of the output menu's entries. Bit depth and alpha are
// not part of the type: +FN16 and +UA change what a PNG holds, not that it
// is one, and a joiner reads them from the files.
enum class OutputFormat : int32 {
    Png = 0,  // +FN (8 bits a channel), +FN16 (16 bits)
    TargaRle = 1,  // +FC
    Targa = 2,  // +FT
    Ppm = 3,  // +FP (8 bits), +FP16 (16 bits)
    Jpeg = 4,  // +FJ
    OpenExr = 5,  // +FE
    RadianceHdr = 6,  // +FH
    Bmp = 7,  // +FB
};
