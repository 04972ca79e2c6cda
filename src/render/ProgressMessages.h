#pragma once

#include "povray/PovRayConsole.h"

#include "kit/app/Messenger.h"

// A console's progress as the window hears it: each report a
// ZV_RENDER_PROGRESS to target (percent, pixels and total, and in an
// animation the frame and the frames), which may have gone meanwhile.
PovRayConsole::ProgressSink ProgressMessages(kit::Messenger target);
