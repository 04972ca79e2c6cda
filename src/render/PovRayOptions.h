#pragma once

// The user's words of options are read with the rest of POV-Ray's language.
#include "povray/PovRayWords.h"
