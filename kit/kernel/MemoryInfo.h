#pragma once

// Reading the kernel's account of memory. Internal to the kit.

#include "kit/support/SupportDefs.h"

#include <string_view>

namespace kit {

// The "MemAvailable:" line of /proc/meminfo's text, in bytes (the kernel
// gives kB); -1 when the text has no such line, or one that is no number
// of kB.
int64 AvailableMemoryIn(std::string_view meminfo);

}
