#pragma once

#include <string>

// The text POV-Ray 3.7 leaves in its fatal-error file (+GF), as the program
// shows it: the bytes up to the first zero byte, up to and including the
// first byte 0xFF, and at most MostBytes of them.
//
// In an animation POV-Ray opens the file again for every frame after the
// first and starts it with a banner of its own,
//
//   ==============================================================================
//   =                       Appending to stream output file                      =
//   ==============================================================================
//
// so the file of a render that failed in its third frame begins with two of
// them. They are no part of the error, and go before the bytes are counted.
namespace PovRayFatalText {

constexpr size_t MostBytes = 2047;
// The most of a file that is read: banners of a thousand frames, and the
// error after them.
constexpr size_t MostRead = 1 << 20;

// The text of the file at path; empty when there is none.
std::string Read(const std::string& path);
// The text of bytes as they stood in such a file.
std::string FromBytes(const std::string& bytes);
// The text without POV-Ray's banners for appending, each taken out with the
// line ends it wrote around it; any other text as it is.
std::string WithoutAppendBanners(std::string text);

}
