// Fuzzes the reader of the kernel's memory account: any bytes in place of
// /proc/meminfo give a count of bytes or -1, read within the text and
// without undefined arithmetic.
#include "kit/kernel/MemoryInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int64 bytes = kit::AvailableMemoryIn(std::string_view(reinterpret_cast<const char*>(data), size));
    if (bytes < -1 || (bytes >= 0 && bytes % 1024 != 0))
        std::abort();
    return 0;
}
