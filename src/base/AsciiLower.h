#pragma once

#include <string>

// The text with its ASCII capitals made small, for names POV-Ray and the
// program compare without regard to case; other bytes stay as they are,
// whatever the locale.
inline std::string AsciiLower(std::string text)
{
    for (char& byte : text) {
        if (byte >= 'A' && byte <= 'Z')
            byte = static_cast<char>(byte - 'A' + 'a');
    }
    return text;
}
