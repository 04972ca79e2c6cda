// The Targa reader's rows, stored and shown, from any bytes.
#include "image/TargaRowReader.h"

#include "FuzzRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzRows<TargaRowReader>(data, size, "rows.tga");
    return 0;
}
