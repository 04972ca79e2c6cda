#pragma once

#include "povray/PovRayOption.h"
#include "povray/PovRaySettings.h"

#include "kit/support/SupportDefs.h"

#include <string>
#include <string_view>
#include <vector>

// One option of an INI file, with the line it stands on (from 1).
struct PovRayIniOption {
    int32 line = 0;
    PovRayOption option;
};

// An INI file of POV-Ray options, read as POV-Ray 3.7 reads it.
//
// POV-Ray takes the options before the first [section] and, when a section
// is asked for ("render.ini[Big]", its name in any case), those of that
// section; every other section it passes over. A line holds one Key=Value
// setting (a ";" or "#" ends it, a "," gives the key a further value), or
// switches (+W320 -D), or file names standing alone; ";" and "#" start a
// comment. A value with blanks should be quoted, but POV-Ray guesses where an
// unquoted one ends: Output_File_Name=my image.png is that name, blank and
// all, up to the line's end or a comment, blanks before the comment too.
// It stops at the first option it refuses, and the render fails.
//
// Some of what an INI file does cannot be known from reading it: the further
// INI files it reads (Include_Ini, or a name standing alone), and the
// commands it may run (Pre_Scene_Command and the like); settings.iniFiles and
// settings.shellOuts name them (PovRaySettings::Unforeseeable).
struct PovRayIni {
    std::string file;     // the file read, as given
    std::string section;  // the section asked for, empty for none
    // B_OK, or why the file could not be read; nothing else is then set.
    status_t status = B_OK;
    // The options POV-Ray takes, in order, and what they set.
    std::vector<PovRayIniOption> options;
    PovRaySettings settings;
    // Where POV-Ray stops reading the file, and why: 0 and empty when it
    // reads it to the end.
    int32 refusedLine = 0;
    std::string refusal;
    // The scene the file names (Input_File_Name, a name ending in .pov), in
    // the file's own folder when it is a relative name: POV-Ray takes it from
    // the folder it runs in, which is the file's when it is run there. Empty
    // when the file names none.
    std::string scene;

    bool Refused() const { return !refusal.empty(); }
};

// Reads the INI file of spec, a file name with perhaps a [section] after it.
PovRayIni ReadPovRayIni(const std::string& spec);
// Reads the text of an INI file, taking the section of that name (none
// when it is empty).
PovRayIni ParsePovRayIni(std::string_view text, std::string_view section);
