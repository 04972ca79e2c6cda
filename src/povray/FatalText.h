#pragma once

#include <string>

// POV-Ray's fatal-error text as the user is shown it.
//
// POV-Ray 3.7 opens its stream files anew for every frame of an animation
// after the first, and heads what it adds with a banner, a box of "="
// around "Appending to stream output file", also when it adds nothing: the
// error of a run's seventh frame comes after six banners. They say nothing
// of the error and would push it past what an alert shows.

// The text with every such banner, and the empty lines around it, taken
// out.
std::string WithoutAppendingBanners(const std::string& text);

// The text of POV-Ray's fatal-error file at path without its banners: up
// to a zero byte, a byte 0xFF (which is kept) or FatalTextLimit bytes,
// whichever comes first; empty when there is no file.
std::string ReadPovRayFatalText(const std::string& path);

inline constexpr size_t FatalTextLimit = 2047;
