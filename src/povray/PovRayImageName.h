#pragma once

#include "povray/PovRayFrames.h"
#include "povray/PovRaySettings.h"

#include <string>

// The file POV-Ray 3.7 writes the image of a frame into, named as it names
// it: the output file as given, or when that is empty or only a folder
// (ending in "/"), the scene's name without its last extension, in that
// folder or else beside the scene. The type's extension (".png", ".tga",
// ...) is added unless the name already ends in it, case and all ("x.PNG"
// becomes "x.PNG.png"); a name ending in "." loses the dot. An animation's
// frame number goes before the extension, with frames.digits digits.
//
// Relative to the folder POV-Ray runs in, unless the names are absolute.
// Empty when the run writes no image: output to a file turned off, or the
// image sent to standard output ("-", "stdout", "stderr").
std::string PovRayImageName(const PovRaySettings& settings, const PovRayFrames& frames, int32 frame);

// The extension of the image type (".png" for N, the default), with its dot.
const char* PovRayImageExtension(char fileType);
