// The Png reader's rows, stored and shown, from any bytes.
#include "image/PngRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<PngRowReader>(data, size, "rows.png");
    return 0;
}
