#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string_view>

// Numbers and truths in option values, read as POV-Ray 3.7 reads them with
// the C library: a number may follow blanks and be followed by anything,
// which is ignored ("Width=40x" is 40). Read here in the C locale, as
// POV-Ray reads them, whatever the program's own locale is: a desktop
// program takes the user's, whose decimal comma would make "0.5" read as 0.

// As "%d" reads it; nothing when no number leads the text. A number beyond
// 32 bits wraps as glibc's does.
std::optional<int32> ReadPovRayInteger(std::string_view text);
// As "%lf" reads it, inf and nan and hexadecimal numbers too.
std::optional<double> ReadPovRayNumber(std::string_view text);
// On, true, yes and 1, in any case, are true; so is any text that begins
// with one of them or that one of them begins with (so also "o", "y" and
// the empty text: POV-Ray compares only as far as the shorter reaches).
// Everything else is false.
bool PovRayTruth(std::string_view text);
