#pragma once

#include "povray/PovRaySettings.h"

#include <string>
#include <vector>

// What a POV-Ray 3.7 command line (the program first) sets, as POV-Ray reads
// it: every argument again as a line of option text, so that one argument
// may hold several switches (+W80 +H60), a value in quotes keeps its blanks
// (+O"/my renders/"), and ";" or "#" outside quotes ends the argument's
// options. A later option wins over an earlier one.
PovRaySettings ReadPovRayCommandLine(const std::vector<std::string>& arguments);
