// Fuzzes what is made of POV-Ray's fatal-error text: any bytes, taken out
// of their banners of appending, give their own lines, in their order, some
// of them left out, and nothing undefined on the way.
#include "povray/FatalText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string kept = WithoutAppendingBanners(text);
    if (kept.size() > text.size())
        std::abort();
    if (kept.empty())
        return 0;
    std::vector<std::string> given = Lines(text);
    size_t next = 0;
    for (const std::string& line : Lines(kept)) {
        while (next < given.size() && given[next] != line)
            ++next;
        if (next == given.size())
            std::abort();
        ++next;
    }
    return 0;
}
