#pragma once

#include <string>

// The text without the blanks and line ends around it, as a command's words
// or a small file's contents are shown and compared.
inline std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
