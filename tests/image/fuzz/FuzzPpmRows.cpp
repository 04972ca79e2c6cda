// The Ppm reader's rows, stored and shown, from any bytes.
#include "image/PpmRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<PpmRowReader>(data, size, "rows.ppm");
    return 0;
}
