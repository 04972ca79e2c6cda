#pragma once

#include "image/RowBand.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Helpers of the band tests: POV-Ray runs side by side, ImageMagick's view
// of an image, and decoders of the test's own for what ImageMagick cannot
// show exactly.
namespace band_testing {

// One POV-Ray run of a scene into a folder of its own (POV-Ray keeps its
// state file in the output folder, so two runs must not share one).
struct PovRayRun {
    std::vector<std::string> options;
    std::string outputFolder;
    std::string errors;  // standard error when it failed
    int status = -1;
};
// Runs them all at once and waits for their ends.
void RenderAll(const std::string& scene, std::vector<PovRayRun>& runs);

// "0" when the two images have the same pixels, else the count of pixels
// that differ or ImageMagick's complaint.
std::string DifferingPixels(const std::string& a, const std::string& b);
// ImageMagick's properties of images, one text each: type, size, depth,
// alpha, channels.
std::vector<std::string> PropertiesOf(const std::vector<std::string>& paths);

// A PNG file's chunks, each whole (length, type, data, checksum).
struct PngChunk {
    std::string type;
    std::string bytes;
};
std::vector<PngChunk> PngChunks(const std::string& file);

// A Radiance HDR file read by this test's own decoder: the header text
// through the resolution line, and the pixels as RGBE bytes, top row first
// (new-style runs, flat pixels and old-style runs all decoded).
struct Rgbe {
    std::string header;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool ok = false;
};
Rgbe DecodeHdr(const std::string& file);
// The same pixels written flat with old-style runs for repeated pixels,
// runs that also repeat the last pixel of the row before.
std::string OldStyleHdr(const Rgbe& image);

}

namespace band_testing {

// Every name in a folder, hidden ones too, sorted.
std::vector<std::string> EntryNames(const std::string& folder);

}

namespace band_testing {

// The filter types of a PNG file's rows, as a set.
std::set<int> PngFilterTypes(const std::string& file, RowBand rows);
// Writes a run-length Targa file again with packets that run on from one
// row into the next wherever pixels repeat, as the format allows; the
// count of such packets, -1 when it cannot read the file.
int RewriteTargaAcrossRows(const std::string& from, const std::string& to);
// A PNG file's rows with their filters undone, by this test's own decoder;
// empty when it cannot read the file.
std::string PngPixels(const std::string& file);
// Writes a PNG file again with one filter type for every row, by this
// test's own decoder and encoder; false when it cannot read the file.
bool RewritePng(const std::string& from, const std::string& to, int filter);
// Runs ImageMagick's convert (the real one, not a stand-in on the path)
// once for each list of arguments, all at once; their complaints, or the
// empty text.
std::string ConvertAll(const std::vector<std::vector<std::string>>& runs);
// A PNG file's colour type, from its IHDR chunk; -1 when it has none.
int PngColourType(const std::string& file);

// An image as ImageMagick decodes it: red, green, blue and alpha bytes,
// top row first; ok false when it cannot, with its complaint in error.
struct MagickImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool ok = false;
    std::string error;
};
MagickImage MagickRgba(const std::string& file);

// An OpenEXR file's pixels, read by OpenEXR's own C++ library: red, green,
// blue and alpha as half floats' bits, top row first; empty when it
// cannot read the file, with why in error.
std::vector<uint16_t> ExrPixels(const std::string& file, std::string* error = nullptr);
// An OpenEXR file's header: its version and flags, then each attribute
// whole (name, type, size and value), in the file's order; empty when the
// file has none.
std::vector<std::string> ExrHeader(const std::string& file);

}
