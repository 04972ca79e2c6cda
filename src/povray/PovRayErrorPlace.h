#pragma once

#include "kit/support/SupportDefs.h"

#include <optional>
#include <string>

// The file and the line where POV-Ray 3.7 stopped parsing, as its
// fatal-error text names them. That text begins
//
//   File: <name>  Line: <n>
//   File Context (5 lines):
//   ...the lines up to the error...
//   Parse Error: <why>
//
// with the name as POV-Ray opened the file: the scene as it was given
// (absolute here), an include file relative to the folder POV-Ray ran in
// ("sub/part.inc", "../part.inc"), or absolute when it was found in a
// library folder. A missing include names the file and the line of the
// #include. A text that names no place (the scene cannot be opened, the
// console's own lines, a launch that failed) gives nothing.
//
// POV-Ray writes its text in lines of at most 80 columns, and breaks a
// longer one where it can: at the last blank of its last 20 columns, which
// starts the next line, or else right at the 80th column, also inside a
// name. In a folder as deep as a user's the first line is always broken so,
// once or several times; the place is read as it stood before.
struct PovRayErrorPlace {
    std::string file;  // as POV-Ray wrote it
    int32 line = 0;    // from 1

    // The place the text names, if it names one.
    static std::optional<PovRayErrorPlace> In(const std::string& fatalText);

    // The text with the line breaks that POV-Ray put into the line naming
    // the place taken out, so that a name reads whole; any other text as it
    // is.
    static std::string WithPlaceUnbroken(const std::string& fatalText);

    // The file as an absolute path, found from the folder POV-Ray ran in;
    // empty when nothing of that name is there.
    std::string PathFrom(const std::string& folder) const;
};
