#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

class BNode;

// What the user chose in the main window's More panel, kept between runs:
// whether the panel was open, and each option it sets for POV-Ray. Each is
// an attribute of the settings file of its own, read with the rest at start
// and written with the rest at exit; a value that is missing or damaged
// (of another length, out of range, cut) gives its default, which is also
// what a file written before the panel existed gives.
struct MoreChoices {
    // The image types of the panel's format menu, in its order; imageType
    // is an index into it.
    static constexpr int32 ImageTypes = 9;

    bool panelShown = false;   // "moreshown", LONG: 0 or 1
    int32 imageType = 0;       // "imageformat", LONG: 0 (PNG) to ImageTypes - 1
    bool alpha = false;        // "alpha", LONG: 0 or 1
    std::string outputFolder;  // "outputdir", CSTR: an absolute path, or empty for beside the scene
    int32 threads = 0;         // "threads", LONG: 0 for all cores, else the count
    int32 firstFrame = -1;     // "firstframe", LONG: 0 or more, -1 for none
    int32 lastFrame = -1;      // "lastframe", LONG: the same
    std::string povRayOptions; // "povoptions", CSTR: the text as the user left it

    // The longest texts kept; a longer value in the file is damaged.
    static constexpr size_t FolderCapacity = 4096;
    static constexpr size_t OptionsCapacity = 8192;

    void Read(BNode& file);
    void Write(BNode& file) const;
};
