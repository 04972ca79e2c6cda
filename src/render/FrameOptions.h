#pragma once

#include "kit/support/SupportDefs.h"

#include <string>
#include <vector>

// What a POV-Ray command line says about the frames it renders and how,
// as far as the pool of POV-Rays needs to know to split an animation.
struct FrameOptions {
    // The image's size; Debian's povray.ini gives 800 by 600 when the
    // command line says nothing.
    int32 width = 800;
    int32 height = 600;
    // +KFI/+KFF, both given: an animation of those frames.
    bool animation = false;
    int32 firstFrame = 1;
    int32 lastFrame = 1;
    // +WT; 0 when not given, for POV-Ray's own choice (every processor).
    int32 threads = 0;
    // POV-Ray's own display, on unless the command line turns it off
    // (Debian's povray.ini turns it on).
    bool display = true;
    // +SF/+EF of their own: a subset of the frames chosen already.
    bool subset = false;
    // A word POV-Ray reads as an INI file or an INI option ("Frame_Step=2",
    // "my.ini"), which may set anything at all.
    bool iniWords = false;
};

// Reads the options of a POV-Ray command line (the program first), the
// last of each winning as it does for POV-Ray. Each argument is read as
// POV-Ray reads it, as option text, so one argument may hold several
// switches.
//
// FIXME: a stopgap that knows only the switches above; it goes once the
// reader of all of POV-Ray's option words can answer the same questions.
FrameOptions ReadFrameOptionsCrudely(const std::vector<std::string>& arguments);
