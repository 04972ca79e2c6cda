#pragma once

#include "render/LaunchPlan.h"

#include <string>
#include <vector>

class PovRayLinks;

// Gives POV-Ray the names of the user's options (and of an INI scene's)
// that it would garble by a way it reads, as PovRayReach gives the
// runner's own: the way from the folder it runs in, or a link to the
// folder, where links may be made (links null: a cluster's nodes know
// nothing of this computer's). Each goes into its argument, written as
// POV-Ray reads the option back. A file's own name must be plain ASCII:
// neither way changes it.
//
// Empty when every name could be given so; else why the render cannot be,
// naming the option as the user gave it.
std::string GiveGarbledNames(std::vector<std::string>& arguments, const std::vector<GarbledName>& names,
    const std::string& runFolder, PovRayLinks* links);
