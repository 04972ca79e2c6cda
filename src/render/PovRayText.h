#pragma once

// How paths are said to POV-Ray lives with the rest of its language.
#include "povray/PovRayText.h"
