#include "povray/PovRayValue.h"

#include <cctype>
#include <locale.h>
#include <stdlib.h>
#include <string>

namespace {

// The blanks the C library skips before a number.
bool IsCBlank(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

// The C library's own locale, whatever the program's is: POV-Ray reads
// its numbers in it.
locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsCBlank(text[at]))
        ++at;
    return text.substr(at);
}

// Whether the two agree as far as the shorter reaches, the second in any
// case: POV-Ray's own comparison for truths.
bool AgreesAsFarAsBothGo(std::string_view word, std::string_view text)
{
    for (size_t at = 0; at < word.size() && at < text.size(); ++at) {
        if (word[at] != std::tolower(static_cast<unsigned char>(text[at])))
            return false;
    }
    return true;
}

}

std::optional<int32> ReadPovRayInteger(std::string_view text)
{
    std::string copy(WithoutLeadingBlanks(text));
    // "%d" takes an optional sign and then at least one digit; strtol would
    // also take blanks between them, or a leading "0x".
    size_t digit = !copy.empty() && (copy[0] == '+' || copy[0] == '-') ? 1 : 0;
    if (digit >= copy.size() || !std::isdigit(static_cast<unsigned char>(copy[digit])))
        return std::nullopt;
    // glibc reads the digits as a long, stopping at its limits, and keeps
    // the low 32 bits of it.
    long value = strtol_l(copy.c_str(), nullptr, 10, CLocale());
    return static_cast<int32>(static_cast<uint32>(static_cast<unsigned long>(value)));
}

std::optional<double> ReadPovRayNumber(std::string_view text)
{
    std::string copy(WithoutLeadingBlanks(text));
    const char* start = copy.c_str();
    char* end = nullptr;
    double value = strtod_l(start, &end, CLocale());
    if (end == start)
        return std::nullopt;
    return value;
}

bool PovRayTruth(std::string_view text)
{
    for (std::string_view word : { "on", "true", "yes", "1" }) {
        if (AgreesAsFarAsBothGo(word, text))
            return true;
    }
    return false;
}
