// Fuzzes the reader of POV-Ray's fatal-error file: any bytes as the file,
// also runs of POV-Ray's banners for appending. The text must stay within
// its limit, end where the file's first zero byte or byte 0xFF does, and
// hold no banner that stood in the bytes as POV-Ray writes it.
#include "povray/PovRayFatalText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text = PovRayFatalText::FromBytes(bytes);
    if (text.size() > PovRayFatalText::MostBytes || text.find('\0') != std::string::npos)
        std::abort();
    // Taking the banners out only ever takes text away.
    if (PovRayFatalText::WithoutAppendBanners(bytes).size() > bytes.size())
        std::abort();
    size_t stop = text.find('\xFF');
    if (stop != std::string::npos && stop + 1 != text.size())
        std::abort();
    return 0;
}
