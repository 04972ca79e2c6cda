#pragma once

#include <optional>
#include <string>

// POV-Ray 3.7 reads every argument of its command line again as option
// text: a blank ends a file name and starts the next option, ";" and "#"
// start a comment, "=", "[" and "]" are its own syntax, and a quote opens a
// quoted value. A path with any of them, left as it is, would not be the
// path POV-Ray opens, and a crafted file name could even add options of its
// own ("scene.pov +O..." writes the image elsewhere).
//
// A path with none of them goes to POV-Ray as it is. Any other is wrapped
// in double quotes, or in single quotes when it holds a double quote; a path
// that holds both kinds cannot be said to POV-Ray at all: nothing.
std::optional<std::string> PovRayPathText(const std::string& path);
