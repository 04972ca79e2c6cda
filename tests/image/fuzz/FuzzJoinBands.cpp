// The band joiner over any band file: the first byte picks the type, the
// rest is the file, joined as two bands of itself split where the second
// byte says (or as one band, when it is one row high), into an image beside
// it, which is removed again. Writers meet what the readers let through:
// the Targa trailer's offsets, PNG's chunks, OpenEXR's attributes.
#include "image/JoinBands.h"
#include "image/RowReaderOf.h"

#include "FuzzedFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedFile file("band");
    if (size < 2)
        return 0;
    const OutputFormat types[] = { OutputFormat::Png, OutputFormat::TargaRle, OutputFormat::Targa,
        OutputFormat::Ppm, OutputFormat::Jpeg, OutputFormat::OpenExr, OutputFormat::RadianceHdr, OutputFormat::Bmp };
    OutputFormat type = types[data[0] % std::size(types)];
    uint8_t split = data[1];
    const std::string& band = file.Write(data + 2, size - 2);

    // The bands must hold the image's rows: its height comes from its
    // reader, as the cluster's plan knows it from the render.
    std::unique_ptr<RowReader> reader = RowReaderOf(BandType(type));
    if (reader->Open(band) != B_OK)
        return 0;
    int32 height = reader->Height();
    reader.reset();
    std::vector<BandFile> bands;
    int32 first = height > 1 ? 1 + split % (height - 1) : height;
    if (first < height)
        bands = { { band, { 1, first } }, { band, { first + 1, height } } };
    else
        bands = { { band, { 1, height } } };
    std::string image = file.Beside("joined");
    JoinBands(type, bands, image);
    std::remove(image.c_str());
    return 0;
}
