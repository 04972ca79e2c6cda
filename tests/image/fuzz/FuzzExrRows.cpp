// The Exr reader's rows, stored and shown, from any bytes.
#include "image/ExrRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<ExrRowReader>(data, size, "rows.exr");
    return 0;
}
