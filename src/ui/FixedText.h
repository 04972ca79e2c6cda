#pragma once

#include <cstddef>
#include <string>

// Formats into a fixed character area of size bytes, as snprintf does: the
// text always ends within the area and nothing is written past it. A text
// too long for the area is cut after its last whole UTF-8 character, so a
// title or an alert never ends in half a character.
void FormatInto(char* area, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The length in bytes of the UTF-8 character whose first byte is lead; 1
// for a byte that starts none, which is then taken as a character alone.
size_t Utf8Length(unsigned char lead);

// The end of text that fits in room bytes, starting at a line: the last
// lines whole. When even the last line does not fit, its end, from a whole
// UTF-8 character.
std::string LastLines(const std::string& text, size_t room);
