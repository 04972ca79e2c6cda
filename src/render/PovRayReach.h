#pragma once

#include <optional>
#include <string>

// POV-Ray 3.7 reads a file name it is given byte for byte as a character
// of its own, and a byte above 127 comes out as another character or ends
// the name. A scene in "/home/jürgen/" is a file it cannot find ("Cannot
// find file '/home/j '"), a library folder there is searched in vain, and
// an output folder there sends the image, under another name, somewhere
// else (+O/tmp/outü/ wrote "/tmp/out .png") while POV-Ray says it finished.
// The folder POV-Ray runs in may be called anything: a name of plain ASCII
// bytes is found from there, however the folder's own path reads.

// Whether POV-Ray reads the name as it stands: every byte is ASCII.
bool PovRayReadsName(const std::string& name);

// How POV-Ray, running in runFolder, reaches the file or folder at path:
// the path itself when POV-Ray reads it, else the way from the run folder
// to it when POV-Ray reads that ("scene.pov", ".", "../renders"); nothing
// when neither is so. The way goes between the real folders, links
// resolved, as the system follows ".." from where POV-Ray runs; the last
// name of path stays as it is given. Both folders must exist.
std::optional<std::string> PovRayWayTo(const std::string& path, const std::string& runFolder);
