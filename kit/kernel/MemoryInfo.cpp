/*
 * Finds one line in text already read from /proc/meminfo and turns its kB figure into bytes,
 * giving -1 for a malformed or too large figure.
 */
#include "kit/kernel/MemoryInfo.h"

#include <cstdint>

namespace kit {

int64 AvailableMemoryIn(std::string_view meminfo)
{
    static constexpr std::string_view Key = "MemAvailable:";
    size_t at = 0;
    // The key only counts at the start of a line.
    while (at < meminfo.size() && meminfo.substr(at, Key.size()) != Key) {
        size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            return -1;
        at = end + 1;
    }
    if (at >= meminfo.size())
        return -1;
    size_t cursor = at + Key.size();
    while (cursor < meminfo.size() && meminfo[cursor] == ' ')
        ++cursor;
    int64 kilobytes = 0;
    size_t digits = 0;
    // No more kilobytes than a count of bytes holds.
    constexpr int64 Most = INT64_MAX / 1024;
    for (; cursor < meminfo.size() && meminfo[cursor] >= '0' && meminfo[cursor] <= '9'; ++cursor, ++digits) {
        int digit = meminfo[cursor] - '0';
        // Tests before multiplying, so neither this step nor the final multiplication by 1024 can
        // overflow: with Most at 9007199254740991, a value of 900719925474099 accepts a next digit
        // of 1 and refuses 2.
        if (kilobytes > (Most - digit) / 10)
            return -1;
        kilobytes = kilobytes * 10 + digit;
    }
    if (digits == 0 || meminfo.substr(cursor, 3) != " kB")
        return -1;
    return kilobytes * 1024;
}

}
