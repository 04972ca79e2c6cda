#pragma once

#include <optional>
#include <string>

// POV-Ray 3.7 reads a file name it is given byte for byte as a character
// of its own, and a byte above 127 comes out as another character or ends
// the name. A scene in "/home/jürgen/" is a file it cannot find ("Cannot
// find file '/home/j '"), a library folder there is searched in vain, and
// an output folder there sends the image, under another name, somewhere
// else (+O/tmp/outü/ wrote "/tmp/out .png") while POV-Ray says it finished.
// And a path of more than 203 bytes overruns a buffer of POV-Ray's: it ends
// with "stack smashing detected" and status 134 (measured with scenes from
// 143 to 253 bytes deep).
//
// The folder POV-Ray runs in may be called anything and lie as deep as it
// likes: a short name of plain ASCII bytes is found from there, however
// the folder's own path reads.
constexpr size_t PovRayMostPathBytes = 200;

// Whether every byte of the name is ASCII.
bool PovRayReadsName(const std::string& name);
// Whether POV-Ray reads the path as it stands: ASCII, and no longer than
// PovRayMostPathBytes.
bool PovRayReadsPath(const std::string& path);

// How POV-Ray, running in runFolder, reaches the file or folder at path:
// the path itself when POV-Ray reads it, else the way from the run folder
// to it when POV-Ray reads that ("scene.pov", ".", "../renders"); nothing
// when neither is so. The way goes between the real folders, links
// resolved, as the system follows ".." from where POV-Ray runs; the last
// name of path stays as it is given. Both folders must exist.
std::optional<std::string> PovRayWayTo(const std::string& path, const std::string& runFolder);
