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
//
// This is the text of a switch's value (+I, +L, +O...), which any of those
// characters ends.
std::optional<std::string> PovRayPathText(const std::string& path);

// Where else a text stands in an option, which decides what ends it.
enum class PovRayTextPlace {
    // After a switch's letters, as PovRayPathText.
    SwitchValue,
    // After "Key=": a blank, ";", "#" or a quote ends it; "=", "[" and "]"
    // are its own.
    SettingValue,
    // A file name standing alone as an option (an INI file, a scene, a
    // library folder): as a setting's value, and quoted too when it holds
    // "=" (POV-Ray refuses a bare word with one as a setting it does not
    // know) or begins with "+" or "-" (a switch).
    Word,
};

// The text as POV-Ray reads it back in that place, quoted when it must be;
// nothing when it holds both kinds of quote and must be.
std::optional<std::string> PovRayQuoted(const std::string& text, PovRayTextPlace place);
