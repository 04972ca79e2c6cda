// The Bmp reader's rows, stored and shown, from any bytes.
#include "image/BmpRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<BmpRowReader>(data, size, "rows.bmp");
    return 0;
}
