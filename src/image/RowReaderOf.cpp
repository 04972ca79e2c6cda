/*
 * Picks the reader class for an output format and gives the caller a new, unopened reader to own.
 */
#include "image/RowReaderOf.h"

#include "image/BmpRowReader.h"
#include "image/ExrRowReader.h"
#include "image/HdrRowReader.h"
#include "image/JpegRowReader.h"
#include "image/PngRowReader.h"
#include "image/PpmRowReader.h"
#include "image/TargaRowReader.h"

std::unique_ptr<RowReader> RowReaderOf(OutputFormat type)
{
    switch (type) {
    case OutputFormat::Png: return std::make_unique<PngRowReader>();
    // Both Targa formats share a reader, since its Open learns from the file's image type whether
    // the rows are run-length encoded.
    case OutputFormat::TargaRle:
    case OutputFormat::Targa: return std::make_unique<TargaRowReader>();
    case OutputFormat::Ppm: return std::make_unique<PpmRowReader>();
    case OutputFormat::Jpeg: return std::make_unique<JpegRowReader>();
    case OutputFormat::OpenExr: return std::make_unique<ExrRowReader>();
    case OutputFormat::RadianceHdr: return std::make_unique<HdrRowReader>();
    case OutputFormat::Bmp: return std::make_unique<BmpRowReader>();
    }
    // Reached only by a value with no case above; the caller gets null.
    return nullptr;
}
