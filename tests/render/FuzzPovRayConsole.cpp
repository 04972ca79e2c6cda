// Fuzzes the reader of POV-Ray's console: any bytes, fed in pieces of any
// size as the pipe hands them over, with status lines, frame lines and
// carriage returns among them. It must stay within its buffers, do nothing
// undefined, and keep a tail of at most its limit. The console passes every
// byte on to standard error, which tests/fuzz/fuzz_povray_console.flags
// closes.
#include "povray/PovRayConsole.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    PovRayConsole console;
    while (input.remaining_bytes() > 0) {
        std::string piece = input.ConsumeRandomLengthString(512);
        console.Feed(piece.data(), piece.size());
    }
    if (console.Tail().size() > PovRayConsole::TailLimit)
        std::abort();
    return 0;
}
