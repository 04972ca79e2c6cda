#pragma once

#include <cstddef>

// Formats into a fixed character area of size bytes, as snprintf does: the
// text always ends within the area and nothing is written past it. A text
// too long for the area is cut after its last whole UTF-8 character, so a
// title or an alert never ends in half a character.
void FormatInto(char* area, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The length in bytes of the UTF-8 character whose first byte is lead; 1
// for a byte that starts none, which is then taken as a character alone.
size_t Utf8Length(unsigned char lead);
