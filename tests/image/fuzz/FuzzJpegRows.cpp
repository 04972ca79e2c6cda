// The Jpeg reader's rows, stored and shown, from any bytes.
#include "image/JpegRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<JpegRowReader>(data, size, "rows.jpg");
    return 0;
}
