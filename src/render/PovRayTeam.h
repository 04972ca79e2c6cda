#pragma once

#include "kit/kernel/OS.h"

#include <string>
#include <vector>

// The one way POV-Ray is started on this computer: as a team of its own
// with the arguments (the program first), in folder (empty: this program's
// own), as POV-Ray runs when started by hand in the scene's folder, where
// the image and the fatal-error file land and scene-relative files and a
// povray.ini beside the scene are found. POV-Ray writes all its console
// text to standard error, which goes to errors, or with none to this
// program's own. The team is suspended, as load_image gives it.
thread_id LoadPovRay(const std::vector<std::string>& arguments, const std::string& folder, output_listener errors);

// Ends the team whose main thread that is, if it is still there.
void KillTeamOf(thread_id thread);
