#include "ui/FixedText.h"

#include <cstdarg>
#include <cstdio>

size_t Utf8Length(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

void FormatInto(char* area, size_t size, const char* format, ...)
{
    if (size == 0)
        return;
    va_list values;
    va_start(values, format);
    int length = std::vsnprintf(area, size, format, values);
    va_end(values);
    if (length < 0) {
        area[0] = '\0';
        return;
    }
    size_t kept = size - 1;
    if (static_cast<size_t>(length) <= kept)
        return;
    // Cut: find where the last character kept begins, and drop it when it
    // runs past the end of the area.
    size_t start = kept;
    while (start > 0 && (static_cast<unsigned char>(area[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0 && start - 1 + Utf8Length(static_cast<unsigned char>(area[start - 1])) > kept)
        area[start - 1] = '\0';
}

std::string LastLines(const std::string& text, size_t room)
{
    if (text.size() <= room)
        return text;
    size_t start = text.size() - room;
    size_t line = text.find('\n', start == 0 ? 0 : start - 1);
    if (line != std::string::npos && line + 1 < text.size())
        return text.substr(line + 1);
    // One line longer than the room: its end, not starting inside a
    // character.
    while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        ++start;
    return text.substr(start);
}
