/*
 * Strips spaces from both ends and takes what is left as a decimal int32, whole or not at all.
 */
#include "ui/TypedNumber.h"

#include <charconv>
#include <string_view>

TypedNumber ReadTypedNumber(const char* text)
{
    std::string_view typed(text ? text : "");
    while (!typed.empty() && typed.front() == ' ')
        typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ')
        typed.remove_suffix(1);
    TypedNumber number;
    if (typed.empty()) {
        number.empty = true;
        return number;
    }
    int32 value = 0;
    auto read = std::from_chars(typed.data(), typed.data() + typed.size(), value);
    // "12px" parses as 12 but stops before the end, so it sets no value.
    if (read.ec == std::errc() && read.ptr == typed.data() + typed.size())
        number.value = value;
    return number;
}
