// The Hdr reader's rows, stored and shown, from any bytes.
#include "image/HdrRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<HdrRowReader>(data, size, "rows.hdr");
    return 0;
}
