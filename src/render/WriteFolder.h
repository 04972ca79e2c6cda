#pragma once

#include "kit/support/SupportDefs.h"

#include <string>

// Whether POV-Ray can write its files into the folder it writes into (named
// to the user as what: "The scene's folder", "The output folder"), as the
// sentence the user is shown, with the status to report; empty when it can.
// Before a render: the folder is not there, or cannot be written to.
std::string WriteFolderProblem(const std::string& folder, const char* what, status_t* status);
// After a render POV-Ray failed at its end: the folder was gone, or could
// no longer be written to, when POV-Ray came to save the image.
std::string WriteFolderProblemAfter(const std::string& folder, const char* what, status_t* status);
